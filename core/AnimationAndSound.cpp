/*
 * Moves a UI item between its on-screen and off-screen places, fades it, and switches its canvas,
 * scroll views and touch handling to match. Init works out both places from the layout and the
 * screen size, so it must run before a move uses them. A tweened move prepares the item, starts
 * the tween through Move and starts the fade beside it; the tween's callbacks update the in and
 * out flags and finish the switching. The fades keep flags of their own. Tweened moves do nothing
 * while Animate is false; the instant ones do not look at it.
 */
#include "core/AnimationAndSound.h"

#include "core/Debug.h"
#include "core/ScrollRectSnap.h"
#include "core/UITween.h"
#include "core/UIController.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/CanvasScaler.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"
#include "ui/Toggle.h"

namespace zelto {
namespace {

bool IsPhone() {
    return UIController::IsIphone();
}

bool IsIphoneXLike() {
    return UIController::instance && UIController::instance->IsIphoneX;
}

}  // namespace

void AnimationAndSound::Awake() {
    // The offset must be replaced before Init, which derives OffScreenPosition from it.
    if (!IsPhone() && userOffsetreplaceForIPad) OffScreenOffset = OffScreenOffsetReplace;
    IsDoneFadingInDelegate = [] {};
    IsDoneFadingOutDelegate = [] {};
    if (_buttonImage) {
        buttonImage_ = _buttonImage->GetComponent<ui::Image>();
        buttonLabel_ = _buttonImage->GetComponent<ui::Text>();
    }
    button_ = GetComponent<ui::Button>();
    toggle_ = GetComponent<ui::Toggle>();
    image_ = GetComponent<ui::Image>();
}

void AnimationAndSound::Start() {
    Init();
}

void AnimationAndSound::OnEnable() {
    if (_bounce) Bounce();
}

// Lets a method be called by its name as text; AnimateOut with a callback name asks each behaviour
// of the item this way.
std::function<void()> AnimationAndSound::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<AnimationAndSound> table{
        {"DisableObject", &AnimationAndSound::DisableObject},
        {"IsDoneAnimatingOut", &AnimationAndSound::IsDoneAnimatingOut},
        {"OnStartAnimateIn", &AnimationAndSound::OnStartAnimateIn},
        {"OnStartAnimateOut", &AnimationAndSound::OnStartAnimateOut},
        {"AnimateIn2", &AnimationAndSound::AnimateIn2},
        {"IsDoneFadingIn", &AnimationAndSound::IsDoneFadingIn},
        {"IsDoneFadingOut", &AnimationAndSound::IsDoneFadingOut},
        {"IsDoneFadingOutHalf", &AnimationAndSound::IsDoneFadingOutHalf},
        {"ResetAll", &AnimationAndSound::ResetAll},
    };
    if (auto f = table.Bind(this, name)) return f;
    return Behaviour::ResolveMethod(name);
}

ui::RectTransform* AnimationAndSound::Rect() const {
    return dynamic_cast<ui::RectTransform*>(&transform());
}

// ---- Start-up layout ----

