/*
 * Ties the coach marks overlay to one state of the view machine. Enter stores the previous state
 * and the overlay's controller, and Leave relies on both to undo the overlay and to choose whether
 * a chat hint follows.
 */
#include "engagement/CoachMarksView.h"

#include "catalogue/LanguageController.h"
#include "core/App.h"
#include "core/MenuView.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engagement/CoachMarksController.h"

namespace zelto {

void CoachMarksView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    _oldState = oldState;
    _coachMarksController = UIController::instance ? UIController::instance->CoachMarks() : nullptr;
    if (_coachMarksController) _coachMarksController->AnimateIn();
    App::instance().SetContext<CoachMarksView>();
}

void CoachMarksView::Leave(State* newState) {
    if (_coachMarksController) _coachMarksController->AnimateOut();
    App::instance().SetContext("");
    // The cast gives null for a null _oldState too, so an entry without a previous state takes the
    // hint path, as after a scan.
    if (dynamic_cast<MenuView*>(_oldState.get())) {
        State::Leave(newState);
        return;
    }
    if (auto* chat = ChatController::instance) {
        engine::Ref<ChatController> alive = chat;
        chat->DestroyAllPopups([alive] {
            // The chat may be destroyed before its popups are cleared, hence the second check.
            if (!alive) return;
            auto* languages = LanguageController::Instance();
            auto hint = std::make_shared<PopupMessage>(languages ? languages->GetTranslation("popup_message_4")
                                                                 : std::string("popup_message_4"));
            alive->ShowPopup(hint, true, false);
            hint->DestroyAfter(3, nullptr);
        });
    }
    State::Leave(newState);
}

}  // namespace zelto
