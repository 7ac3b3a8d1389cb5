#pragma once

// The background of every popup and conversation bubble: the pop-in from off-screen left once the list
// has placed the bubble, and the fade-out back there, whose completions chain; at the end of the fade
// the bubble leaves its list and is destroyed at once. It switches the chat layer's tap button and touch
// catcher as the bubble comes and goes. Main thread; the tweens die with the bubble.

#include "engine/Component.h"
#include "engine/Texture2D.h"
#include "engine/Tween.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace ui {
class Button;
class CanvasGroup;
class Image;
class RectTransform;
}  // namespace ui

namespace zelto {

class ChatBackgroundBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(ChatBackgroundBehaviour)

public:
    // Template fields.
    engine::Ref<ui::RectTransform> rtransform;
    engine::Ref<ui::Button> btn;
    float animationTime = 0.4f;

    // State.
    bool fadeStarted = false;
    float savedX = 0;
    std::vector<std::function<void()>> cachedFade;

    void Awake() override;
    void Start() override;

    void SetBubbleSprite(std::shared_ptr<engine::Texture2D> sprite);
    void SetBackgroundColor(glm::vec4 color);
    void StartFadingOut(std::function<void()> onFinishFade);
    void StartFadingOutEvent() { StartFadingOut(nullptr); }
    void OnUpdate(float alpha);
    void ResetLayoutGroup();

    // Whether the bubble has been taken away (its destruction may still be pending this frame).
    static bool Gone(const engine::Ref<engine::GameObject>& bubble);

private:
    engine::Routine PopIn();
    void EndOfFade();
    void FinishAtOnce();
    void DestroyNow();
    void RunCachedFade();
    void SetWorldX(float x);

    engine::Tween move_, alpha_;
};

}  // namespace zelto
