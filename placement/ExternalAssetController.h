#pragma once

// The entry for placing catalogue products in the room: a product chosen from a list or re-created from a
// saved room becomes a product container under Models whose bundle loader fetches its model. Least form
// of the placement itself (where a container goes, how it floats); the rest comes with placement.
// Scene singleton; main thread.

#include "browse/ProductItem.h"
#include "engine/Component.h"
#include "engine/Transform.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelto {

class ProductObject;
class ProductObjectContainer;

// The catalogue download's stage.
enum class DOWNLOADSTAGE { NONE = 0, STARTED = 1, FAILED = 2, FINISHED = 3 };

class ExternalAssetController : public engine::Behaviour {
    ENGINE_COMPONENT(ExternalAssetController)

public:
    static inline ExternalAssetController* instance = nullptr;

    // Scene settings: the root under which product containers are made, and the hidden root under which
    // the containers of saved-room products that are not shown are parked.
    engine::Ref<engine::Transform> Models;
    engine::Ref<engine::Transform> _hidden;
    CATEGORYTYPE IsFromCategory = CATEGORYTYPE::NONE;
    DOWNLOADSTAGE IsProductsDownloaded = DOWNLOADSTAGE::NONE;
    bool IsProductDictionaryFilled = false;
    std::vector<std::string> ProductSearchSuggestions;

    void Awake() override;
    void OnDestroy() override;

    // Places the product with that product id or global id as if chosen in a list.
    void ProductSelectedFromMenu(const std::string& productID, CATEGORYTYPE isFromCategory);
    // Re-creates one product of a saved room at its pose; null (and a popup) while the scan is not done.
    std::shared_ptr<ProductObject> ProductSelectedFromRoom(const ProductObject& po, bool active,
                                                           std::function<void()> onFinishedCallback,
                                                           std::function<void()> onErrorCallback);

    // A product chosen before the floor was known waits for the scan.
    bool HasPendingScan() const { return !savedprodID.empty(); }
    void ResetPlaceProduct() { savedprodID.clear(); }
    void AddProducts() { IsProductDictionaryFilled = true; }
    // Starts the category menu's loading of the category list, run by this controller.
    void AddLanguages();

    void OnApplicationPause(bool paused) override;

private:
    ProductObjectContainer& NewContainer();
    // Least form of placing a new container: a hit test at the screen centre (1 m in front of the
    // camera without a hit), the previous active product put down, the new one made active and floating.
    void PlaceContainer(ProductObjectContainer& container);
    static void ShowPopup(const std::string& key);

    std::string savedprodID;
    CATEGORYTYPE savedCategoryType = CATEGORYTYPE::NONE;
};

}  // namespace zelto