void AnimationAndSound::Init() {
    initialized = true;
    ui::RectTransform* rect = Rect();
    if (!IsPhone() && SwapXandYOffset) {
        // On a device that is not a phone the offset changes axis: (100, 0, 0) becomes (0, 100,
        // 0), and with SwapPosNegOffset (0, -100, 0).
        OffScreenOffset = {OffScreenOffset.y, OffScreenOffset.x, OffScreenOffset.z};
        if (SwapPosNegOffset) OffScreenOffset = -OffScreenOffset;
    }
    // A screen-size offset replaces whatever was set above, and the height wins when both flags
    // are on: on a 1080 by 1920 screen the result is (0, -1920, 0).
    if (_offsetUseScreenWidth) OffScreenOffset = {static_cast<float>(engine::Screen::width), 0, 0};
    if (_offsetUseScreenHeight) OffScreenOffset = {0, -static_cast<float>(engine::Screen::height), 0};

    OnScreenPosition = transform().localPosition();
    auto* parent = transform().parent();
    auto* group = parent ? parent->gameObject().GetComponent<ui::LayoutGroup>() : nullptr;
    if (auto* vertical = dynamic_cast<ui::VerticalLayoutGroup*>(group); vertical && rect) {
        int index = transform().GetSiblingIndex();
        OnScreenPosition.x = 0;
        // The place in a vertical layout is computed, not read from the transform. With rect().y =
        // -50, top padding 10, spacing 5 and two siblings of height 100 before it, y is -50 - 10 -
        // 10 - 200 = -270.
        OnScreenPosition.y = rect->rect().y - vertical->padding.top - vertical->spacing * index;
        if (index > 0) OnScreenPosition.y -= AccumulateChildrenHeight(index);
    }

    screenWidth = engine::Screen::width;
    screenHeight = engine::Screen::height;

    // root is the size the anchors relate to: the scaler's rect, else the root canvas, and the raw
    // screen pixels if neither gives one.
    glm::vec2 root(screenWidth, screenHeight);
    if (UIController::instance && UIController::instance->CanvasScaler()) {
        if (auto* rootRect = dynamic_cast<ui::RectTransform*>(&UIController::instance->CanvasScaler()->transform()))
            root = rootRect->rect().size();
    } else if (auto* canvas = GetComponentInParentCanvas()) {
        root = canvas->size();
    }
    glm::vec2 anchorMin = rect ? rect->anchorMin() : glm::vec2(0.5f);
    glm::vec2 anchorMax = rect ? rect->anchorMax() : glm::vec2(0.5f);
    // ScreenSizeOffset is subtracted from the on-screen place below, so a positive value puts the
    // item further left. With anchors 0 to 1 and a root 1000 wide, UseResolutionX gives 1000 and a
    // place at x - 1000; the inverted form gives -1000 and a place at x + 1000. OffScreenOffset is
    // then added to either.
    if (UseResolutionX)
        ScreenSizeOffset.x = anchorMax.x * root.x;
    else if (UseResolutionXInvert)
        ScreenSizeOffset.x = -((anchorMax.x - anchorMin.x) * screenWidth * (root.x / screenWidth));
    else
        ScreenSizeOffset.x = 0;
    if (UseResolutionY)
        ScreenSizeOffset.y = anchorMax.y * root.y;
    else if (UseResolutionYInvert)
        ScreenSizeOffset.y = -static_cast<float>(screenHeight);
    else
        ScreenSizeOffset.y = 0;

    screenSizeDependent = UseResolutionX || UseResolutionXInvert || UseResolutionY || UseResolutionYInvert;
    OffScreenPosition = screenSizeDependent ? OnScreenPosition - ScreenSizeOffset + OffScreenOffset
                                            : OnScreenPosition + OffScreenOffset;

    if (ActivateScrollCheck) CollectScrollRects();

    if (!OnScreenStart) {
        transform().SetLocalPosition(OffScreenPosition);
        SetScrollRects(false);
        animatedOut = true;
        if (ActivateCanvas) {
            if (canvasCGItem) {
                canvasCGItem->alpha = 0;
                if (deactivateOnOut) canvasCGItem->gameObject().SetActive(false);
            }
            if (canvasItem) {
                if (deactivateOnOut) canvasItem->gameObject().SetActive(false);
                canvasItem->SetEnabled(false);
            }
        }
    }

    // Added after OffScreenPosition was derived, so the padding shifts only the on-screen place.
    if (useAddPaddingForX && IsIphoneXLike()) OnScreenPosition += OnScreenXPadding;
}

ui::Canvas* AnimationAndSound::GetComponentInParentCanvas() const {
    auto* canvas = gameObject().GetComponentInParent<ui::Canvas>();
    return canvas ? canvas->rootCanvas() : nullptr;
}

void AnimationAndSound::CollectScrollRects() {
    scrollRects_.clear();
    for (auto* s : GetComponentsInChildren<ui::ScrollRect>(true)) scrollRects_.emplace_back(s);
    // A carousel keeps gliding to its snap point unless it is switched off with its scroll view.
    for (auto* s : GetComponentsInChildren<ScrollRectSnap>(true)) scrollRects_.emplace_back(s);
}

