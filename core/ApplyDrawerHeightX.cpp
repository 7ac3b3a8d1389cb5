/*
 * Overrides the drawer's upper anchor on each enable, provided the registry already exists.
 */
#include "core/ApplyDrawerHeightX.h"

#include "core/UIController.h"

namespace zelto {

void ApplyDrawerHeightX::OnEnable() {
    if (rtransofrm && UIController::instance && UIController::instance->IsIphoneX)
        rtransofrm->SetAnchorMax(_iphoneXAnchorMax);
}

}  // namespace zelto
