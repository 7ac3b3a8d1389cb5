#pragma once

// The entry for placing catalogue products in the room. First form: the placement state the other
// subsystems read and write; placing products comes with the product store and the AR session.

#include "browse/ProductItem.h"
#include "engine/Component.h"
#include "engine/Transform.h"

#include <string>
#include <vector>

namespace zelto {

// The catalogue download's stage.
enum class DOWNLOADSTAGE { NONE = 0, STARTED = 1, FAILED = 2, FINISHED = 3 };

class ExternalAssetController : public engine::Behaviour {
    ENGINE_COMPONENT(ExternalAssetController)

public:
    static inline ExternalAssetController* instance = nullptr;

    // The root under which product containers are made (scene setting).
    engine::Ref<engine::Transform> Models;
    CATEGORYTYPE IsFromCategory = CATEGORYTYPE::NONE;
    DOWNLOADSTAGE IsProductsDownloaded = DOWNLOADSTAGE::NONE;
    bool IsProductDictionaryFilled = false;
    std::vector<std::string> ProductSearchSuggestions;

    void Awake() override;
    void OnDestroy() override;

    // A product chosen before the floor was known waits for the scan.
    bool HasPendingScan() const { return !_pendingProductID.empty(); }
    void ResetPlaceProduct() { _pendingProductID.clear(); }
    void AddProducts() { IsProductDictionaryFilled = true; }
    // Starts the category menu's loading of the category list, run by this controller.
    void AddLanguages();

private:
    std::string _pendingProductID;
};

}  // namespace zelto
