#pragma once

// A preset animation a designer puts on a UI item: an optional move, scale and canvas-group fade that
// share one time and delay, each with its own curve and loop mode. It starts when the item is enabled, on
// a button click, when an AnimationAndSound starts moving out, or when code calls it; it counts passes,
// can switch an object off after a number of them, and puts the item back when it is disabled. Several
// may sit on one item; views pick them by AnimationID. Main thread only; every tween goes through UITween.

#include "engine/Component.h"
#include "engine/Easing.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "ui/PointerEventData.h"

#include <glm/glm.hpp>

#include <functional>
#include <string>

namespace ui {
class CanvasGroup;
}

namespace zelto {

class AnimationAndSound;

class TweenUIAnimation : public engine::Behaviour, public ui::IPointerUpHandler {
    ENGINE_COMPONENT(TweenUIAnimation)

public:
    enum class ActivationType { ON_ENABLE = 0, CALLED_EXTERNALLY = 1, ON_BUTTON_CLICK = 2, ON_AAS_ANIMATE_OUT = 3 };
    enum class MoveType { MOVE_TO = 0, MOVE_FROM = 1 };
    // The tween library's loop modes: play once, restart from the beginning, or go back and forth.
    enum class LoopType { None = 0, Loop = 1, PingPong = 2 };

    std::string AnimationID;
    ActivationType AnimationsActivatedOn = ActivationType::ON_ENABLE;
    engine::Ref<engine::GameObject> ActivatedOnObject;
    float Time = 1;
    float Delay = 0;
    int DisableAfterNumLoops = -1;
    engine::Ref<engine::GameObject> DisableAfterNumLoopsObject;
    std::function<void()> OnCompleteAction;

    bool MoveAnimation = false;
    bool MoveInLocalSpace = false;
    glm::vec2 MoveToPosition{0.f};
    engine::Ease MoveEaseType = engine::Ease::InOutQuad;
    LoopType MoveLoopType = LoopType::PingPong;
    MoveType MoveAnimationType = MoveType::MOVE_TO;
    bool OverrideMoveToAnchors = false;
    glm::vec2 AnchorMin{0.f}, AnchorMax{0.f};

    bool ScaleAnimation = false;
    engine::Ease ScaleEaseType = engine::Ease::InOutQuad;
    LoopType ScaleLoopType = LoopType::PingPong;
    glm::vec2 ScaleTo{0.f};

    bool AlphaAnimation = false;
    engine::Ease AlphaEaseType = engine::Ease::InOutQuad;
    LoopType AlphaLoopType = LoopType::None;
    float AlphaFrom = 1;
    float AlphaTo = 0;

    bool isAnimating = false;
    int currentNumLoops = -1;
    glm::vec3 savedInitialPos{0.f}, savedInitialScale{0.f};
    engine::Ref<ui::CanvasGroup> cv;
    engine::Ref<AnimationAndSound> refAAS;

    bool IsAnimating() const { return isAnimating; }

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerUp(ui::PointerEventData& eventData) override;

    // Detaches the preset from its triggers, then runs it: a trigger from another object fires once per enabling.
    void DoAnimations();
    void DoAnimations(std::function<void()> onCompleteCallback);
    void ResetAnimations();

    // ---- Tween callbacks ----
    void setAlpha(float newAlpha);
    void OnCompleteAnimations(const std::function<void()>& cb);

private:
    bool IsFirstOnObject() const;
    void StartMove(const std::function<void()>& done);
    void StartScale(const std::function<void()>& done);
    void StartAlpha(const std::function<void()>& done);

    engine::Connection aasConnection_;
    engine::Connection clickConnection_;
};

}  // namespace zelto
