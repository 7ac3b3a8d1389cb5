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
    if (!product) return;
    if (_name) _name->SetText(product->ProductName);
    if (_design) _design->SetText(product->ValidDesignText);
    if (_price) _price->SetText(product->DisplayPrice);
    if (_newBadge) _newBadge->SetActive(WebAPI::Instance().IsNewProduct(product->ProductId));
    if (_has3D) _has3D->SetActive(product->Has3DAsset());
    if (thumbnail_) thumbnail_->Cancel();
    engine::Ref<RelatedProductBehaviour> self = this;
    std::string id = product->ProductId;
    thumbnail_ = product->GetThumbnail2D([self, id](std::shared_ptr<engine::Texture2D> texture) {
        if (!self || !self->Product || self->Product->ProductId != id) return;
        if (texture && self->_thumbnail) self->_thumbnail->texture = std::move(texture);
    });
    if (!bound_) {
        auto* button = _button ? _button.get() : GetComponent<ui::Button>();
        if (button) button->onClick.Bind(*this, [this] { OnClick(); });
        bound_ = true;
    }
}

void RelatedProductBehaviour::OnClick() {
    if (Product && VisualSearch::Instance)
        VisualSearch::Instance->OpenProductView(Product->ProductId, this, false, false);
}

void RelatedProductBehaviour::OnDestroy() {
    if (thumbnail_) thumbnail_->Cancel();
}

}  // namespace zelto
