#pragma once

// The animation every moving piece of the UI carries: panels, drawers, cards, bars and single buttons.
// It works out an on-screen and an off-screen place for its item when it starts, moves the item between
// them (or to a point, or to the far side), fades its canvas group or button image, bounces and scales
// it, and reports through public flags, completion events and named callbacks. Views, the hub, the
// button sets and the layout registry drive it on the main thread; every motion goes through UITween.
// It plays no sound: callers play panel sounds through the SoundManager.

#include "engine/Component.h"
#include "engine/Easing.h"
#include "engine/Event.h"
#include "engine/Object.h"

#include <glm/glm.hpp>

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Button;
class Canvas;
class CanvasGroup;
class Image;
class RectTransform;
class ScrollRect;
class Text;
class Toggle;
}  // namespace ui

namespace zelto {

// A component that starts its routines by name, for callbacks addressed to a scene object.
class INamedRoutines {
public:
    virtual ~INamedRoutines() = default;
    // False when it has no routine of that name.
    virtual bool StartRoutineByName(std::string_view name, const std::any& param) = 0;
};

// The "target", "callback" and "param" entries handed to a completion.
struct AnimationCallbackParams {
    engine::Ref<engine::GameObject> target;
    std::string callback;
    std::any param;
};

class AnimationAndSound : public engine::Behaviour {
    ENGINE_COMPONENT(AnimationAndSound)

public:
    // ---- Motion settings (scene data) ----
    bool OnScreenStart = false;
    bool Animate = false;
    engine::Ease MoveInEastype = engine::Ease::Linear;
    float MoveInDelay = 0, MoveInTime = 0;
    engine::Ease MoveOutEastype = engine::Ease::Linear;
    float MoveOutDelay = 0, MoveOutTime = 0;
    glm::vec3 OffScreenOffset{0.f};
    bool _offsetUseScreenWidth = false;
    bool _offsetUseScreenHeight = false;
    bool UseResolutionX = false, UseResolutionXInvert = false;
    bool UseResolutionY = false, UseResolutionYInvert = false;
    bool ItemSizeDependent = false;
    bool userOffsetreplaceForIPad = false;
    glm::vec3 OffScreenOffsetReplace{0.f};
    bool SwapXandYOffset = false, SwapPosNegOffset = false;
    bool useAddPaddingForX = false;
    glm::vec3 OnScreenXPadding{0.f};

    // ---- Fade settings ----
    bool FadeInCanvas = false;
    bool FadeInButtonImg = false;
    engine::Ref<engine::GameObject> _buttonImage;
    engine::Ref<ui::CanvasGroup> canvasCGItem;
    float AlphaButtonDown = 0;
    float FadeInDelay = 0, FadeInTime = 0, FadeOutDelay = 0, FadeOutTime = 0;

    // ---- Bounce and scale settings ----
    bool _bounce = false;
    glm::vec3 _bounceScale{0.f};
    float _bounceTime = 0, BounceInDelay = 0;
    glm::vec3 scaleFrom{0.f}, scaleTo{0.f};
    float scaleTime = 0, ScaleInDelay = 0;

    // ---- Switching settings ----
    engine::Ref<ui::Canvas> canvasItem;
    bool deactivateOnOut = true;
    bool ActivateCanvas = false;
    bool ActivateScrollCheck = false;
    bool blockRaycastsWhileOff = true;
    bool blockRaycastsWhileOn = true;

    // ---- Computed layout (others read and overwrite these) ----
    glm::vec3 OnScreenPosition{0.f}, OffScreenPosition{0.f}, ScreenSizeOffset{0.f};
    bool screenSizeDependent = false;
    int screenWidth = 0, screenHeight = 0;
    bool initialized = false;

    // ---- Animation state ----
    bool animatedIn = false, animatedOut = false;
    bool isAnimatingIn = false, isAnimatingOut = false;
    bool fadingIn = false, fadingOut = false, isFadedIn = false, isFadedOut = false;
    glm::vec3 scaleBeforeBounce{0.f};

