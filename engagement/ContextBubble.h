#pragma once

// Two smaller chat bubbles. ContextBubble: a hint beside something in the AR view, at a screen point or
// following a world point or an object through the AR camera; it goes after a set time (parked, made by
// ChatController::NewContextBubble) or, untimed, when a finger lifts after its first second on screen.
// ChatBackgroundReplyBehaviour: the background of a reply bubble, which slides in to its place once its
// list has placed it and slides out to the left. Main thread.

#include "engine/Component.h"
#include "engine/Texture2D.h"
#include "engine/Tween.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>

namespace ui {
class RectTransform;
}

namespace zelto {

class ContextBubble : public engine::Behaviour {
    ENGINE_COMPONENT(ContextBubble)

public:
    bool useWorldPos = false;
    glm::vec3 worldPos{0.f};
    engine::Ref<engine::Transform> stickyTransform;
    bool destroyOnInput = false;
    double creationTime = 0;
    std::function<void()> destroyCallback;

    void Start() override;
    void Update() override;

    void SetWorldPos(glm::vec3 pos) {
        worldPos = pos;
        useWorldPos = true;
    }
    // Where the AR camera sees the point, in screen pixels; the point itself without an AR camera.
    static glm::vec3 ScreenPointOf(glm::vec3 world);
};

class ChatBackgroundReplyBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(ChatBackgroundReplyBehaviour)

public:
    engine::Ref<ui::RectTransform> rtransform;
    float animationTime = 0.4f;
    bool fadeStarted = false;

    void Start() override;

    void SetBackgroundColor(glm::vec4 color);
    void SetBubbleSprite(std::shared_ptr<engine::Texture2D> sprite);
    void OnUpdate(float alpha);
    // The parent list's layout off and on, so that it places this bubble.
    void OnComplete();
    void StartFadingOut();
    void OnFadeOutComplete();

private:
    engine::Routine SlideIn();
    void SetWorldX(float x);
    engine::Tween move_, alpha_;
};

}  // namespace zelto