void AnimationAndSound::SetScrollRects(bool active) {
    // Without ActivateScrollCheck Init has not filled scrollRects_, and the scroll views keep
    // their own state.
    if (!ActivateScrollCheck) return;
    for (auto& s : scrollRects_)
        if (s) s->SetEnabled(active);
}

// Adds up the heights of the siblings before index. Children without a RectTransform add nothing,
// inactive ones still count: heights 40 and 60 before index 2 give 100.
float AnimationAndSound::AccumulateChildrenHeight(int index) const {
    auto* parent = transform().parent();
    if (!parent) return 0;
    float sum = 0;
    for (int i = 0; i < index && i < parent->childCount(); ++i)
        if (auto* r = dynamic_cast<ui::RectTransform*>(parent->GetChild(i))) sum += r->rect().height;
    return sum;
}

// ---- Switching helpers ----

void AnimationAndSound::CanvasOn() {
    if (!canvasItem) return;
    canvasItem->gameObject().SetActive(true);
    canvasItem->SetEnabled(true);
}

void AnimationAndSound::CanvasOff() {
    if (!canvasItem) return;
    canvasItem->SetEnabled(false);
    if (deactivateOnOut) canvasItem->gameObject().SetActive(false);
}

void AnimationAndSound::MakeTouchable() {
    if (button_)
        button_->interactable = true;
    else if (toggle_)
        toggle_->interactable = true;
}

// jump starts the item from its off-screen place; without it the move goes on from where the item
// is. The group's alpha is set to 1 here unless FadeInCanvas leaves that to the fade, and
// forceAlpha overrides that exception. A button or toggle takes touches from the start of the
// move, not only from its end.
void AnimationAndSound::PrepareIn(bool jump, bool forceAlpha) {
    if (jump) transform().SetLocalPosition(OffScreenPosition);
    if (ActivateCanvas) gameObject().SetActive(true);
    CanvasOn();
    if ((forceAlpha || !FadeInCanvas) && canvasCGItem) {
        canvasCGItem->alpha = 1;
        canvasCGItem->gameObject().SetActive(true);
    }
    SetScrollRects(true);
    MakeTouchable();
}

// Unlike PrepareIn, this neither places the item nor makes its button or toggle touchable;
// IsDoneAnimatingIn does the latter when the move ends.
void AnimationAndSound::PrepareIn2() {
    CanvasOn();
    if (!FadeInCanvas && canvasCGItem) {
        canvasCGItem->gameObject().SetActive(true);
        canvasCGItem->alpha = 1;
    }
    if (ActivateCanvas) gameObject().SetActive(true);
    SetScrollRects(true);
}

void AnimationAndSound::FadeStepAfterIn() {
    if (FadeInCanvas) {
        FadeIn(false);
        return;
    }
    if (buttonImage_)
        buttonImage_->color.a = 1;
    else if (buttonLabel_)
        buttonLabel_->color.a = 1;
    // Without FadeInCanvas the fade counts as finished at once, so IsDoneFadingInDelegate runs
    // without waiting for the move.
    IsDoneFadingIn();
}

void AnimationAndSound::FadeStepAfterOut() {
    if (FadeInCanvas) FadeOut(false, false);
}

// Starts a move whose callbacks reach this component through a reference tested at call time,
// since the component may be gone by then. mover can be another object, and a null callback leaves
// that handler unset.
void AnimationAndSound::Move(engine::GameObject& mover, glm::vec3 to, float time, float delay, engine::Ease ease,
                             std::function<void(AnimationAndSound&)> onStart,
                             std::function<void(AnimationAndSound&)> onDone) {
    engine::Ref<AnimationAndSound> self(this);
    UITween::Settings s(time, delay, ease);
    if (onStart)
        s.onStart = [self, onStart] {
            if (self) onStart(*self);
        };
    if (onDone)
        s.onComplete = [self, onDone] {
            if (self) onDone(*self);
        };
    UITween::MoveTo(mover, to, std::move(s));
}

