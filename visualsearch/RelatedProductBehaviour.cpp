/*
 * Fills a reusable tile with a product's texts, badges and thumbnail, and opens that product's
 * view on a click. SetInformation stores the product and starts LoadThumbnail, whose answer
 * reaches SetThumbnail only if the tile still shows the same product. The loader, the reload
 * object and the image are switched together to show the state of the load.
 */
#include "visualsearch/RelatedProductBehaviour.h"

#include "catalogue/ApiDownloadChunk.h"
#include "catalogue/ProductModel.h"
#include "catalogue/WebAPI.h"
#include "ui/Button.h"
#include "ui/RawImage.h"
#include "ui/Text.h"
#include "visualsearch/VisualSearch.h"

namespace zelto {

void RelatedProductBehaviour::SetInformation(const std::shared_ptr<ProductModel>& product) {
    Product = product;
    // A null product leaves the old texts in place, but clicks do nothing and late thumbnail
    // answers are dropped.
    if (!product) return;
    if (_name) _name->SetText(product->ProductName);
    if (_design) _design->SetText(product->ValidDesignText);
    if (_price) _price->SetText(product->DisplayPrice);
    if (_newBadge) _newBadge->SetActive(WebAPI::Instance().IsNewProduct(product->ProductId));
    if (_has3D) _has3D->SetActive(product->Has3DAsset());
    // The tile is filled many times, so the flag limits the click binding to the first product.
    // The handler reads Product when clicked and so follows later changes.
    if (!bound_) {
        auto* button = _button ? _button.get() : GetComponent<ui::Button>();
        if (button) button->onClick.Bind(*this, [this] { OnClick(); });
        bound_ = true;
    }
    LoadThumbnail();
}

// A tile is reused for other products: an answer for an earlier product is dropped.
void RelatedProductBehaviour::LoadThumbnail() {
    if (!Product) return;
    if (_thumbnail) _thumbnail->gameObject().SetActive(false);
    if (_reload) _reload->SetActive(false);
    if (_loader) _loader->SetActive(true);
    if (thumbnail_) thumbnail_->Cancel();
    engine::Ref<RelatedProductBehaviour> self = this;
    // The id is copied for the callback: if A was requested and the tile now shows B, A's answer
    // fails the comparison.
    std::string id = Product->ProductId;
    thumbnail_ = Product->GetThumbnail2D([self, id](std::shared_ptr<engine::Texture2D> texture) {
        if (!self || !self->Product || self->Product->ProductId != id) return;
        self->SetThumbnail(std::move(texture));
    });
}

void RelatedProductBehaviour::SetThumbnail(std::shared_ptr<engine::Texture2D> texture) {
    thumbnail_.reset();
    if (_loader) _loader->SetActive(false);
    // A null texture means the load failed, so the reload object appears and the image stays
    // hidden.
    if (_reload) _reload->SetActive(!texture);
    if (!_thumbnail) return;
    _thumbnail->gameObject().SetActive(texture != nullptr);
    if (texture) _thumbnail->texture = std::move(texture);
}

// Lets LoadThumbnail be bound by its name; the table is built once and shared by all tiles.
std::function<void()> RelatedProductBehaviour::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<RelatedProductBehaviour> table{
        {"LoadThumbnail", &RelatedProductBehaviour::LoadThumbnail}};
    return table.Bind(this, name);
}

void RelatedProductBehaviour::OnClick() {
    if (Product && VisualSearch::Instance)
        VisualSearch::Instance->OpenProductView(Product->ProductId, this, false, false);
}

void RelatedProductBehaviour::OnDestroy() {
    if (thumbnail_) thumbnail_->Cancel();
}

}  // namespace zelto
