/*
 * Entering this state blurs the view and slides the warning drawer in, and leaving it reverses
 * both; without a gallery or a drawer only the blur changes.
 */
#include "ar/LoadRoomWarning.h"

#include "ar/LoadRoomController.h"
#include "ar/ViewSteps.h"
#include "core/AnimationAndSound.h"

namespace zelto {

void LoadRoomWarning::Enter(State*, const std::string&) {
    ViewSteps::Blur(true);
    if (auto* gallery = LoadRoomController::instance; gallery && gallery->_warningDrawerAAS)
        gallery->_warningDrawerAAS->AnimateIn();
}

void LoadRoomWarning::Leave(State*) {
    ViewSteps::Blur(false);
    if (auto* gallery = LoadRoomController::instance; gallery && gallery->_warningDrawerAAS)
        gallery->_warningDrawerAAS->AnimateOut();
}

}  // namespace zelto