// ---- Moving in ----

void AnimationAndSound::AnimateIn() {
    if (!Animate) return;
    // Jumps off screen first, so calling this on a visible item makes it come in again.
    PrepareIn(true, false);
    if (ItemSizeDependent)
        if (auto* rect = Rect()) OffScreenOffset = {OffScreenOffset.x, -(rect->rect().height + 50), OffScreenOffset.z};
    // An earlier move still running would fight the new one over the position.
    UITween::Stop(gameObject(), UITween::Kind::Move);
    Move(gameObject(), OnScreenPosition, MoveInTime, MoveInDelay, MoveInEastype, &AnimationAndSound::OnStartAnimateIn,
         [](AnimationAndSound& a) { a.IsDoneAnimatingIn(true); });
    FadeStepAfterIn();
}

void AnimationAndSound::AnimateIn(bool) {
    // Covers a call that comes before Start, when neither place has been computed yet.
    if (!initialized) Init();
    AnimateIn();
}

// Comes in from the present position, then starts the routine named callback on target. The
// parameters sit in a shared pointer held by the end callback, which keeps them alive until the
// move ends.
void AnimationAndSound::AnimateIn(engine::GameObject* target, std::string callback, std::any param) {
    if (!Animate) return;
    PrepareIn(false, false);
    UITween::Stop(gameObject(), UITween::Kind::Move);
    auto params = std::make_shared<AnimationCallbackParams>(
        AnimationCallbackParams{engine::Ref<engine::GameObject>(target), std::move(callback), std::move(param)});
    Move(gameObject(), OnScreenPosition, MoveInTime, MoveInDelay, MoveInEastype, &AnimationAndSound::OnStartAnimateIn,
         [params](AnimationAndSound& a) { a.IsDoneAnimatingIn2(params.get()); });
    FadeStepAfterIn();
}

void AnimationAndSound::AnimateIn2() {
    if (!Animate) return;
    PrepareIn2();
    isAnimatingIn = true;
    // An item already in gets its canvas and scroll views switched on again, but no new move or
    // fade.
    if (animatedIn) return;
    Move(gameObject(), OnScreenPosition, MoveInTime, MoveInDelay, MoveInEastype, nullptr,
         [](AnimationAndSound& a) { a.IsDoneAnimatingIn(true); });
    FadeStepAfterIn();
}

void AnimationAndSound::AnimateIn2Direct() {
    if (!Animate) return;
    PrepareIn2();
    isAnimatingIn = true;
    if (animatedIn) return;
    Move(gameObject(), OnScreenPosition, MoveInTime, 0, MoveInEastype, nullptr,
         [](AnimationAndSound& a) { a.IsDoneAnimatingIn(false); });
    FadeStepAfterIn();
}

// Uses the move-in timing for a place chosen by the caller. OnScreenPosition stays as it was, so a
// later AnimateIn takes the item to its usual place. Button and toggle are looked up again, which
// picks up a change since Awake.
void AnimationAndSound::AnimateTo(glm::vec3 position) {
    if (!Animate) return;
    button_ = GetComponent<ui::Button>();
    toggle_ = GetComponent<ui::Toggle>();
    PrepareIn(false, true);
    UITween::Stop(gameObject(), UITween::Kind::Move);
    Move(gameObject(), position, MoveInTime, MoveInDelay, MoveInEastype, &AnimationAndSound::OnStartAnimateIn,
         [](AnimationAndSound& a) { a.IsDoneAnimatingIn(true); });
    FadeStepAfterIn();
}

void AnimationAndSound::AnimateInstantIn() {
    CanvasOn();
    if (canvasCGItem) {
        canvasCGItem->gameObject().SetActive(true);
        canvasCGItem->alpha = 1;
    }
    if (ActivateCanvas) gameObject().SetActive(true);
    SetScrollRects(true);
    transform().SetLocalPosition(OnScreenPosition);
    // The end callback is called directly, so flags and touch state come out as after a finished
    // move.
    IsDoneAnimatingIn(false);
}

