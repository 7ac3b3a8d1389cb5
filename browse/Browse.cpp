#include "browse/Browse.h"

#include "browse/ProductItem.h"
#include "core/Debug.h"
#include "core/TilkController.h"
#include "engine/PlayerPrefs.h"
#include "placement/ExternalAssetController.h"

namespace zelto {

void Browse::Awake() {
    if (instance && instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    instance = this;
}

void Browse::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void Browse::OnClickAddCheckBrowse() {
    auto* placement = ExternalAssetController::instance;
    CATEGORYTYPE from = placement ? placement->IsFromCategory : CATEGORYTYPE::NONE;
    const char* view = from == CATEGORYTYPE::CATVIEW      ? "ProductView"
                       : from == CATEGORYTYPE::SUBCATVIEW ? "CategoryView"
                                                          : "BrowseView";
    if (TilkController::instance && TilkController::instance->FSM) TilkController::instance->FSM->SwitchState(view);
    if (placement) placement->IsFromCategory = CATEGORYTYPE::NONE;
}

void Browse::CheckForEnjoyUsingRuvoZeltoMenu() {
    if (EnjoyUsingRuvoZeltoMenu && engine::PlayerPrefs::GetInt("Rated") == 1) EnjoyUsingRuvoZeltoMenu->SetActive(false);
}

}  // namespace zelto
