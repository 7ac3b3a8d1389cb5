#pragma once

// The panels of the multi-user set-up, each a state of the multi-user machine: explanations, the search,
// the found-devices list, waits, errors and disconnections; and the two small bus controllers beside
// them, the connectivity indicator and the hint images with their arrow. Plain states animate their own
// panel (the AnimationAndSound on the view or below it); UIStates show their first child. Blur on and off
// go through the bus (MULTIZELTO_BLUR) unless a view calls the UI controller directly. Main thread.

#include "core/App.h"
#include "core/State.h"
#include "core/UIState.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Texture2D.h"
#include "engine/Tween.h"
#include "multiuser/Signaling.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class CanvasGroup;
class Image;
class RawImage;
class RectTransform;
class Text;
}  // namespace ui

namespace zelto {

class AnimationAndSound;
class PressHandler;

enum class CGIMAGES { NONE = -1, CIRCLE = 0, ARROW = 1, CHECK = 2, HOURGLASS = 3 };

// The panel a plain view animates: the first AnimationAndSound on it or below it, inactive ones included.
AnimationAndSound* ViewPanel(State& view);
// MULTIZELTO_BLUR through the bus.
void NotifyMultiUserBlur(bool show);
// A peer's published photo (Base64 of an encoded picture) longer than this is not decoded.
constexpr size_t kMaxPeerPhotoLength = 1024 * 1024;
// The picture of a peer's photo; none for an oversized or undecodable text.
std::shared_ptr<engine::Texture2D> DecodePeerPhoto(const std::string& base64);

class MultizeltoEmptyView : public State {
    ENGINE_COMPONENT(MultizeltoEmptyView)
};

class MPExplanationView : public UIState {
    ENGINE_COMPONENT(MPExplanationView)

public:
    engine::Ref<AnimationAndSound> ChildAAS;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class MPAndroidComingSoonView : public State {
    ENGINE_COMPONENT(MPAndroidComingSoonView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class MPIOSUpdateView : public State {
    ENGINE_COMPONENT(MPIOSUpdateView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class MPSearchingView : public UIState {
    ENGINE_COMPONENT(MPSearchingView)

public:
    void Init() override;
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;

private:
    void OnSessionStarted(const Signaling::Room& room);
    engine::Connection sessionStarted_;
};

class MultizeltoDisplayDevicesView : public State {
    ENGINE_COMPONENT(MultizeltoDisplayDevicesView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class MultizeltoNoDeviceFoundView : public State {
    ENGINE_COMPONENT(MultizeltoNoDeviceFoundView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class MultizeltoLocaleNotSameView : public State {
    ENGINE_COMPONENT(MultizeltoLocaleNotSameView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

// A view whose button sends MULTIZELTO_CLICK_BLUR while it is shown and gets its own path back after.
class ButtonSwapView : public State {
    ENGINE_COMPONENT(ButtonSwapView)

public:
    engine::Ref<zelto::PressHandler> PressHandler;

protected:
    void SwapButton();
    void RestoreButton();
    BUTTONENUM _cachedButtonEnum = BUTTONENUM::ADDBUTTON;
    bool swapped_ = false;
};

class MultizeltoAlreadyFurnishingView : public ButtonSwapView {
    ENGINE_COMPONENT(MultizeltoAlreadyFurnishingView)

public:
    static inline std::optional<std::string> ConnectedDeviceName;
    engine::Ref<ui::Text> furnishingWithText;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class MPScanningExplanationTwo : public UIState {
    ENGINE_COMPONENT(MPScanningExplanationTwo)

public:
    engine::Ref<ui::Text> ExplanationText;
    bool IsGuest = false;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class MPPleaseWaitView : public UIState {
    ENGINE_COMPONENT(MPPleaseWaitView)

public:
    engine::Ref<ui::Text> WaitingText;
    bool IsHost = false;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

// Who scans first in a world-map room.
class MPScanningOrderView : public State {
    ENGINE_COMPONENT(MPScanningOrderView)

public:
    engine::Ref<AnimationAndSound> HostView;
    engine::Ref<AnimationAndSound> GuestView;
    std::optional<Signaling::Room> room;
    bool IsHost() const;

    void Init() override;
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;

private:
    engine::Connection sessionAvailable_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A scan time-out of a world-map room: the room's products are hidden while it is shown.
class MPScanTimeoutView : public UIState {
    ENGINE_COMPONENT(MPScanTimeoutView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class MPHostTimeoutView : public MPScanTimeoutView {
    ENGINE_COMPONENT(MPHostTimeoutView)
};

class MPGuestTimeoutView : public MPScanTimeoutView {
    ENGINE_COMPONENT(MPGuestTimeoutView)

public:
    engine::Ref<ui::RawImage> screenshotDisplay;
    engine::Ref<zelto::PressHandler> tryAgainBtn;
    engine::Ref<ui::Text> bodyText;

    void Init() override;
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void ChangeTryAgainButtonFunctionality(BUTTONENUM newFunctionality, const std::string& hostId);
    // The 200 x 400 picture of a peer's Base64 photo; an oversized or undecodable one is logged and gives
    // an empty picture of that size.
    static std::shared_ptr<engine::Texture2D> DecodeSnapshot(const std::string& data);

private:
    engine::Connection snapshot_;
};

class MultizeltoConnectionProblem : public State {
    ENGINE_COMPONENT(MultizeltoConnectionProblem)

public:
    struct ViewModel {
        static inline std::string Message;
        static inline std::function<void()> OnTryAgainClick;
    };
    engine::Ref<ui::Text> errorLabel;

    // The hub could not be reached from a view: the service error, whose retry starts the set-up again.
    static void ShowServiceError(FiniteStateMachine* machine);

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class MultizeltoYouDisconnectedSessionView : public ButtonSwapView {
    ENGINE_COMPONENT(MultizeltoYouDisconnectedSessionView)

public:
    engine::Ref<zelto::AnimationAndSound> AnimationAndSound;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class MultizeltoDisconnectedActiveSessionView : public ButtonSwapView {
    ENGINE_COMPONENT(MultizeltoDisconnectedActiveSessionView)

public:
    engine::Ref<zelto::AnimationAndSound> AnimationAndSound;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class MultizeltoUnalignedView : public State {
    ENGINE_COMPONENT(MultizeltoUnalignedView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class MultizeltoHelpView : public State {
    ENGINE_COMPONENT(MultizeltoHelpView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

// Shows whether this phone's session partner is connected.
class MultizeltoConnectivityIndicator : public engine::Behaviour, public IController {
    ENGINE_COMPONENT(MultizeltoConnectivityIndicator)

public:
    std::shared_ptr<engine::Texture2D> ActiveConnection;
    std::shared_ptr<engine::Texture2D> InactiveConnection;

    void Awake() override;
    void Start() override;
    const std::string& filter() const override { return filter_; }
    void SetFilter(std::string filter) override { filter_ = std::move(filter); }
    void OnNotify(BUTTONENUM path, const NotifyData& data) override;

private:
    void Show(const std::shared_ptr<engine::Texture2D>& sprite);
    std::string filter_ = "RudavadOvuvivurView";
    engine::ConnectionSet connections_;
};

// The hint images (circle, arrow, check, hourglass) and the arrow's glide.
class YellowDotUIController : public engine::Behaviour, public IController {
    ENGINE_COMPONENT(YellowDotUIController)

public:
    static constexpr double kFadeSeconds = 0.35;
    static constexpr double kDelaySwitchSeconds = 3;

    std::vector<engine::Ref<ui::CanvasGroup>> cgImages;
    engine::Ref<ui::RectTransform> arrowObj;

    void Awake() override;
    const std::string& filter() const override { return filter_; }
    void SetFilter(std::string filter) override { filter_ = std::move(filter); }
    void OnNotify(BUTTONENUM path, const NotifyData& data) override;

    void AnimateAlpha(ui::CanvasGroup* image, bool show, bool deactivateOnOut);
    void DelaySwitch();

private:
    void ShowImage(int image);
    std::string filter_ = "RudavadOvuvivurView";
    CGIMAGES _tempState = CGIMAGES::NONE;
    std::function<void()> _delayAction;
    uint64_t delayed_ = 0;
    std::vector<engine::Tween> fades_;
    engine::Tween arrowMove_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zelto
