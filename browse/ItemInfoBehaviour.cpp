/*
 * Shows the active placed product's details and opens its shop page. Both FillInInformation and
 * OpenShop ask the hub for the active container at each call, so the link follows the product
 * active at the press, not the one last written to the tray. Awake registers the scene's single
 * instance and OnDestroy releases it.
 */
#include "browse/ItemInfoBehaviour.h"

#include "catalogue/ApiV2.h"
#include "catalogue/ProductModel.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "core/TilkController.h"
#include "engagement/TealiumInitializer.h"
#include "placement/ProductObjectContainer.h"
#include "platform/SystemBrowser.h"
#include "visualsearch/VisualSearchAPI.h"

namespace zelto {

void ItemInfoBehaviour::Awake() {
    if (instance && instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    instance = this;
}

void ItemInfoBehaviour::OnDestroy() {
    // A duplicate refused by Awake must not clear the registered instance when it is destroyed.
    if (instance == this) instance = nullptr;
}

void ItemInfoBehaviour::FillInInformation(const std::string& id) {
    auto* hub = TilkController::instance;
    auto* container = hub ? hub->ActiveProductObjectContainer() : nullptr;
    // The id serves only for the "-1" test; the texts come from the active container's product.
    if (!container || !container->Product() || id == "-1") return;
    const ProductModel& product = *container->Product();
    const auto& api = WebAPI::Instance().api;
    bool link = api && !api->GetShopUrl(product.ProductId).empty() && !product.ProductName.empty();
    if (_prodName) _prodName->SetText(product.ProductName + (link ? " <sprite=0>" : ""));
    if (_prodFact) _prodFact->SetText(product.ProductTypeName);
    if (_prodPrice) _prodPrice->SetText(product.DisplayPrice);
}

void ItemInfoBehaviour::OpenShop() {
    auto* hub = TilkController::instance;
    auto* container = hub ? hub->ActiveProductObjectContainer() : nullptr;
    // A non-null container implies a non-null hub, so the hub can be used after the first test.
    if (!container || hub->HiddenPrice() || !container->Product()) return;
    const ProductModel& product = *container->Product();
    if (product.ProductId.find("CUSTOM_") != std::string::npos) return;
    const auto& api = WebAPI::Instance().api;
    std::string url = api ? api->GetShopUrl(product.ProductId) : std::string();
    // The tracked form of the address is opened, while the event below reports the plain one.
    std::string tracked = TealiumInitializer::GetUrlInfo(url, product.GlobalProductId);
    if (url.empty() || tracked.empty()) return;
    // Catalogue data names the address: only web addresses are opened.
    if (!platform::SystemBrowser::IsWebAddress(tracked)) {
        Debug::LogWarning()("OpenShop: no web address to open for " + product.ProductId);
        return;
    }
    platform::SystemBrowser::Instance().OpenURL(tracked);
    if (TealiumInitializer::Instance)
        TealiumInitializer::Instance->TrackEvent({"camera_view"}, "camera_view", "tap", "link_clicked",
                                                 {{"exit_link", url}}, product.GlobalProductId, false);
    // No null test is needed for api here: without it the url is empty and the method has already
    // returned.
    if (container->SpawnedFromVS)
        api->VSApi().VisualSearchTracking(product.query_id, product.id, "P", product.PositionInVisualSearch);
}

}  // namespace zelto
