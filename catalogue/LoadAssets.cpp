/*
 * Reports on a parsed catalogue and prepares the bundle manager, both driven by one event. Start
 * subscribes to ApiV2's second-part event; each firing logs the figures already held in AllData
 * and, while initialized is still false, starts the Initialize coroutine. That coroutine sets the
 * source address first, then initializes BundleManager, and raises initialized only once the
 * operation has finished.
 */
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

// The slash stays, so a bundle name can be appended directly: "shop/android/room" gives
// "shop/android/".
std::string LoadAssets::FolderOf(const std::string& url) {
    auto slash = url.rfind('/');
    return slash == std::string::npos ? std::string() : url.substr(0, slash + 1);
}

void LoadAssets::OnCatalogueParsed() {
    // Without an API or catalogue data only the statistics are skipped; the set-up below still
    // goes ahead.
    auto& api = WebAPI::Instance().api;
    if (api && api->AllData()) {
        // Counted by the rebuild on the load's worker thread; nothing is parsed again here.
        const auto& counts = api->AllData()->assetCounts;
        engine::PlatformLog::Log(PropertyCountLine(counts.mountingTypes, "MOUNTING_TYPE"));
        engine::PlatformLog::Log(PropertyCountLine(counts.boxes, "AABB"));
        Debug::Log()("Products with LatestAsset: " + std::to_string(counts.withAsset));
        Debug::Log()("Products with 3D: " + std::to_string(counts.with3D));
        if (const ProductModel* noBox = counts.firstWithoutBox.get()) {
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
    // A null operation leaves nothing to wait for, so initialized is set at once; otherwise it is
    // polled once a frame.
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
    // Reached when no entry with an asset has the exact Value, or when the matching one has an
    // empty URL. The first entry with an asset then decides, even if its own URL is empty, in
    // which case the manager's source is left as it was.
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
