/*
 * Leads the user from an in-app yes or no to a native popup and acts on its answer. Each choice
 * records its direction in _isPositiveFeedback, subscribes to the popup's result and then shows
 * the popup. The result arrives in OnRateUSPopupComplete, which reads that flag to tell the two
 * popups apart.
 */
#include "engagement/PopupView.h"

#include "browse/Browse.h"
#include "catalogue/LanguageController.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "engine/PlayerPrefs.h"
#include "ui/Button.h"

namespace zelto {
namespace {

// Without a language controller the key itself is shown as the text.
std::string Translate(const std::string& key, bool native) {
    auto* languages = LanguageController::Instance();
    return languages ? languages->GetTranslation(key, native) : key;
}

}  // namespace

void PopupView::Start() {
    if (_yes) _yes->onClick.Bind(*this, [this] { OnRatePopUpPositive(); });
    if (_no) _no->onClick.Bind(*this, [this] { OnRatePopUpNegative(); });
}

void PopupView::Listen() {
    engine::Ref<PopupView> self = this;
    // Kept in listener_ so that the answer handler can drop it; a further choice replaces it.
    listener_ = iOSNativePopUp::onRateUSPopupComplete.Subscribe([self](MessageState state) {
        if (self) self->OnRateUSPopupComplete(state);
    });
}

void PopupView::OnRatePopUpPositive() {
    // Stored on the in-app yes, before the native popup is answered, so declining there leaves it
    // at 1.
    engine::PlayerPrefs::SetInt("Rated", 1);
    // The flag and the subscription come before the popup, so that an answer finds both in place
    // however soon it arrives.
    _isPositiveFeedback = true;
    Listen();
    if (auto* popup = iOSNativePopUp::Instance)
        popup->showRateUsPopup(Translate("popup_native_thank_you", false), Translate("popup_native_rate", true),
                               "Rate this App", "Remind Me Later", "No Thanks", true);
    if (auto* browse = Browse::instance) browse->CheckForEnjoyUsingRuvoZeltoMenu();
}

void PopupView::OnRatePopUpNegative() {
    // Unlike the positive path, this one leaves "Rated" untouched.
    _isPositiveFeedback = false;
    Listen();
    if (auto* popup = iOSNativePopUp::Instance)
        popup->showRateUsPopup(Translate("popup_native_thank_you", false), Translate("popup_native_feedback", true),
                               "Send feedback", "Remind Me Later", "No Thanks", false);
}

void PopupView::OnRateUSPopupComplete(MessageState state) {
    // One answer is taken for each subscription; the next yes or no subscribes again.
    listener_ = {};
    switch (state) {
        case MessageState::DECLINED:
            Debug::Log()("Declined Button pressed");
            return;
        case MessageState::REMIND:
            Debug::Log()("Remind Button pressed");
            return;
        // RATED stands for the first button of either popup: after a yes it opens the store's
        // rating page, after a no it switches to the conversation view.
        case MessageState::RATED:
            Debug::Log()("Rate Button pressed");
            if (_isPositiveFeedback) {
                if (auto* popup = iOSNativePopUp::Instance) popup->RedirectToAppStoreRatingPage(kAppPackage);
            } else if (auto* hub = TilkController::instance; hub && hub->FSM) {
                hub->FSM->SwitchState("ConversationalView");
            }
            return;
        default:
            return;
    }
}

}  // namespace zelto
