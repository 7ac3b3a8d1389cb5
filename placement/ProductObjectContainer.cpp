#include "placement/ProductObjectContainer.h"

#include "ar/OrientPOC.h"
#include "catalogue/ApiV2.h"
#include "catalogue/AssetLoaderController.h"
#include "catalogue/ProductModel.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "engine/Scene.h"
#include "platform/ModelBundle.h"

namespace zelto {

ProductObjectContainer& ProductObjectContainer::Instantiate(engine::Scene& scene, engine::Transform* parent) {
    auto& go = scene.CreateGameObject("POC(Clone)", parent);
    auto* container = go.AddComponent<ProductObjectContainer>();
    auto* loader = go.AddComponent<AssetLoaderController>();
    engine::Ref<ProductObjectContainer> ref = container;
    loader->_onDownloadFinishedEvent.Bind(*container, [ref] {
        if (ref) ref->LoadObject();
    });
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

void ProductObjectContainer::Update() {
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

}  // namespace zelto
