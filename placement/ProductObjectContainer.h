#pragma once

// The component of one placed product, on the root of a copy of the placement's container template. It
// holds the product's placement record and catalogue product, stands on the scanned floor, builds the model
// when its bundle loader (on the same object) has finished, grows it in, floats it with its shadow while
// the product is moved and drops it to the floor when it is set down, and follows the floor's height.
// A container without a loader is the orientation group's handle, which holds its group's shadows and
// circles at its own height instead. Main thread.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/Routine.h"
#include "placement/ProductObject.h"
#include "placement/SelectionCircleBehaviour.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelto {

class AssetLoaderController;
class OrientPOC;
class ProductModel;

class ProductObjectContainer : public engine::Behaviour {
    ENGINE_COMPONENT(ProductObjectContainer)

public:
    static constexpr float kFloatHeight = 0.12f;
    static constexpr float kFloatSpeed = 1.5f;
    static constexpr float kFloatRange = 0.05f;

    // Template parts: the bundle loader, the selection circle, the billboard shown while locked.
    engine::Ref<AssetLoaderController> Alc;
    engine::Ref<SelectionCircleBehaviour> Scb;
    engine::Ref<engine::GameObject> _lockedBillboard;
    float _appearDuration = 0.5f;
    // Each new product takes the pose of the active one, which leaves the room.
    bool EnableSwapping = false;

    engine::Ref<engine::GameObject> Model;
    // The renderer of the model's "groundplane".
    engine::Ref<engine::MeshRenderer> ShadowPlane;
    // The parent to return to after grouping; the current parent when none was stored.
    engine::Transform* LastParent() const;
    void SetLastParent(engine::Transform* parent) {
        lastParent_ = parent;
        lastParentStored_ = true;
    }
    // The floor point the product last stood on; the manipulation controller's ground plane before any.
    glm::vec3 LocationOnPreviousPlane() const;
    void SetLocationOnPreviousPlane(glm::vec3 point) {
        locationOnPreviousPlane_ = point;
        locationStored_ = true;
    }
    bool SpawnedFromVS = false;
    float FloatAdd = 0;
    // Run when a drop to the floor ends; a no-op unless a caller sets it.
    std::function<void()> OnGroundedDelegate = [] {};
    // Raised when a container has built its model from its bundle.
    static inline engine::Event<void(ProductObjectContainer&)> OnModelLoaded;
    // Raised when a built model is lifted to float (false) and when its drop to the floor ends (true).
    static inline engine::Event<void(ProductObjectContainer&, bool)> OnFloatStateShown;

    // The scene object "GroundPlane", looked up by the first container that starts.
    static engine::GameObject* GroundPlane() { return groundPlane_.get(); }

    const std::shared_ptr<ProductModel>& Product() const { return product_; }
    void SetProduct(std::shared_ptr<ProductModel> product) { product_ = std::move(product); }
    void SetModel(engine::GameObject* model) { Model = model; }
    const std::shared_ptr<zelto::ProductObject>& ProductObject() const { return record_.ptr; }
    bool OnGround() const { return onGround_; }
    // Also asks the next frame to animate to the new state once (the drop or the lift).
    void SetOnGround(bool onGround) {
        onGround_ = onGround;
        animate_ = true;
    }
    bool LoadedFromRoom() const { return loadedFromRoom_; }
    const std::vector<engine::Ref<ProductObjectContainer>>& ssChairs() const { return ssChairs_; }

    // A new record for that product id; a product the store lacks becomes a placeholder (id "0").
    void SetProductObject(const std::string& productID, bool loadedFromRoom);
    // A new record from a saved one, whose pose is applied to this container; the catalogue product and
    // global id come from the store. Room-design fields and the lock start empty.
    void SetProductObject(const zelto::ProductObject& po, bool loadedFromRoom);
    // A new record at a pose (Euler angles in degrees) with room-design values; the pose comes from it.
    void SetProductObject(const std::string& productID, const glm::vec3& position, const glm::vec3& rotation,
                          const std::string& ruderoverTag, const std::string& ruderoverType, float ruderoverRotation,
                          int id);
    void SetActiveProduct();

    AssetLoaderController* Loader() const { return Alc.get(); }
    bool IsLoading() const;

    // Where a new container goes: the record's pose when it comes from a room (then it is put on the
    // ground at once), else the active one's pose in swap mode, else the floor under the screen centre
    // (1 m ahead when nothing is hit), yaw only; then it becomes the active, floating product.
    void PlaceContainer();
    // Builds the model from the loader's bundle, or removes this container when the loader failed.
    void LoadObject();

    // Drops model and shadow to local height 0 (0.4 s, ease-out bounce), brings the shadow to full
    // strength and hides the selection circle; OnGroundedDelegate runs when the model's drop ends.
    void PlaceOnGround();
    void LiftToFloat();
    void CorrectOrientPOCShadow(engine::GameObject* obj);
    void SetLocked(bool on);
    bool IsLocked() const;
    void AddSSChair(ProductObjectContainer* chair);
    void RemoveAllChairs(bool fromScene);
    void ResetAppear();
    // Moves the container to the floor height in the views that follow the floor.
    void CheckHeightFloorObj(float height);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

private:
    // A copy of the template starts with a record of its own.
    struct OwnRecord {
        std::shared_ptr<zelto::ProductObject> ptr = std::make_shared<zelto::ProductObject>();
        OwnRecord() = default;
        OwnRecord(const OwnRecord&) {}
        OwnRecord& operator=(const OwnRecord&) = delete;
    };

    engine::Routine LoadObjectRoutine();
    void Float();
    void FloatShadow();
    void AdvanceAppear();
    void FindGroundPlane();
    static std::shared_ptr<ProductModel> StoreProduct(const std::string& productID);

    static inline engine::Ref<engine::GameObject> groundPlane_;

    std::shared_ptr<ProductModel> product_;
    OwnRecord record_;
    std::vector<engine::Ref<ProductObjectContainer>> ssChairs_;
    bool onGround_ = false;
    engine::Ref<engine::Transform> lastParent_;
    bool lastParentStored_ = false;
    glm::vec3 locationOnPreviousPlane_{0.f};
    bool locationStored_ = false;
    bool animate_ = false;
    bool loadedFromRoom_ = false;
    float floatOffset_ = 0;
    float deviceScaleFactor_ = 1;
    engine::Ref<OrientPOC> orientPOC_;
    bool orientPOCLooked_ = false;
    float appearProgress_ = 0;
    glm::vec3 appearTarget_{1.f};
    bool appearing_ = false;
    engine::Connection floorConnection_;
    engine::Connection liveViewConnection_;
};

}  // namespace zelto
