#include "placement/ExternalAssetController.h"

#include "browse/Browse.h"
#include "browse/CategoryMenu.h"
#include "core/Debug.h"

namespace zelto {

void ExternalAssetController::Awake() {
    if (instance && instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    instance = this;
}

void ExternalAssetController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ExternalAssetController::AddLanguages() {
    if (Browse::instance && Browse::instance->CatMenu) StartCoroutine(Browse::instance->CatMenu->LoadCategories());
}

}  // namespace zelto
