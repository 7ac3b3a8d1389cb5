#pragma once

// The app side of the native popup plug-in: it calls the plug-in's static methods by name, naming its own
// object as the receiver of the answer, and turns the plug-in's answers into a MessageState for whoever
// listens. Listeners add themselves before they open a popup and remove themselves in their handler.
// An event with no listener is not raised. Scene singleton; main thread.

#include "engine/Component.h"
#include "engine/Event.h"

#include <string>
#include <vector>

namespace zelto {

enum class MessageState { OK = 0, YES = 1, NO = 2, RATED = 3, REMIND = 4, DECLINED = 5, CLOSED = 6 };

class iOSNativePopUp : public engine::Behaviour {
    ENGINE_COMPONENT(iOSNativePopUp)

public:
    static inline iOSNativePopUp* Instance = nullptr;

    static inline engine::Event<void(MessageState)> onRateUSPopupComplete;
    static inline engine::Event<void(MessageState)> onDialogComplete;
    static inline engine::Event<void(MessageState)> onMessageComplete;

    void Awake() override;
    void OnDestroy() override;

    void showRateUsPopup(const std::string& title, const std::string& message, const std::string& rate,
                         const std::string& remind, const std::string& declined, bool positive);
    void showDialog(const std::string& title, const std::string& message, const std::string& yes,
                    const std::string& no);
    void showMessage(const std::string& title, const std::string& message, const std::string& ok);

    void RedirectToAppStoreRatingPage(const std::string& appId);
    void RedirectToWebPage(const std::string& urlString);
    void DismissCurrentAlert() {}

    // The plug-in's answers: the pressed button's index as text.
    void OnRatePopUpCallBack(const std::string& buttonIndex);
    void OnDialogCallBack(const std::string& buttonIndex);
    void OnMessageCallBack(const std::string& buttonIndex);

    void OnRateUSPopupCompleteHandler(MessageState state) { Raise(onRateUSPopupComplete, state); }
    void OnDialogCompleteHandler(MessageState state) { Raise(onDialogComplete, state); }
    void OnMessageCompleteHandler(MessageState state) { Raise(onMessageComplete, state); }

private:
    static void Raise(engine::Event<void(MessageState)>& event, MessageState state) {
        if (!event.empty()) event.Raise(state);
    }
    void Call(const char* method, std::vector<std::string> args);
};

}  // namespace zelto