    // ---- Events ----
    std::function<void()> OnCompleteAnimateOut;  // end of IsDoneAnimatingOut; callers may assign it outright
    engine::Event<void()> OnStartingAnimateOut;  // a move out starts
    std::function<void()> IsDoneFadingInDelegate;
    std::function<void()> IsDoneFadingOutDelegate;

    // In, or on its way in.
    // Places set by the caller, which the animation must not work out again.
    void SetPlaces(glm::vec3 on, glm::vec3 off, glm::vec3 offset) {
        OnScreenPosition = on;
        OffScreenPosition = off;
        OffScreenOffset = offset;
        initialized = true;
    }
    bool IsIn() const { return animatedIn || isAnimatingIn; }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    // ---- Moves ----
    void AnimateIn();
    void AnimateIn(bool initIfNotAlready);
    void AnimateIn(engine::GameObject* target, std::string callback, std::any param);
    void AnimateIn2();
    void AnimateIn2Direct();
    void AnimateTo(glm::vec3 position);
    void AnimateInstantIn();
    void AnimateOut();
    void AnimateOut(const std::string& callback);
    void AnimateOut(engine::GameObject* target, std::string callback, std::string param);
    void AnimateOutOtherSide();
    void AnimateOutDirect();
    void AnimateOutDirect(engine::GameObject& target);
    void AnimateOutDirect(float delay);
    void AnimateInstantOut();
    // Out when `animOut`, else in; `reset` first clears the flags of that direction.
    void AnimateBool(bool animOut, bool reset);
    void AnimateAll();

    // ---- Fades, bounce, scale ----
    void FadeIn(bool instant);
    void FadeOut(bool full, bool instant);
    void FadeOut2(bool full) { FadeOut(full, false); }
    void Bounce();
    void Scale();

    void ResetIn();
    void ResetOut();
    void ResetAll();
    void Restart() { Init(); }
    void SetScrollRects(bool active);
    float AccumulateChildrenHeight(int index) const;
    void DisableObject();

    // ---- Tween callbacks ----
    void OnStartAnimateIn();
    void IsDoneAnimatingIn(bool unused);
    void IsDoneAnimatingIn2(const AnimationCallbackParams* params);
    void OnStartAnimateOut();
    void IsDoneAnimatingOut();
    void IsDoneAnimatingOut2(const AnimationCallbackParams* params);
    void OnStartFadeIn();
    void OnStartFadeOut();
    void ButtonAlphaUpdate(float alpha);
    void IsDoneFadingIn();
    void IsDoneFadingOut();
    void IsDoneFadingOutHalf();

private:
    void Init();
    ui::RectTransform* Rect() const;
    void CollectScrollRects();
    void PrepareIn(bool jump, bool forceAlpha);
    void PrepareIn2();
    void FadeStepAfterIn();
    void FadeStepAfterOut();
    void CanvasOn();
    void CanvasOff();
    void MakeTouchable();
    // Starts a move of `mover` to `to`; callbacks are bound through a handle of this component.
    void Move(engine::GameObject& mover, glm::vec3 to, float time, float delay, engine::Ease ease,
              std::function<void(AnimationAndSound&)> onStart, std::function<void(AnimationAndSound&)> onDone);
    static void StartNamedRoutine(const AnimationCallbackParams& params);
    float Alpha() const;
    ui::Canvas* GetComponentInParentCanvas() const;

    engine::Ref<ui::Image> buttonImage_;
    engine::Ref<ui::Text> buttonLabel_;
    engine::Ref<ui::Button> button_;
    engine::Ref<ui::Toggle> toggle_;
    engine::Ref<ui::Image> image_;
    std::vector<engine::Ref<engine::Behaviour>> scrollRects_;
};

}  // namespace zelto
