/*
 * Wraps the base state's entering and leaving with panel animations; the base handling runs last
 * in both. Null entries are skipped, and plain objects are switched off at once, without an
 * animation.
 */
#include "roomdesign/RoomMappingView.h"

#include "core/AnimationAndSound.h"

namespace zelto {

void RoomMappingView::Enter(State* oldState, const std::string& otherFSMState) {
    for (auto& panel : ToggleOnEnter)
        if (panel) panel->AnimateIn();
    State::Enter(oldState, otherFSMState);
}

void RoomMappingView::Leave(State* newState) {
    for (auto* list : {&ToggleOnEnter, &HideOnLeave})
        for (auto& panel : *list)
            if (panel) panel->AnimateOut();
    for (auto& object : HideOnLeaveObj)
        if (object) object->SetActive(false);
    State::Leave(newState);
}

}  // namespace zelto
