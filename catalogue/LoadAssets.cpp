#include "catalogue/LoadAssets.h"

#include "catalogue/AllDataBase.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductModel.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "engine/Log.h"
#include "platform/BundleManager.h"

namespace zelto {
namespace {

std::string PropertyCountLine(size_t count, std::string_view property) {
    return "<color=pink> There are " + std::to_string(count) + " assets loaded that have a property called " +
           std::string(property) + "</color>";
}

}  // namespace

void LoadAssets::Start() {
    // The component lives as long as the app, so the handler is never removed.
    secondPart_ = ApiV2::OnFinishedSecondPart.Subscribe([this] { OnCatalogueParsed(); });
}

std::string LoadAssets::FolderOf(const std::string& url) {
    auto slash = url.rfind('/');
    return slash == std::string::npos ? std::string() : url.substr(0, slash + 1);
}

void LoadAssets::OnCatalogueParsed() {
    auto& api = WebAPI::Instance().api;
    if (api && api->AllData()) {
        const auto& products = api->AllData()->Products;
        size_t mounting = 0, boxes = 0, withAsset = 0, with3D = 0;
        const ProductModel* noBox = nullptr;
        for (const auto& p : products) {
            if (!p || !p->LatestAsset) continue;
            ++withAsset;
            auto mount = p->LatestAsset->GetProperty<std::string>(AssetInfo::AssetProperty::MOUNTING_TYPE);
            if (mount && !mount->empty()) ++mounting;
            boxes += p->LatestAsset->GetProperties<AABB>(AssetInfo::AssetProperty::AABB).size();
            bool hasBoxProperty = false;
            for (const auto& entry : p->LatestAsset->AssetProperties) hasBoxProperty |= entry.Key == "AABB";
            if (!hasBoxProperty && !noBox) noBox = p.get();
        }
        for (const auto& p : products)
            if (p && p->Has3DAsset()) ++with3D;
        engine::PlatformLog::Log(PropertyCountLine(mounting, "MOUNTING_TYPE"));
        engine::PlatformLog::Log(PropertyCountLine(boxes, "AABB"));
        Debug::Log()("Products with LatestAsset: " + std::to_string(withAsset));
        Debug::Log()("Products with 3D: " + std::to_string(with3D));
        if (noBox) {
            Debug::Log()("Product with asset but no AABB: " + noBox->GlobalProductId + ", " + noBox->ProductId + ", " +
                         noBox->ProductName + ", " + noBox->ProductType + ", " + noBox->ProductTypeName + ", " +
                         noBox->ValidDesignText + ", " + noBox->ShopUrl);
        }
    }
    if (!initialized) StartCoroutine(Initialize());
}

engine::Routine LoadAssets::Initialize() {
    InitializeSourceURL();
    auto operation = platform::BundleManager::Initialize();
    if (operation) {
        while (!operation->isDone()) co_await engine::NextFrame();
    }
    initialized = true;
}

void LoadAssets::InitializeSourceURL() {
    auto items = WebAPI::Instance().GetCustomItemsByCatalogueName(assetName).ToList();
    if (items.empty()) return;
    std::string url;
    for (const auto& item : items) {
        if (item.Assetobject && item.Value == "Portal product Android") {
            url = item.Assetobject->URL;
            break;
        }
    }
    if (url.empty()) {
        for (const auto& item : items) {
            if (!item.Assetobject) continue;
            url = item.Assetobject->URL;
            break;
        }
    }
    if (url.empty()) return;
    platform::BundleManager::SetSourceAssetBundleURL(FolderOf(url));
    engine::PlatformLog::Log("SourceURL Initialized");
}

}  // namespace zelto
