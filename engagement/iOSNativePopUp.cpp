/*
 * Bridges popups to the native plug-in. A show method sends its texts through Call, and the
 * plug-in later answers on one of the OnXxxCallBack methods, which map the button index to a
 * MessageState and raise the matching static event. The events are static, so listeners are shared
 * by all instances and are not dropped when this object is destroyed.
 */
#include "engagement/iOSNativePopUp.h"

#include "core/Debug.h"
#include "engine/Log.h"
#include "platform/NativePopup.h"

namespace zelto {

void iOSNativePopUp::Awake() {
    // The first instance keeps its place; a duplicate only logs.
    if (Instance && Instance != this) {
        Debug::Log()("Only one instance should be in the scene.");
        return;
    }
    Instance = this;
}

void iOSNativePopUp::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// Puts the object's name in front of the arguments as the receiver of the answer: showMessage
// sends name, title, message, ok. The plug-in finds its parameters by position, so the order in
// each caller's list matters.
void iOSNativePopUp::Call(const char* method, std::vector<std::string> args) {
    args.insert(args.begin(), name());
    // A missing plug-in only warns; no answer comes, so listeners stay attached.
    if (!platform::NativePopup::Instance().CallStatic(method, args))
        engine::PlatformLog::Warning(std::string("Native popup call failed: ") + method, this);
}

void iOSNativePopUp::showRateUsPopup(const std::string& title, const std::string& message, const std::string& rate,
                                     const std::string& remind, const std::string& declined, bool) {
    // The last parameter, positive in the header, is not passed on to the plug-in.
    Call("ShowRatePopup", {title, message, rate, remind, declined});
}

void iOSNativePopUp::RedirectToAppStoreRatingPage(const std::string& appId) {
    // Goes past Call because opening a page brings no answer, so no receiver name may stand before
    // the argument.
    if (!platform::NativePopup::Instance().CallStatic("OpenAppRatingPage", {"market://details?id=" + appId}))
        engine::PlatformLog::Warning("Native popup call failed: OpenAppRatingPage", this);
}

void iOSNativePopUp::RedirectToWebPage(const std::string& urlString) {
    if (!platform::NativePopup::Instance().CallStatic("OpenWebPage", {urlString}))
        engine::PlatformLog::Warning("Native popup call failed: OpenWebPage", this);
}

void iOSNativePopUp::OnRatePopUpCallBack(const std::string& buttonIndex) {
    // The indices follow the order of the labels sent: rate, remind, declined. Any other text, an
    // empty one included, counts as CLOSED, so listeners still get an answer.
    MessageState state = buttonIndex == "0"   ? MessageState::RATED
                         : buttonIndex == "1" ? MessageState::REMIND
                         : buttonIndex == "2" ? MessageState::DECLINED
                                              : MessageState::CLOSED;
    OnRateUSPopupCompleteHandler(state);
}

void iOSNativePopUp::showDialog(const std::string& title, const std::string& message, const std::string& yes,
                                const std::string& no) {
    Call("ShowDialogPopup", {title, message, yes, no});
}

void iOSNativePopUp::showMessage(const std::string& title, const std::string& message, const std::string& ok) {
    Call("ShowMessagePopup", {title, message, ok});
}

void iOSNativePopUp::OnDialogCallBack(const std::string& buttonIndex) {
    // Here "0" is yes and "1" is no; the same index means something else in the rating popup, so
    // each kind of popup needs its own callback.
    MessageState state = buttonIndex == "0"   ? MessageState::YES
                         : buttonIndex == "1" ? MessageState::NO
                                              : MessageState::CLOSED;
    OnDialogCompleteHandler(state);
}

void iOSNativePopUp::OnMessageCallBack(const std::string& buttonIndex) {
    OnMessageCompleteHandler(buttonIndex == "0" ? MessageState::OK : MessageState::CLOSED);
}

}  // namespace zelto
