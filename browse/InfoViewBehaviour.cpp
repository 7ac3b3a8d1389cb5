/*
 * Turns the current room's placed records into list rows. CreateProducts empties the list, walks
 * the records once and uses a map keyed by product id to decide between a new row and a higher
 * count on an existing one. A new row receives its product in CreatePanel, which writes the text,
 * asks for the thumbnail and binds the shop link. The picture comes back through UpdateThumbnail,
 * possibly after the row is gone, so the callback holds a Ref and OnDestroy cancels a pending
 * request.
 */
#include "browse/InfoViewBehaviour.h"

#include "ar/Room.h"
#include "ar/RoomController.h"
#include "catalogue/ApiDownloadChunk.h"
#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "catalogue/ProductModel.h"
#include "catalogue/WebAPI.h"
#include "core/TilkController.h"
#include "engine/Instantiate.h"
#include "engine/Scene.h"
#include "placement/ProductObject.h"
#include "ui/Button.h"

#include <charconv>
#include <unordered_map>

namespace zelto {

// Only the length is tested, so any eight characters are split 3-3-2, letters included; the test
// also keeps every substr in range.
std::string IdToArticle(const std::string& id) {
    if (id.size() != 8) return id;
    return id.substr(0, 3) + "." + id.substr(3, 3) + "." + id.substr(6, 2);
}

namespace {

// The shortest text that reads back as the same number: all digits of a price, no exponent for millions.
std::string PriceText(double price) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, price);
    // to_chars writes no terminating null, so the string is built from the written range; 19.99
    // gives "19.99".
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

}  // namespace

std::string InfoViewItemBehaviour::RowText(const ProductModel& product, int count) {
    auto* language = LanguageController::Instance();
    // Without a language controller the translation key itself is shown.
    std::string article = language ? language->GetTranslation("info_product_article") : "info_product_article";
    return "<b>" + product.ProductName + "</b>" + (count >= 2 ? " (x" + std::to_string(count) + ")" : "") + "\n" +
           product.ValidDesignText + "\n" + "<size=24>" + article + " " + product.ProductId + "</size>\n" +
           "<size=47><b>" + PriceText(product.Price) + "</b></size>";
}

void InfoViewItemBehaviour::CreatePanel(std::shared_ptr<ProductModel> product) {
    _product = std::move(product);
    _count = 1;
    UpdateText();
    if (!_product) return;
    // The loader goes on before the request because the answer can arrive inside the call;
    // UpdateThumbnail would then switch it off, and the reverse order would leave it showing.
    if (_thumbnailLoader) _thumbnailLoader->SetActive(true);
    engine::Ref<InfoViewItemBehaviour> self = this;
    auto request = _product->GetThumbnail2D([self](std::shared_ptr<engine::Texture2D> texture) {
        if (self) self->UpdateThumbnail(std::move(texture));
    });
    _request = std::move(request);  // a request that has already answered cancels nothing
    if (auto* link = gameObject().GetComponentInChildren<ui::Button>(true)) {
        std::string url = _product->ShopUrl;
        link->onClick.Bind(gameObject(), [url] {
            if (TilkController::instance) TilkController::instance->OpenShop(url);
        });
    }
}

void InfoViewItemBehaviour::UpdateThumbnail(std::shared_ptr<engine::Texture2D> texture) {
    // Dropped first, so a later OnDestroy does not cancel a request that has answered.
    _request.reset();
    if (_thumbnailLoader) _thumbnailLoader->SetActive(false);
    if (_thumbnailError) _thumbnailError->SetActive(!texture);
    if (!_thumbnailImage) return;
    _thumbnailImage->gameObject().SetActive(texture != nullptr);
    if (texture) _thumbnailImage->texture = std::move(texture);
}

void InfoViewItemBehaviour::OnDestroy() {
    if (_request) _request->Cancel();
    _request.reset();
}

void InfoViewItemBehaviour::AddCount() {
    ++_count;
    UpdateText();
}

void InfoViewItemBehaviour::UpdateText() {
    if (_infoLabel && _product) _infoLabel->SetText(RowText(*_product, _count));
}

void InfoViewBehaviour::DeleteProducts() {
    if (!_parent) return;
    // Walking backwards keeps the remaining indexes valid even if a destroyed child leaves the
    // list at once. The message is a child too and is spared by its name, since CreateProducts
    // switches it on and off.
    for (int i = _parent->childCount() - 1; i >= 0; --i) {
        auto& child = _parent->GetChild(i)->gameObject();
        if (_noProductsMessage && child.name() == _noProductsMessage->name()) continue;
        child.scene().Destroy(child);
    }
}

void InfoViewBehaviour::CreateProducts() {
    DeleteProducts();
    auto* rooms = RoomController::instance;
    bool any = rooms && rooms->RoomHasProducts();
    // Set before the template and parent are checked, so the empty-room message is right even when
    // no rows can be built.
    if (_noProductsMessage) _noProductsMessage->SetActive(!any);
    if (!any || !_rowTemplate || !_parent) return;
    const auto& api = WebAPI::Instance().api;
    std::unordered_map<std::string, InfoViewItemBehaviour*> rows;
    for (const auto& record : rooms->CurrentRoom->productObjects) {
        if (!record) continue;
        // Records A, B, A give two rows: A with "(x2)", then B.
        if (auto it = rows.find(record->_productID); it != rows.end()) {
            it->second->AddCount();
            continue;
        }
        // A record whose product the store no longer holds gets no row.
        auto product = api ? api->GetItem(record->_productID) : nullptr;
        if (!product) continue;
        auto& row = engine::Instantiate(*_rowTemplate, _parent.get());
        row.SetActive(true);
        auto* item = row.GetComponent<InfoViewItemBehaviour>();
        if (!item) item = row.AddComponent<InfoViewItemBehaviour>();
        item->CreatePanel(product);
        rows[record->_productID] = item;
    }
}

}  // namespace zelto
