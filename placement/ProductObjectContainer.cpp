#include "placement/ProductObjectContainer.h"

#include "ar/OrientPOC.h"
#include "catalogue/ApiV2.h"
#include "catalogue/AssetLoaderController.h"
#include "catalogue/ProductModel.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "engine/Easing.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "platform/ModelBundle.h"

#include <array>

namespace zelto {
namespace {

constexpr double kDropSeconds = 0.4;
constexpr float kShadowHalfSize = 0.3f;
constexpr float kCornerHalfSize = 0.04f;
constexpr float kCornerOffset = 0.25f;

// A square of two triangles spanned by the half axes u and v around the origin.
std::shared_ptr<engine::Mesh> Square(const char* name, glm::vec3 u, glm::vec3 v) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = name;
    mesh->vertices = {-u - v, u - v, u + v, -u + v};
    mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh->subMeshes = {{0, 1, 2, 0, 2, 3}};
    mesh->RecalculateBounds();
    return mesh;
}

engine::MeshRenderer& AddSquare(engine::GameObject& go, const std::shared_ptr<engine::Mesh>& mesh,
                                std::shared_ptr<engine::Material> material) {
    go.AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
    auto* renderer = go.AddComponent<engine::MeshRenderer>();
    renderer->castShadows = false;
    renderer->sharedMaterials = {std::move(material)};
    return *renderer;
}

// The shadow plane lies flat on the floor under the product; "_AlphaMult" is its strength, full once the
// product stands on the floor.
void AddShadowPlane(engine::Scene& scene, ProductObjectContainer& container) {
    static const auto mesh = Square("groundplane", {kShadowHalfSize, 0, 0}, {0, 0, kShadowHalfSize});
    auto& go = scene.CreateGameObject("groundplane", &container.transform());
    auto material = std::make_shared<engine::Material>("Shadow", "groundplane");
    material->SetMainColor({0.1f, 0.1f, 0.1f, 0.5f});
    material->SetFloat("_AlphaMult", 0.5f);
    container.ShadowPlane = &AddSquare(go, mesh, std::move(material));
}

// The circle lies flat on the floor (its own x and y span the floor); the corner marks start hidden.
void AddSelectionCircle(engine::Scene& scene, ProductObjectContainer& container) {
    static const auto mesh = Square("corner", {kCornerHalfSize, 0, 0}, {0, kCornerHalfSize, 0});
    auto& circleObject = scene.CreateGameObject("SelectionCircle", &container.transform());
    circleObject.transform().SetLocalEulerAngles({90, 0, 0});
    auto* circle = circleObject.AddComponent<SelectionCircleBehaviour>();
    const std::array<glm::vec2, 4> quadrants{{{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}};
    for (size_t i = 0; i < quadrants.size(); ++i) {
        auto& corner = scene.CreateGameObject("Corner" + std::to_string(i), &circleObject.transform());
        corner.transform().SetLocalPosition({quadrants[i] * kCornerOffset, 0});
        auto material = std::make_shared<engine::Material>("Unlit/Transparent", "corner");
        material->SetMainColor({1, 1, 1, circle->_initialCornersAlpha[i]});
        AddSquare(corner, mesh, std::move(material));
        corner.SetActive(false);
        circle->_corners[i] = &corner;
    }
    container.Scb = circle;
}

// Tweens the object's local height to 0, keeping x and z; a running tween on it is stopped first.
engine::Tween DropToFloor(engine::GameObject& go) {
    engine::Tweens::Kill(go);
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

}  // namespace

ProductObjectContainer& ProductObjectContainer::Instantiate(engine::Scene& scene, engine::Transform* parent) {
    auto& go = scene.CreateGameObject("POC(Clone)", parent);
    auto* container = go.AddComponent<ProductObjectContainer>();
    auto* loader = go.AddComponent<AssetLoaderController>();
    // By method name, as a template is wired, so that a copy of the container builds its own model.
    loader->_onDownloadFinishedEvent.AddPersistentListener(*container, "LoadObject");
    AddShadowPlane(scene, *container);
    AddSelectionCircle(scene, *container);
    return *container;
}

void ProductObjectContainer::SetProductObject(const std::string& productID, bool loadedFromRoom) {
    auto& api = WebAPI::Instance().api;
    record_ = std::make_shared<zelto::ProductObject>();
    record_->_productID = productID;
    if (auto product = api ? api->GetItem(productID) : nullptr) {
        record_->ProductInformation = product;
        record_->_globalProductID = product->GlobalProductId;
        product_ = product;
    }
    record_->Link(&transform(), this);
    loadedFromRoom_ = loadedFromRoom;
}

void ProductObjectContainer::SetProductObject(const zelto::ProductObject& saved, bool loadedFromRoom) {
    SetProductObject(saved._productID, loadedFromRoom);
    record_->Pos = saved.Pos;
    record_->Rot = saved.Rot;
    record_->Scale = saved.Scale;
    transform().SetLocalPosition(saved.Pos);
    transform().SetLocalRotation(saved.Rot);
    transform().SetLocalScale(saved.Scale);
}

AssetLoaderController* ProductObjectContainer::Loader() const {
    return gameObject().GetComponent<AssetLoaderController>();
}

bool ProductObjectContainer::IsLoading() const {
    auto* loader = Loader();
    return loader && loader->Status() != AssetLoaderStatus::FINISHED;
}

void ProductObjectContainer::LoadObject() {
    auto* loader = Loader();
    if (!loader) return;
    if (!loader->Error().empty()) {
        gameObject().scene().Destroy(gameObject());
        return;
    }
    auto bundle = loader->Bundle();
    if (!bundle) return;
    auto names = bundle->GetAllAssetNames();
    engine::GameObject* model = nullptr;
    if (!names.empty()) model = bundle->InstantiateModel(names.front(), gameObject().scene(), &transform());
    if (model) {
        model->SetName("model");
        Model = model;
    } else {
        Debug::LogWarning()("The product's bundle holds no model: " + bundle->name);
    }
    loader->DestroyAssetBundle();
    if (model) OnModelLoaded.Raise(*this);
}

void ProductObjectContainer::PlaceOnGround() {
    if (Model) {
        engine::Ref<ProductObjectContainer> self = this;
        DropToFloor(*Model).OnComplete([self] {
            if (!self || !self->OnGroundedDelegate) return;
            // A copy: the delegate may replace itself or end this container.
            auto grounded = self->OnGroundedDelegate;
            grounded();
        });
    }
    if (ShadowPlane) {
        DropToFloor(ShadowPlane->gameObject());
        if (auto material = ShadowPlane->sharedMaterial()) {
            engine::Tweens::Kill(*ShadowPlane);
            engine::Tweens::Float([material](float a) { material->SetFloat("_AlphaMult", a); },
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

void ProductObjectContainer::LiftToFloat() {
    if (Scb)
        Scb->gameObject().SetActive(true);
    else
        Debug::LogWarning()("No shadowplane found");
}

void ProductObjectContainer::CorrectOrientPOCShadow(engine::GameObject* go) {
    if (go) DropToFloor(*go);
}

void ProductObjectContainer::Update() {
    if (auto* loader = Loader()) {
        if (animate_ && loader->Status() == AssetLoaderStatus::FINISHED) {
            animate_ = false;
            if (onGround_)
                PlaceOnGround();
            else
                LiftToFloat();
        }
        return;
    }
    if (onGround_) return;
    auto* handle = GetComponent<OrientPOC>();
    if (!handle) return;
    const float y = transform().position().y;
    for (const auto* list : {&handle->Shadows(), &handle->SelectionCircles()}) {
        for (const auto& go : *list) {
            if (!go) continue;
            glm::vec3 p = go->transform().position();
            p.y = y;
            go->transform().SetPosition(p);
        }
    }
}

std::function<void()> ProductObjectContainer::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<ProductObjectContainer> table{{"LoadObject", &ProductObjectContainer::LoadObject}};
    return table.Bind(this, name);
}

}  // namespace zelto
