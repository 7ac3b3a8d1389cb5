/*
 * Carries one placed product through its life: a record is set, the container is put in the room,
 * the model is built from its bundle, and it then floats or rests on the floor. One of the
 * SetProductObject overloads must run before PlaceContainer, because it creates the record and
 * sets loadedFromRoom_, which picks the placing branch. Update drives the frame work: onGround_
 * decides whether the model hovers, animate_ asks for one drop or lift, and appearing_ runs the
 * grow-in. Floor height changes and the live view reach the container through subscriptions held
 * while it is enabled.
 */
#include "placement/ProductObjectContainer.h"

#include "ar/OrientPOC.h"
#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "ar/Travlox.h"
#include "catalogue/ApiV2.h"
#include "catalogue/AssetLoaderController.h"
#include "catalogue/ProductModel.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/LiveView.h"
#include "core/TilkController.h"
#include "engagement/Tealium.h"
#include "engine/Camera.h"
#include "engine/Easing.h"
#include "engine/LayerMask.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "placement/ExternalAssetController.h"
#include "placement/ObjectManipulationController.h"
#include "placement/UniqueObjectRoot.h"
#include "platform/ModelBundle.h"
#include "visualsearch/VisualSearch.h"

#include <algorithm>
#include <cmath>

namespace zelto {
namespace {

// Shared by the model, the shadow and the shadow's material, so that all three settle together.
constexpr double kDropSeconds = 0.4;
// The float height at which the shadow is weakest.
constexpr float kShadowFadeHeight = 0.17f;
// Keeps the shadow just above floor level so that the two surfaces do not coincide.
constexpr float kShadowLift = 0.0001f;

// Tweens the object's local height to 0, keeping x and z; a running tween on it is stopped first.
engine::Tween DropToFloor(engine::GameObject& go) {
    engine::Tweens::Kill(go);
    // The tween can outlive the object, so the setter tests this reference on each step and does
    // nothing once it is gone.
    engine::Ref<engine::Transform> t = &go.transform();
    return engine::Tweens::Float(
               [t](float y) {
                   if (!t) return;
                   glm::vec3 p = t->localPosition();
                   t->SetLocalPosition({p.x, y, p.z});
               },
               go.transform().localPosition().y, 0.f, kDropSeconds)
        .SetEase(engine::Ease::OutBounce)
        .SetTarget(go);
}

// False without a hub or state machine, so callers treat that case as being in none of the named
// views.
bool IsMainView(std::initializer_list<const char*> names) {
    auto* hub = TilkController::instance;
    if (!hub || !hub->FSM) return false;
    return std::any_of(names.begin(), names.end(), [hub](const char* n) { return hub->FSM->IsCurrentState(n); });
}

// Without a scanner the argument comes back unchanged, so callers pass the height they would
// otherwise keep.
float LowestFloor(float fallback) {
    return ScanningController::instance ? ScanningController::instance->GetLowestY() : fallback;
}

}  // namespace

// Null while there is no api or when it has no such item; each SetProductObject overload deals
// with that itself.
std::shared_ptr<ProductModel> ProductObjectContainer::StoreProduct(const std::string& productID) {
    auto& api = WebAPI::Instance().api;
    return api ? api->GetItem(productID) : nullptr;
}

std::function<void()> ProductObjectContainer::ResolveMethod(std::string_view name) {
    // Built once and shared by all containers; Bind adds the instance. The keys are looked up as
    // text, so renaming a method does not change the name it is called by.
    static const engine::MethodTable<ProductObjectContainer> table{
        {"LoadObject", &ProductObjectContainer::LoadObject},
        {"PlaceOnGround", &ProductObjectContainer::PlaceOnGround},
        {"LiftToFloat", &ProductObjectContainer::LiftToFloat},
        {"ResetAppear", &ProductObjectContainer::ResetAppear}};
    return table.Bind(this, name);
}

// ---- The record ----

void ProductObjectContainer::SetProductObject(const std::string& productID, bool loadedFromRoom) {
    record_.ptr = std::make_shared<zelto::ProductObject>(productID, &transform(), this, "", "", 0.f, 0);
    product_ = StoreProduct(productID);
    if (!product_) {
        // A container never goes without a product: the showroom's built-in product has none in the store.
        product_ = std::make_shared<ProductModel>();
        product_->ProductId = "0";
    }
    record_.ptr->ProductInformation = product_;
    record_.ptr->_globalProductID = product_->GlobalProductId;
    // Picks the branch in PlaceContainer: true applies the record's pose, false swaps with the
    // active product or looks for a floor point.
    loadedFromRoom_ = loadedFromRoom;
}

void ProductObjectContainer::SetProductObject(const zelto::ProductObject& po, bool loadedFromRoom) {
    // This record constructor also moves the transform to the saved pose at once, before
    // PlaceContainer runs.
    record_.ptr = std::make_shared<zelto::ProductObject>(po, &transform(), this);
    product_ = StoreProduct(po._productID);
    if (!product_) {
        Debug::LogWarning()("The saved product " + po._productID + " is not in the catalogue.");
        product_ = std::make_shared<ProductModel>();
        product_->ProductId = "0";
    }
    record_.ptr->ProductInformation = product_;
    record_.ptr->_globalProductID = product_->GlobalProductId;
    loadedFromRoom_ = loadedFromRoom;
}

// Writes the pose to the record alone; the transform follows in PlaceContainer, which applies it
// because loadedFromRoom_ is set to true here.
void ProductObjectContainer::SetProductObject(const std::string& productID, const glm::vec3& position,
                                              const glm::vec3& rotation, const std::string& ruderoverTag,
                                              const std::string& ruderoverType, float ruderoverRotation, int id) {
    auto record = std::make_shared<zelto::ProductObject>(productID, &transform(), this, ruderoverTag, ruderoverType,
                                                         ruderoverRotation, id);
    record->_ruderoverPosOffset = record->Pos = position;
    record->Rot = engine::EulerToQuat(rotation);
    record->Scale = glm::vec3(1.f) * deviceScaleFactor_;
    record_.ptr = std::move(record);
    // A product already held is kept when the store has none under this id. No placeholder is made
    // here, so ProductInformation can stay null.
    if (auto product = StoreProduct(productID)) product_ = std::move(product);
    if (product_) {
        record_.ptr->ProductInformation = product_;
        record_.ptr->_globalProductID = product_->GlobalProductId;
    }
    loadedFromRoom_ = true;
}

void ProductObjectContainer::SetActiveProduct() {
    if (auto* hub = TilkController::instance) hub->SetActiveProduct(product_);
}

bool ProductObjectContainer::IsLoading() const {
    return Alc && Alc->Status() == AssetLoaderStatus::DOWNLOADING;
}

// ---- Placing ----

void ProductObjectContainer::PlaceContainer() {
    SpawnedFromVS = VisualSearch::Instance && VisualSearch::Instance->GotHereFromVS;
    Tealium::TrackEvent("CSSample:PlaceContainer");
    auto* hub = TilkController::instance;
    auto& t = transform();
    if (loadedFromRoom_) {
        t.SetLocalPosition(record_.ptr->Pos);
        t.SetLocalRotation(record_.ptr->Rot);
        t.SetLocalScale(record_.ptr->Scale);
        if (hub) hub->ToggleOnGround(true, true, true, true);
        return;
    }
    // The controller on the parent takes precedence; the global one is the fallback, and both may
    // be missing.
    auto* manipulation = t.parent() ? t.parent()->gameObject().GetComponent<ObjectManipulationController>() : nullptr;
    if (!manipulation) manipulation = ObjectManipulationController::instance;
    auto* active = hub ? hub->ActiveProductObjectContainer() : nullptr;
    // The new product takes the old one's place. The old pose is read first, because the deletion
    // that follows may take its container away.
    if (active && active != this && active->EnableSwapping) {
        t.SetLocalPosition(active->transform().localPosition());
        t.SetLocalScale(active->transform().localScale());
        t.SetLocalRotation(active->transform().localRotation());
        if (RoomController::instance) RoomController::instance->DeleteProductFromCurrentRoom();
        // Passed on so that this product can be replaced in its turn.
        EnableSwapping = true;
    } else {
        engine::Transform* hit = manipulation ? manipulation->FindPointOnARKITPlane(0, -1, -1) : nullptr;
        glm::vec3 point{0.f};
        if (hit) {
            point = hit->position();
        } else {
            Debug::Log()("PLANEPOINT == NULL");
            engine::Camera* camera = hub ? hub->ARCamera() : nullptr;
            if (!camera && Travlox::Instance) camera = Travlox::Instance->Camera;
            if (camera) {
                auto& cam = camera->transform();
                // With no plane hit the product goes one unit in front of the camera and then to
                // floor height: a camera at (0, 1.5, 0) facing (0, 0, 1) gives (0, 1.5, 1), and a
                // lowest floor of -0.2 makes it (0, -0.2, 1).
                point = cam.position() + glm::normalize(cam.forward());
            }
            point.y = LowestFloor(point.y);
        }
        t.SetPosition(point);
        SetLocationOnPreviousPlane(point);
        // Only the turn about the vertical axis is kept, so the product stands upright: (10, 45,
        // 5) becomes (0, 45, 0).
        t.SetLocalEulerAngles({0, t.localEulerAngles().y, 0});
    }
    if (manipulation) {
        manipulation->ToggleManupulation(&t);
        manipulation->ToggleManupulation(nullptr);
    } else if (hub) {
        // A scene without manipulation (tools, tests of placement alone): the same hand-over.
        if (active && active != this) hub->ToggleOnGround(true);
        hub->SetActiveProductObjectContainer(this);
        if (hub->FSM) hub->FSM->SwitchState("FloatView");
    }
    // Marks the container as floating: Update may now hover the model, and the live-view
    // subscription will drop it.
    onGround_ = false;
}

// ---- The model ----

void ProductObjectContainer::LoadObject() {
    Tealium::TrackView("PlaceObject");
    StartCoroutine(LoadObjectRoutine());
}

engine::Routine ProductObjectContainer::LoadObjectRoutine() {
    // The routine ends with this container: a container destroyed while its asset loads builds nothing.
    if (!Alc) co_return;
    // A failed load removes the whole container, not just the missing model.
    if (!Alc->Error().empty()) {
        gameObject().scene().Destroy(gameObject());
        co_return;
    }
    auto bundle = Alc->Bundle();
    auto names = bundle ? bundle->GetAllAssetNames() : std::vector<std::string>{};
    if (names.empty()) {
        Debug::LogWarning()("The product's bundle holds no model.");
        co_return;
    }
    // The asset arrives on the next frame, as an asynchronous asset request does.
    co_await engine::NextFrame();
    // The first asset name in the bundle is taken as the model; further names are ignored.
    engine::GameObject* model = bundle->InstantiateModel(names.front(), gameObject().scene(), &transform());
    if (!model) {
        Debug::LogWarning()("The product's bundle holds no model: " + names.front());
        co_return;
    }
    model->SetName("model");
    model->transform().SetLocalPosition({0, 0, 0});
    model->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    Model = model;

    // Asked once before the loop, which adds colliders itself; asking inside it would make the
    // first added box stop the remaining children from getting theirs.
    const bool hadColliders = !model->GetComponentsInChildren<engine::BoxCollider>(true).empty();
    const int layer = engine::LayerMask::NameToLayer("3D");
    for (engine::Transform* child : model->transform().children()) {
        auto& go = child->gameObject();
        if (layer >= 0) go.layer = layer;
        auto* renderer = go.GetComponent<engine::MeshRenderer>();
        auto material = renderer ? renderer->sharedMaterial() : nullptr;
        // Children without a renderer and those with a groundplane material get the layer but
        // neither collider nor UniqueObjectRoot.
        if (!renderer || (material && material->name.find("groundplane") != std::string::npos)) continue;
        if (!hadColliders) {
            auto* collider = go.AddComponent<engine::BoxCollider>();
            if (auto* filter = go.GetComponent<engine::MeshFilter>(); filter && filter->sharedMesh) {
                // Fits the box to the mesh; a child without a mesh keeps the collider's default
                // extents.
                collider->center = filter->sharedMesh->bounds().center;
                collider->size = filter->sharedMesh->bounds().size();
            }
        }
        go.AddComponent<UniqueObjectRoot>()->CacheRelevantChildren = true;
    }
    if (auto* placement = ExternalAssetController::instance) {
        placement->ApplyEnvironmentMap({model});
        placement->PlaceWorldButtons(*model);
    }
    // Released only now, after the model has been built from it.
    Alc->DestroyAssetBundle();
    for (engine::Transform* child : model->transform().children())
        if (child->gameObject().name() == "groundplane")
            ShadowPlane = child->gameObject().GetComponent<engine::MeshRenderer>();

    // Must be read before the next line sets the scale to zero, or the model would grow towards
    // nothing.
    appearTarget_ = transform().localScale();
    transform().SetLocalScale(glm::vec3(0.f));
    appearProgress_ = 0;
    appearing_ = true;
    // Handlers run while the container's scale is still zero; growth starts with AdvanceAppear in
    // Update.
    OnModelLoaded.Raise(*this);
    if (!onGround_) OnFloatStateShown.Raise(*this, false);
}

// Replays the grow-in towards the scale stored by LoadObjectRoutine and puts the container back at
// local height 0.
void ProductObjectContainer::ResetAppear() {
    appearProgress_ = 0;
    transform().SetLocalScale(glm::vec3(0.f));
    glm::vec3 p = transform().localPosition();
    transform().SetLocalPosition({p.x, 0, p.z});
    appearing_ = true;
}

void ProductObjectContainer::AdvanceAppear() {
    if (appearProgress_ >= _appearDuration) {
        transform().SetLocalScale(appearTarget_);
        appearing_ = false;
        return;
    }
    float k = _appearDuration > 0 ? appearProgress_ / _appearDuration : 1.f;
    // Mixes from the current scale, not from zero, so growth does not follow a straight line. With
    // a duration of 1, steps of 0.25 and a target of 1, the scale runs 0, 0.25, 0.625, 0.906, and
    // then the test above sets exactly 1.
    transform().SetLocalScale(glm::mix(transform().localScale(), appearTarget_, k));
    appearProgress_ += static_cast<float>(engine::Time::deltaTime());
}

// ---- Floating and the floor ----

void ProductObjectContainer::Float() {
    // The height swings between kFloatHeight minus and plus kFloatRange; floatOffset_ shifts the
    // phase. FloatAdd is updated even without a model, and FloatShadow relies on it, so this runs
    // first.
    FloatAdd =
        kFloatHeight + kFloatRange * std::sin(kFloatSpeed * static_cast<float>(engine::Time::time()) + floatOffset_);
    if (Model) Model->transform().SetLocalPosition({0, FloatAdd, 0});
}

void ProductObjectContainer::FloatShadow() {
    auto& shadow = ShadowPlane->transform();
    glm::vec3 p = shadow.localPosition();
    // The shadow hangs below the model and would rise with it, so the hover height is subtracted
    // again: at 0.1 its local height is -0.0999, which leaves it 0.0001 above the container's
    // level. Callers must make sure ShadowPlane is set.
    shadow.SetLocalPosition({p.x, kShadowLift - FloatAdd, p.z});
    if (auto material = ShadowPlane->sharedMaterial()) {
        // The shadow weakens with height and stops changing from 0.17 up. At 0.085 k is 0.5, which
        // gives a multiplier of 0.75 and a threshold of 0.65.
        float k = std::clamp(FloatAdd / kShadowFadeHeight, 0.f, 1.f);
        material->SetFloat("_AlphaMult", glm::mix(1.f, 0.5f, k));
        material->SetFloat("_AlphaThreshold", glm::mix(0.8f, 0.5f, k));
    }
}

void ProductObjectContainer::Update() {
    if (!Alc) {
        // The lookup happens once, and a missing component is remembered too, so it is not
        // repeated each frame.
        if (!orientPOCLooked_) {
            orientPOC_ = GetComponent<OrientPOC>();
            orientPOCLooked_ = true;
        }
        if (orientPOC_) {
            if (onGround_) return;
            // Circles and shadows keep their own x and z and take the container's world height.
            const float y = transform().position().y;
            for (const auto* list : {&orientPOC_->SelectionCircles(), &orientPOC_->Shadows()}) {
                for (const auto& go : *list) {
                    if (!go) continue;
                    glm::vec3 p = go->transform().position();
                    go->transform().SetPosition({p.x, y, p.z});
                }
            }
            Float();
        }
    } else if (Alc->Status() == AssetLoaderStatus::FINISHED) {
        // A one-shot request, lowered before acting. It is looked at only in the FINISHED state,
        // so one raised during a download waits for the model.
        if (animate_) {
            animate_ = false;
            if (onGround_)
                PlaceOnGround();
            else
                LiftToFloat();
        }
        if (!onGround_ && ShadowPlane && Model) {
            Float();
            FloatShadow();
        }
    }
    if (appearing_) AdvanceAppear();
}

// Starts the drop but leaves onGround_ to the caller. The grounded delegate runs when the model's
// tween completes, so without a model it is not called.
void ProductObjectContainer::PlaceOnGround() {
    if (Model) {
        engine::Ref<ProductObjectContainer> self = this;
        DropToFloor(*Model).OnComplete([self] {
            if (!self) return;
            if (self->Alc) OnFloatStateShown.Raise(*self, true);
            // Tested a second time because a handler of the event just raised may have destroyed
            // the container.
            if (!self || !self->OnGroundedDelegate) return;
            // A copy: the delegate may replace itself or end this container.
            auto grounded = self->OnGroundedDelegate;
            grounded();
        });
    }
    if (ShadowPlane) {
        DropToFloor(ShadowPlane->gameObject());
        if (auto material = ShadowPlane->sharedMaterial()) {
            // This tween is keyed to the renderer and the drop to the game object, so stopping one
            // leaves the other running.
            engine::Tweens::Kill(*ShadowPlane);
            // One value drives both properties, starting at the current multiplier: from 0.75 both
            // run to 1, undoing the fade set by FloatShadow.
            engine::Tweens::Float(
                [material](float a) {
                    material->SetFloat("_AlphaMult", a);
                    material->SetFloat("_AlphaThreshold", a);
                },
                material->GetFloat("_AlphaMult"), 1.f, kDropSeconds)
                .SetEase(engine::Ease::OutBounce)
                .SetTarget(*ShadowPlane);
        }
    }
    if (Scb)
        Scb->gameObject().SetActive(false);
    else
        Debug::LogWarning()("No shadowplane found");
}

// Moves nothing itself: it announces the floating state and shows the selection object, while
// Float in Update sets the height.
void ProductObjectContainer::LiftToFloat() {
    if (Model && Alc) OnFloatStateShown.Raise(*this, false);
    if (Scb)
        Scb->gameObject().SetActive(true);
    else
        Debug::LogWarning()("No shadowplane found");
}

void ProductObjectContainer::CorrectOrientPOCShadow(engine::GameObject* obj) {
    if (obj) DropToFloor(*obj);
}

void ProductObjectContainer::CheckHeightFloorObj(float height) {
    // In the waiting view the container follows the floor in either state; in the other two views
    // only while it stands on the ground.
    bool follows = IsMainView({"SSWaitingView"}) || (onGround_ && IsMainView({"LiveView", "RuderovERMainView"}));
    if (!follows || !record_.ptr || !record_.ptr->Container()) return;
    glm::vec3 p = transform().position();
    p.y = height;
    transform().SetPosition(p);
    SetLocationOnPreviousPlane(p);
}

engine::Transform* ProductObjectContainer::LastParent() const {
    // The flag tells a stored null parent from one that was never stored; only the latter falls
    // back to the present parent.
    return lastParentStored_ ? lastParent_.get() : transform().parent();
}

glm::vec3 ProductObjectContainer::LocationOnPreviousPlane() const {
    if (locationStored_) return locationOnPreviousPlane_;
    auto* manipulation = ObjectManipulationController::instance;
    if (manipulation && manipulation->GroundPlane) return manipulation->GroundPlane->transform().position();
    return locationOnPreviousPlane_;
}

void ProductObjectContainer::FindGroundPlane() {
    if (groundPlane_) return;
    groundPlane_ = gameObject().scene().Find("GroundPlane");
    if (!groundPlane_) Debug::LogError()("GroundPlane not found!");
}

void ProductObjectContainer::Start() {
    FindGroundPlane();
    // Aligns the container once at the start, since the subscription reports only later changes.
    // Without a scanner its own height is passed and nothing moves.
    CheckHeightFloorObj(LowestFloor(transform().position().y));
}

void ProductObjectContainer::OnEnable() {
    engine::Ref<ProductObjectContainer> self = this;
    // The connections are members so that OnDisable can end them; a disabled container reacts to
    // neither floor changes nor the live view.
    floorConnection_ = ScanningController::OnUpdateAnchor.Subscribe([self](float height) {
        if (self) self->CheckHeightFloorObj(height);
    });
    liveViewConnection_ = LiveView::onFireLiveVew.Subscribe([self] {
        if (!self || self->onGround_) return;
        Debug::Log()("== Place this on ground after liveview");
        self->PlaceOnGround();
        // Stops Update from writing the hover height over the running drop, and makes a repeated
        // event return early.
        self->onGround_ = true;
    });
}

void ProductObjectContainer::OnDisable() {
    floorConnection_.reset();
    liveViewConnection_.reset();
}

// ---- Lock and smart-suggestion chairs ----

void ProductObjectContainer::SetLocked(bool on) {
    // The lock goes to both places: IsLocked reads the billboard when there is one, and the record
    // carries the lock otherwise.
    if (_lockedBillboard) _lockedBillboard->SetActive(on);
    if (record_.ptr) record_.ptr->_locked = on;
}

bool ProductObjectContainer::IsLocked() const {
    // A container made without the billboard still keeps its lock on the record.
    if (_lockedBillboard) return _lockedBillboard->activeSelf();
    return record_.ptr && record_.ptr->_locked;
}

void ProductObjectContainer::AddSSChair(ProductObjectContainer* chair) {
    ssChairs_.emplace_back(chair);
}

// The list is emptied in either case; fromScene also deletes the chairs from the room, skipping
// those already gone.
void ProductObjectContainer::RemoveAllChairs(bool fromScene) {
    if (fromScene && RoomController::instance)
        for (auto& chair : ssChairs_)
            if (chair) RoomController::instance->DeleteProductFromCurrentRoom(chair.get());
    ssChairs_.clear();
}

}  // namespace zelto