// ---- Moving out ----

void AnimationAndSound::AnimateOut() {
    if (!Animate) return;
    UITween::RemoveFirst(gameObject());
    Move(gameObject(), OffScreenPosition, MoveOutTime, MoveOutDelay, MoveOutEastype,
         &AnimationAndSound::OnStartAnimateOut, &AnimationAndSound::IsDoneAnimatingOut);
    FadeStepAfterOut();
}

// The named method runs in place of IsDoneAnimatingOut. When the move ends, isAnimatingOut
// therefore stays true and the canvas stays on unless that method ends the state, as
// IsDoneAnimatingOut or DisableObject does.
void AnimationAndSound::AnimateOut(const std::string& callback) {
    if (!Animate) return;
    UITween::Stop(gameObject(), UITween::Kind::Move);
    Move(gameObject(), OffScreenPosition, MoveOutTime, MoveOutDelay, MoveOutEastype,
         &AnimationAndSound::OnStartAnimateOut, [callback](AnimationAndSound& a) {
             // Every component of the item that knows the method gets the call.
             for (auto* b : a.gameObject().GetComponents<engine::Behaviour>())
                 if (auto f = b->ResolveMethod(callback)) f();
         });
    FadeStepAfterOut();
}

void AnimationAndSound::AnimateOut(engine::GameObject* target, std::string callback, std::string param) {
    if (!Animate) return;
    UITween::Stop(gameObject(), UITween::Kind::Move);
    auto params = std::make_shared<AnimationCallbackParams>(
        AnimationCallbackParams{engine::Ref<engine::GameObject>(target), std::move(callback), std::move(param)});
    Move(gameObject(), OffScreenPosition, MoveOutTime, MoveOutDelay, MoveOutEastype,
         &AnimationAndSound::OnStartAnimateOut,
         [params](AnimationAndSound& a) { a.IsDoneAnimatingOut2(params.get()); });
    FadeStepAfterOut();
}

void AnimationAndSound::AnimateOutOtherSide() {
    if (!Animate) return;
    UITween::Stop(gameObject(), UITween::Kind::Move);
    // No start callback is passed below, so the flags are set here at once, before MoveOutDelay,
    // and OnStartingAnimateOut is not raised.
    isAnimatingIn = false;
    isAnimatingOut = true;
    // Leaves by the opposite side: an off-screen x of -800 becomes 800.
    glm::vec3 mirror{-OffScreenPosition.x, OffScreenPosition.y, OffScreenPosition.z};
    Move(gameObject(), mirror, MoveOutTime, MoveOutDelay, MoveOutEastype, nullptr,
         &AnimationAndSound::IsDoneAnimatingOut);
    FadeStepAfterOut();
}

void AnimationAndSound::AnimateOutDirect() {
    AnimateOutDirect(gameObject());
}

// Sends target off screen in zero time and then brings it back in through its own AnimateIn2. The
// place used is this component's OffScreenPosition. OnStartAnimateOut has to run first: it clears
// animatedIn, and with that flag set AnimateIn2 would return before moving.
void AnimationAndSound::AnimateOutDirect(engine::GameObject& target) {
    if (!Animate) return;
    Debug::Log()(gameObject().name() + "direct");
    UITween::Stop(target, UITween::Kind::Move);
    // The callbacks belong to the moved object's own animation, as the library addresses them there.
    engine::Ref<engine::GameObject> moved(&target);
    auto onTarget = [moved](void (AnimationAndSound::*call)()) {
        return [moved, call](AnimationAndSound&) {
            if (!moved) return;
            if (auto* a = moved->GetComponent<AnimationAndSound>()) (a->*call)();
        };
    };
    Move(target, OffScreenPosition, 0, 0, MoveOutEastype, onTarget(&AnimationAndSound::OnStartAnimateOut),
         onTarget(&AnimationAndSound::AnimateIn2));
}

