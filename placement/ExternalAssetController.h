#pragma once

// The one entry through which a catalogue product becomes a placed product: a product chosen in a list,
// by a deep link or from visual search, one placed at a pose by room design or a second phone, and one
// re-created from a saved room each get a copy of the container template under Models, a placement
// record, a place on the floor and their bundle download. While the floor scan has not finished a chosen
// product is remembered and placed when the scan is accepted. It also answers a few catalogue questions
// for the lists (random products, counts per category, ids by global id), keeps start-up flags for other
// subsystems and probes reachability. Scene singleton (the first one wins); main thread.

#include "browse/ProductItem.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {
class Texture2D;
}

namespace ui {
class Text;
}

namespace zelto {

class AssetLoaderController;
class ObjectAnimationController;
class PopupBehaviour;
class ProductModel;
class ProductObject;
class ProductObjectContainer;

// The catalogue download's stage.
enum class DOWNLOADSTAGE { NONE = 0, STARTED = 1, FAILED = 2, FINISHED = 3 };

class ExternalAssetController : public engine::Behaviour {
    ENGINE_COMPONENT(ExternalAssetController)

public:
    static inline ExternalAssetController* instance = nullptr;
    static constexpr int kTargetFrameRate = 60;
    // The random picks of the browse screen's rows (main thread); a run may seed it to repeat itself.
    std::mt19937 random{std::random_device{}()};

    // Scene settings: the root of every container (it carries the manipulation controller), the
    // container template (an inactive object), the root where hidden saved-room products are parked.
    engine::Ref<engine::Transform> Models;
    engine::Ref<engine::GameObject> Poc;
    engine::Ref<engine::Transform> _hidden;
    // Replaces every product's bundle by the built-in test bundle.
    bool _useLocalBundle = false;
    std::string _localBundleFile = "testarticle";
    // For the single-loader download only.
    engine::Ref<AssetLoaderController> _alc;
    std::string url;
    engine::Ref<PopupBehaviour> _internetWarningPopup;
    engine::Ref<ui::Text> _debugText;
    // The billboard button put on the triggers of animated parts (an inactive object, or none).
    engine::Ref<engine::GameObject> _worldButtonTemplate;
    // For re-posing in the marker and gyro modes only.
    engine::Ref<engine::Transform> _markerRoot;
    engine::Ref<engine::Transform> _markerlessRoot;

    CATEGORYTYPE IsFromCategory = CATEGORYTYPE::NONE;
    DOWNLOADSTAGE IsProductsDownloaded = DOWNLOADSTAGE::NONE;
    bool IsProductDictionaryFilled = false;
    std::vector<std::string> ProductSearchSuggestions;

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    // Places the product with that product id, global id or key id as if chosen in a list.
    void ProductSelectedFromMenu(const std::string& productID, CATEGORYTYPE isFromCategory);
    // Places a product of the store at a pose local to Models, standing on the floor at once; its record
    // joins the room when its model has arrived. The container's object, or null for an id the store lacks.
    engine::GameObject* PlaceProductAt(const std::string& productID, CATEGORYTYPE isFromCategory,
                                       const glm::vec3& position, const glm::quat& rot, const std::string& ruderoverTag,
                                       const std::string& ruderoverType, float ruderoverRotation, int id,
                                       const std::optional<std::string>& multiZeltoUniqueId);
    // Re-creates one product of a saved room at its pose; null (and a popup) while the scan is not done,
    // and null for a product the store lacks.
    std::shared_ptr<ProductObject> ProductSelectedFromRoom(const ProductObject& po, bool active,
                                                           std::function<void()> onFinishedCallback,
                                                           std::function<void()> onErrorCallback);
    // Remembers a product for after the scan.
    void CustomProductSelected(const std::string& productID) { savedprodID = productID; }
    bool HasPendingScan() const { return !savedprodID.empty(); }
    void ResetPlaceProduct() { savedprodID.clear(); }
    const std::string& SavedProductID() const { return savedprodID; }

    void RemoveObjects();
    void ReposeObject();
    void LoadBundle(const std::string& productID);
    void InstantiateButtonAtTrigger(const engine::GameObject& buttonTemplate, ObjectAnimationController* controller,
                                    engine::GameObject* trigger);
    bool CheckInternetConnection();

    std::vector<std::string> GetRandomProducts(int max);
    std::vector<std::shared_ptr<ProductModel>> GetRandomProductsModel(int max);
    std::vector<std::string> GetRandomProducts(int max, int catId);
    int QtdProductsFromCategory(int catId, bool getFromFrontPage);
    std::optional<std::string> FindID(const std::string& globalProductId) const;

    void AddProducts() { IsProductDictionaryFilled = true; }
    // Starts the category menu's loading of the category list.
    void AddLanguages();
    // Prepares the models' materials for the room's light, with the environment's map and shader switching.
    void ApplyEnvironmentMap(const std::vector<engine::GameObject*>& models);
    static void ApplyEnvironmentMap(const std::shared_ptr<engine::Texture2D>& rsrm, bool overrideShader,
                                    const std::vector<engine::GameObject*>& objs);
    // Puts a copy of the world-button template on the current trigger of every animated part of the model.
    void PlaceWorldButtons(engine::GameObject& model);

private:
    // A copy of the container template under Models, active; null without a template.
    ProductObjectContainer* NewContainer();
    void ArmLoader(ProductObjectContainer& container, const ProductModel& product, bool appendToRoom,
                   std::function<void()> onFinished = nullptr, std::function<void()> onError = nullptr);
    void WaitForScan(const std::string& productID, CATEGORYTYPE isFromCategory);
    void ResumeAfterScan();
    std::vector<std::shared_ptr<ProductModel>> DrawRandomProducts(int max);
    static void ShowPopup(const std::string& key);

    std::string savedprodID;
    CATEGORYTYPE savedCategoryType = CATEGORYTYPE::NONE;
    std::map<int, int> countCache_;
};

}  // namespace zelto
