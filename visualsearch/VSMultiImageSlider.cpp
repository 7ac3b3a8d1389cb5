/*
 * Fills an image slider for a product: it clears the old pictures and dots, then copies the
 * picture and dot templates for each image URL and starts a download per picture. Each picture
 * holds its own loader and a ticket number, so that a late answer to an earlier request is
 * dropped. The scroll container is initialised last, once its item list is full.
 */
#include "visualsearch/VSMultiImageSlider.h"

#include "catalogue/ApiDownloadChunk.h"
#include "catalogue/ProductModel.h"
#include "core/ScrollRectSnap.h"
#include "engine/Instantiate.h"
#include "engine/Scene.h"
#include "ui/RawImage.h"

namespace zelto {

void VSProductImage::DestroyPicture() {
    if (raw) raw->texture.reset();
}

void VSProductImage::CancelRequest() {
    // Raised before Cancel, so a callback that arrives during or after it no longer matches.
    ++ticket_;
    if (loader) loader->Cancel();
    loader.reset();
}

void VSProductImage::OnDestroy() {
    DestroyPicture();
    CancelRequest();
}

void VSProductImage::Create(const std::string& url) {
    DestroyPicture();
    CancelRequest();
    loader = std::make_shared<ApiDownloadChunk>();
    // Read after CancelRequest has raised it, so this request's callback matches until the next
    // Create or cancel.
    unsigned ticket = ticket_;
    engine::Ref<VSProductImage> self = this;
    loader->GetImg(url, [self, ticket](std::shared_ptr<engine::Texture2D> texture) {
        if (!self || self->ticket_ != ticket) return;
        self->loader.reset();
        if (texture && self->raw) self->raw->texture = std::move(texture);
    });
}

void VSMultiImageSlider::Create(const std::shared_ptr<ProductModel>& product) {
    Product = product;
    auto& scene = gameObject().scene();
    if (Container) Container->_items.clear();
    if (auto* content = transform().Find("Content")) {
        // Backwards, so that the indexes still to come stay valid if a destroyed child leaves the
        // list at once.
        for (int i = content->childCount() - 1; i >= 0; --i) scene.Destroy(content->GetChild(i)->gameObject());
    }
    if (_dotParent) {
        for (int i = _dotParent->childCount() - 1; i >= 0; --i) {
            auto& dot = _dotParent->GetChild(i)->gameObject();
            if (dot.name() != "Fill") scene.Destroy(dot);
        }
    }
    // Without a product the slider stays emptied and the container is not initialised.
    if (!product) return;
    auto* content = Content ? &Content->transform() : transform().Find("Content");
    for (const auto& image : product->ImageUrls) {
        if (_imageTemplate && content) {
            auto& copy = engine::Instantiate(_imageTemplate->gameObject(), content);
            copy.SetActive(true);
            if (auto* picture = copy.GetComponent<VSProductImage>()) picture->Create(image.Url);
            if (Container) Container->_items.emplace_back(&copy);
        }
        if (_dotTemplate && _dotParent) {
            auto& dot = engine::Instantiate(*_dotTemplate, _dotParent.get());
            dot.SetActive(true);
            dot.transform().SetAsFirstSibling();
        }
    }
    if (Container) Container->Initialize();
}

}  // namespace zelto