// This overload stays out: it waits for delay, jumps, and ends in IsDoneAnimatingOut.
void AnimationAndSound::AnimateOutDirect(float delay) {
    if (!Animate) return;
    Debug::Log()(gameObject().name() + "direct");
    UITween::Stop(gameObject(), UITween::Kind::Move);
    Move(gameObject(), OffScreenPosition, 0, delay, MoveOutEastype, &AnimationAndSound::OnStartAnimateOut,
         &AnimationAndSound::IsDoneAnimatingOut);
}

void AnimationAndSound::AnimateInstantOut() {
    CanvasOff();
    if (canvasCGItem) {
        canvasCGItem->alpha = 0;
        if (deactivateOnOut) canvasCGItem->gameObject().SetActive(false);
    }
    SetScrollRects(false);
    transform().SetLocalPosition(OffScreenPosition);
    // Beyond repeating the closing steps above, this sets the flags and the raycast state and runs
    // OnCompleteAnimateOut. OnStartingAnimateOut is not raised on this path.
    IsDoneAnimatingOut();
}

void AnimationAndSound::AnimateBool(bool animOut, bool reset) {
    if (animOut) {
        if (reset) ResetOut();
        AnimateOut();
    } else {
        if (reset) ResetIn();
        AnimateIn();
    }
}

void AnimationAndSound::AnimateAll() {
    for (auto* a : GetComponentsInChildren<AnimationAndSound>(true)) {
        // Done here as well as in AnimateIn, because a child whose Animate is false returns from
        // AnimateIn before switching anything on.
        if (a->canvasItem) {
            a->canvasItem->SetEnabled(true);
            a->canvasItem->gameObject().SetActive(true);
        }
        if (a->canvasCGItem) {
            a->canvasCGItem->gameObject().SetActive(true);
            a->canvasCGItem->alpha = 1;
        }
        SetScrollRects(true);
        a->AnimateIn();
    }
}

// ---- Move callbacks ----

void AnimationAndSound::OnStartAnimateIn() {
    isAnimatingIn = true;
    animatedIn = animatedOut = isAnimatingOut = false;
}

// Settles the item as shown; the bool has no effect. Only one of button, toggle and image is made
// to take input, in that order of preference.
void AnimationAndSound::IsDoneAnimatingIn(bool) {
    animatedIn = true;
    animatedOut = isAnimatingIn = isAnimatingOut = false;
    if (button_)
        button_->interactable = true;
    else if (toggle_)
        toggle_->interactable = true;
    else if (image_)
        image_->raycastTarget = true;
    CanvasOn();
    if (canvasCGItem) {
        canvasCGItem->alpha = 1;
        canvasCGItem->gameObject().SetActive(true);
        canvasCGItem->blocksRaycasts = blockRaycastsWhileOn;
    }
    SetScrollRects(true);
}

void AnimationAndSound::IsDoneAnimatingIn2(const AnimationCallbackParams* params) {
    IsDoneAnimatingIn(true);
    if (params) StartNamedRoutine(*params);
}

void AnimationAndSound::OnStartAnimateOut() {
    isAnimatingOut = true;
    animatedIn = animatedOut = isAnimatingIn = false;
    OnStartingAnimateOut.Raise();
}

void AnimationAndSound::IsDoneAnimatingOut() {
    animatedOut = true;
    animatedIn = isAnimatingIn = isAnimatingOut = false;
    CanvasOff();
    if (canvasCGItem) {
        canvasCGItem->alpha = 0;
        canvasCGItem->blocksRaycasts = blockRaycastsWhileOff;
        if (deactivateOnOut) canvasCGItem->gameObject().SetActive(false);
    }
    SetScrollRects(false);
    // Called through a copy, so a callback that replaces or clears OnCompleteAnimateOut does not
    // destroy the function it is running in.
    if (auto done = OnCompleteAnimateOut) done();
}

