#pragma once

// The detail page's image carousel: one picture per image address of the product, in list order, a dot
// per picture (the dot named "Fill", the position mark, stays last), snapping through ScrollRectSnap.
// Each picture loads its own image and drops the request when it is disabled or destroyed. Main thread.

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <memory>
#include <string>

namespace engine {
class Texture2D;
}
namespace ui {
class RawImage;
}

namespace zelto {

class ApiDownloadChunk;
class ProductModel;
class ScrollRectSnap;

class VSProductImage : public engine::Behaviour {
    ENGINE_COMPONENT(VSProductImage)

public:
    engine::Ref<ui::RawImage> raw;
    std::shared_ptr<ApiDownloadChunk> loader;  // the pending image request, or none

    void Create(const std::string& url);
    void OnDisable() override { CancelRequest(); }
    void OnDestroy() override;

private:
    void CancelRequest();
    void DestroyPicture();
    unsigned ticket_ = 0;  // an answer for an earlier address is dropped
};

class VSMultiImageSlider : public engine::Behaviour {
    ENGINE_COMPONENT(VSMultiImageSlider)

public:
    std::shared_ptr<ProductModel> Product;
    engine::Ref<ScrollRectSnap> Container;
    engine::Ref<engine::GameObject> Content;  // the carousel content, the child named "Content"
    engine::Ref<VSProductImage> _imageTemplate;
    engine::Ref<engine::Transform> _dotParent;
    engine::Ref<engine::GameObject> _dotTemplate;

    void Create(const std::shared_ptr<ProductModel>& product);
};

}  // namespace zelto
