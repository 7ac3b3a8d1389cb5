/*
 * Fills a scroll row with product tiles borrowed from the browse screen's product menu. The
 * id-based AddProductItem overloads look the product up and hand it to the last one, which takes a
 * tile from the menu's pool and binds it. Without a menu or a free tile nothing is added. A tap
 * can run SwapActiveProduct, which replaces the product active in the room with the chosen one at
 * the same place.
 */
#include "browse/HorizontalVerticalScroll.h"

#include "ar/RoomController.h"
#include "browse/Browse.h"
#include "browse/ProductItem.h"
#include "browse/ProductMenu.h"
#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "placement/ExternalAssetController.h"
#include "placement/ProductObjectContainer.h"
#include "roomdesign/RuderovER.h"

namespace zelto {
namespace {

ProductMenu* SharedMenu() {
    return Browse::instance ? Browse::instance->ProductMenu.get() : nullptr;
}

}  // namespace

void HorizontalVerticalScroll::AddProductItem(const std::string& globalProductId, std::function<void()> onClick) {
    auto& api = WebAPI::Instance().api;
    auto product = api ? api->GetProductByGlobalProductId(globalProductId) : nullptr;
    if (!product) {
        Debug::Log()("Product not found by global id: " + globalProductId);
        return;
    }
    // Only this overload has a default tap. The id is captured by value, so the callback depends
    // on neither the row nor the product staying alive.
    if (!onClick) {
        std::string id = product->ProductId;
        onClick = [id] { SwapActiveProduct(id); };
    }
    AddProductItem(product, std::move(onClick));
}

void HorizontalVerticalScroll::AddProductItem(int productId, std::function<void()> onClick) {
    auto& api = WebAPI::Instance().api;
    const std::string id = std::to_string(productId);
    // An unknown id is passed over silently; a known id with a null product is logged below.
    if (!api || !api->ProductDictionary().Contains(id)) return;
    auto product = api->ProductDictionary().Find(id);
    if (!product) {
        Debug::Log()("Product not found: " + id);
        return;
    }
    AddProductItem(product, std::move(onClick));
}

void HorizontalVerticalScroll::AddProductItem(const std::shared_ptr<ProductModel>& p, std::function<void()> onClick) {
    if (!p || (OnlyARProducts && !p->Has3DAsset())) return;
    auto* menu = SharedMenu();
    auto* pool = menu ? menu->Pool() : nullptr;
    ProductItem* tile = pool ? pool->GetNextObject() : nullptr;
    if (!tile) return;
    // Parented before VSCreate, because the sibling index passed there must be the one in this
    // row.
    tile->transform().SetParent(parent.get(), false);
    tile->filter = 0;
    tile->canCheckScroll = false;
    tile->gameObject().SetName(p->ProductName);
    tile->VSCreate(menu, p, CATEGORYTYPE::NONE, kImageOffset, kImageSize, tile->transform().GetSiblingIndex());
    tile->LoadThumbnail(0.001f);
    // Assigned even when empty, so a pooled tile cannot keep the callback of an earlier use.
    tile->OnMenuClick = std::move(onClick);
}

// Works on the menu's shared pool rather than on this row's own children.
void HorizontalVerticalScroll::ClearAll() {
    if (auto* menu = SharedMenu(); menu && menu->poolProducts) menu->poolProducts->NewList(menu->parentPool.get(), -1);
}

// Position, rotation and parent are read before the delete, as the active container may not
// outlive it. Without an active product nothing is deleted or placed.
void HorizontalVerticalScroll::SwapActiveProduct(const std::string& productId) {
    auto* hub = TilkController::instance;
    ProductObjectContainer* active = hub ? hub->ActiveProductObjectContainer() : nullptr;
    if (!active) return;
    const glm::vec3 position = active->transform().localPosition();
    const glm::quat rotation = active->transform().localRotation();
    engine::Ref<engine::Transform> lastParent = active->LastParent();
    if (RoomController::instance) RoomController::instance->DeleteProductFromCurrentRoom();
    auto* placement = ExternalAssetController::instance;
    engine::GameObject* placed = placement ? placement->PlaceProductAt(productId, CATEGORYTYPE::NONE, position,
                                                                       rotation, "", "", 0, 0, std::nullopt)
                                           : nullptr;
    if (placed && lastParent) {
        // The new product joins the old one's parent without keeping its world placement; the
        // local values are then set again, since they were measured under that parent.
        placed->transform().SetParent(lastParent.get(), false);
        placed->transform().SetLocalPosition(position);
        placed->transform().SetLocalRotation(rotation);
    }
    // The room-design flow keeps its own view while its furnished layout shows.
    if (RuderovER::instance && RuderovER::instance->StepNumber == 5) return;
    if (hub->FSM) hub->FSM->SwitchState("LiveView");
}

}  // namespace zelto