void AnimationAndSound::IsDoneAnimatingOut2(const AnimationCallbackParams* params) {
    animatedOut = true;
    animatedIn = isAnimatingIn = isAnimatingOut = false;
    // Comes before CanvasOff, which with deactivateOnOut may switch off this object and make the
    // active test fail. OnCompleteAnimateOut is not run on this path.
    if (params && gameObject().activeInHierarchy()) StartNamedRoutine(*params);
    CanvasOff();
    if (canvasCGItem) {
        canvasCGItem->alpha = 0;
        canvasCGItem->blocksRaycasts = blockRaycastsWhileOff;
        if (deactivateOnOut) canvasCGItem->gameObject().SetActive(false);
    }
    SetScrollRects(false);
}

void AnimationAndSound::StartNamedRoutine(const AnimationCallbackParams& params) {
    if (!params.target) return;
    // Only the first component that implements INamedRoutines gets the call, whether or not it
    // knows the name.
    for (auto& c : params.target->components())
        if (auto* r = dynamic_cast<INamedRoutines*>(c.get())) {
            r->StartRoutineByName(params.callback, params.param);
            return;
        }
}

void AnimationAndSound::DisableObject() {
    IsDoneAnimatingOut();
    gameObject().SetActive(false);
}

void AnimationAndSound::ResetIn() {
    animatedIn = isAnimatingIn = false;
}

void AnimationAndSound::ResetOut() {
    animatedOut = isAnimatingOut = false;
}

void AnimationAndSound::ResetAll() {
    // Clears the move flags only. isFadedIn keeps its value, so FadeIn still refuses an item that
    // is already faded in.
    animatedIn = isAnimatingIn = animatedOut = isAnimatingOut = false;
}

// ---- Fades ----

float AnimationAndSound::Alpha() const {
    // Same order as in ButtonAlphaUpdate, so a fade starts from the value it is about to change;
    // with no target the answer is 1.
    if (buttonImage_) return buttonImage_->color.a;
    if (buttonLabel_) return buttonLabel_->color.a;
    return canvasCGItem ? canvasCGItem->alpha : 1.f;
}

void AnimationAndSound::FadeIn(bool instant) {
    if ((!_buttonImage && !canvasCGItem) || fadingIn || isFadedIn) return;
    // Set now and not only in OnStartFadeIn, so a second call made during FadeInDelay finds the
    // fade already claimed.
    fadingIn = true;
    gameObject().SetActive(true);
    if (instant) {
        IsDoneFadingIn();
        return;
    }
    engine::GameObject* on = nullptr;
    if (buttonImage_) {
        // A group still at alpha 0 would hide the image while the image's own alpha rises.
        if (FadeInButtonImg && canvasCGItem) canvasCGItem->alpha = 1;
        on = _buttonImage.get();
    } else if (buttonLabel_) {
        on = _buttonImage.get();
    } else if (canvasCGItem) {
        on = &canvasCGItem->gameObject();
    } else {
        return;
    }
    UITween::Stop(*on, UITween::Kind::Value);
    engine::Ref<AnimationAndSound> self(this);
    UITween::ValueTo(
        *on, Alpha(), 1,
        [self](float v) {
            if (self) self->ButtonAlphaUpdate(v);
        },
        UITween::Settings(FadeInTime, FadeInDelay, engine::Ease::Linear)
            .Start([self] {
                if (self) self->OnStartFadeIn();
            })
            .Done([self] {
                if (self) self->IsDoneFadingIn();
            }));
}

