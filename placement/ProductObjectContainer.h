#pragma once

// The component of one placed product: its placement record, catalogue product and model, its shadow plane
// and selection circle. It sits on the same object as the product's bundle loader and builds the model when
// the loader's finished event comes. Putting it on the ground drops model and shadow to the floor; lifting
// it shows the circle (the float itself comes with placement). Main thread.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "placement/ProductObject.h"
#include "placement/SelectionCircleBehaviour.h"

#include <functional>
#include <memory>
#include <string>

namespace zelto {

class AssetLoaderController;
class ProductModel;

class ProductObjectContainer : public engine::Behaviour {
    ENGINE_COMPONENT(ProductObjectContainer)

public:
    bool SpawnedFromVS = false;
    engine::Ref<engine::GameObject> Model;
    // Template parts: the selection circle and the renderer of the shadow plane; either may be absent.
    engine::Ref<SelectionCircleBehaviour> Scb;
    engine::Ref<engine::MeshRenderer> ShadowPlane;
    glm::vec3 LocationOnPreviousPlane{0.f};
    engine::Ref<engine::Transform> LastParent;
    // Run when a drop to the floor by PlaceOnGround ends.
    std::function<void()> OnGroundedDelegate;
    // Raised when a container has built its model from its bundle.
    static inline engine::Event<void(ProductObjectContainer&)> OnModelLoaded;

    // A container object named "POC(Clone)" under `parent` as the container template is made: its bundle
    // loader, whose finished event is bound to LoadObject, a shadow plane and a selection circle.
    static ProductObjectContainer& Instantiate(engine::Scene& scene, engine::Transform* parent);

    const std::shared_ptr<ProductModel>& Product() const { return product_; }
    void SetProduct(std::shared_ptr<ProductModel> product) { product_ = std::move(product); }
    const std::shared_ptr<zelto::ProductObject>& ProductObject() const { return record_; }
    bool OnGround() const { return onGround_; }
    // The container animates once to the new state when its model is in (a group handle never does).
    void SetOnGround(bool onGround) {
        onGround_ = onGround;
        animate_ = true;
    }
    bool LoadedFromRoom() const { return loadedFromRoom_; }

    // A new record for the catalogue product of that id (looked up in the product store).
    void SetProductObject(const std::string& productID, bool loadedFromRoom);
    // A new record from a saved one: its id and pose (applied to this container), the catalogue product
    // and global id from the product store; the room-design fields and the lock start empty.
    void SetProductObject(const zelto::ProductObject& saved, bool loadedFromRoom);

    AssetLoaderController* Loader() const;
    // Whether the loader on this object is still fetching the product's bundle.
    bool IsLoading() const;
    // Builds the model from the loader's bundle, or removes this container when the loader failed.
    void LoadObject();
    std::function<void()> ResolveMethod(std::string_view name) override;

    // Drops the model and the shadow plane to local height 0 (0.4 s, ease-out bounce), fades the shadow in
    // and hides the selection circle; OnGroundedDelegate runs when the model's drop ends.
    void PlaceOnGround();
    // Shows the selection circle.
    void LiftToFloat();
    // Drops go to local height 0 (0.4 s, ease-out bounce).
    void CorrectOrientPOCShadow(engine::GameObject* go);

    // Runs the pending ground or lift animation once the model is in. A group handle (a container with an
    // OrientPOC and no loader) instead holds its group's shadows and circles at its own height while it
    // floats.
    void Update() override;

private:
    std::shared_ptr<ProductModel> product_;
    std::shared_ptr<zelto::ProductObject> record_ = std::make_shared<zelto::ProductObject>();
    bool onGround_ = false;
    bool animate_ = false;
    bool loadedFromRoom_ = false;
};

}  // namespace zelto