// full ends at alpha 0 and skips the tests for a fade that is running or done; otherwise the goal
// is AlphaButtonDown. With AlphaButtonDown = 0.3, an image goes from 1 to 0.3 and stays there,
// while a canvas group reaches 0.3 and is then set to 0 by IsDoneFadingOut.
void AnimationAndSound::FadeOut(bool full, bool instant) {
    if (!full && ((!_buttonImage && !canvasCGItem) || fadingOut || isFadedOut)) return;
    fadingOut = true;
    if (instant) {
        if (canvasCGItem) {
            canvasCGItem->alpha = 0;
            canvasCGItem->blocksRaycasts = blockRaycastsWhileOff;
            if (deactivateOnOut) canvasCGItem->gameObject().SetActive(false);
        }
        if (buttonImage_) buttonImage_->color.a = 0;
        IsDoneFadingOut();
        return;
    }
    engine::GameObject* on = nullptr;
    bool half = false;
    if (buttonImage_) {
        on = _buttonImage.get();
        // An image ends in IsDoneFadingOutHalf, so the canvas group keeps its alpha and
        // IsDoneFadingOutDelegate is not run.
        half = true;
    } else if (buttonLabel_) {
        on = _buttonImage.get();
    } else if (canvasCGItem) {
        on = &canvasCGItem->gameObject();
    } else {
        return;
    }
    // Only the fades: a move under way (a button coming in) must still reach its place.
    UITween::Stop(*on, UITween::Kind::Value);
    engine::Ref<AnimationAndSound> self(this);
    UITween::ValueTo(
        *on, Alpha(), full ? 0.f : AlphaButtonDown,
        [self](float v) {
            if (self) self->ButtonAlphaUpdate(v);
        },
        UITween::Settings(FadeOutTime, FadeOutDelay, engine::Ease::Linear)
            .Start([self] {
                if (self) self->OnStartFadeOut();
            })
            .Done([self, half] {
                if (!self) return;
                half ? self->IsDoneFadingOutHalf() : self->IsDoneFadingOut();
            }));
}

void AnimationAndSound::OnStartFadeIn() {
    gameObject().SetActive(true);
    fadingIn = true;
    fadingOut = false;
}

void AnimationAndSound::OnStartFadeOut() {
    fadingIn = false;
    fadingOut = true;
}

void AnimationAndSound::ButtonAlphaUpdate(float alpha) {
    if (buttonImage_)
        buttonImage_->color.a = alpha;
    else if (buttonLabel_)
        buttonLabel_->color.a = alpha;
    else if (canvasCGItem)
        canvasCGItem->alpha = alpha;
}

// Also reached without a fade, from FadeStepAfterIn or an instant FadeIn, so it sets the final
// alpha itself and not just the flags.
void AnimationAndSound::IsDoneFadingIn() {
    CanvasOn();
    if (canvasCGItem) {
        canvasCGItem->alpha = 1;
        canvasCGItem->gameObject().SetActive(true);
        canvasCGItem->blocksRaycasts = blockRaycastsWhileOn;
    }
    if (buttonImage_) buttonImage_->color.a = 1;
    SetScrollRects(true);
    fadingIn = fadingOut = isFadedOut = false;
    isFadedIn = true;
    if (auto d = IsDoneFadingInDelegate) d();
}

// The half step sets flags, scroll views and raycasts; this adds the group's alpha of 0 and the
// delegate. The canvas stays enabled, as CanvasOff belongs to the ways of moving out.
void AnimationAndSound::IsDoneFadingOut() {
    IsDoneFadingOutHalf();
    if (canvasCGItem) canvasCGItem->alpha = 0;
    if (auto d = IsDoneFadingOutDelegate) d();
}

void AnimationAndSound::IsDoneFadingOutHalf() {
    SetScrollRects(false);
    isFadedOut = true;
    fadingIn = fadingOut = isFadedIn = false;
    if (canvasCGItem) canvasCGItem->blocksRaycasts = blockRaycastsWhileOff;
}

// ---- Bounce and scale ----

void AnimationAndSound::Bounce() {
    // A zero vector means that no resting scale is recorded yet; the first bounce takes the
    // current one and later bounces reuse it.
    if (scaleBeforeBounce == glm::vec3(0.f)) scaleBeforeBounce = transform().localScale();
    // A punch still running would drag the next one's starting scale away from scaleBeforeBounce.
    UITween::Stop(gameObject(), UITween::Kind::Punch);
    transform().SetLocalScale(scaleBeforeBounce);
    UITween::PunchScale(gameObject(), _bounceScale, UITween::Settings(_bounceTime, BounceInDelay));
}

void AnimationAndSound::Scale() {
    // Set before the tween, so the item already shows scaleFrom during ScaleInDelay.
    transform().SetLocalScale(scaleFrom);
    UITween::ScaleTo(gameObject(), scaleTo, UITween::Settings(scaleTime, ScaleInDelay));
}

}  // namespace zelto
