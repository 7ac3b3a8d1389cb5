/*
 * Holds the behaviour of the older product record and of the widgets that show it. The record
 * picks its thumbnail address, loads the picture from local files or the network, and caches the
 * result. The colour strip builds one item per record, asks each record for its thumbnail and lays
 * itself out; a pressed item looks up the strip above it, which then moves the selection mark.
 */
#include "browse/OlderProductUI.h"

#include "browse/InfoViewBehaviour.h"
#include "catalogue/ApiDownloadChunk.h"
#include "core/Debug.h"
#include "core/TilkController.h"
#include "engine/Instantiate.h"
#include "engine/Scene.h"
#include "engine/Texture2D.h"
#include "ui/Button.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"

#include <algorithm>

namespace zelto {

std::string Product::ThumbnailUrl() const {
    const zelto::ImageUrl* best = nullptr;
    for (const auto& image : ImageUrls)
        if (!best || image.SortNr < best->SortNr) best = &image;
    return best ? best->Url : std::string();
}

bool Product::HasCategory(int category) const {
    return std::find(Categories.begin(), Categories.end(), category) != Categories.end();
}

void Product::GetThumbnail(Callback callback, ui::RawImage* source) {
    if (_thumbnailSprite && callback) callback(_thumbnailSprite);
    std::string url = ThumbnailUrl();
    if (url.empty()) {
        if (callback) callback(nullptr);
        return;
    }
    engine::Ref<ui::RawImage> target = source;
    // Remembered apart from the Ref, which may be empty by the time the texture arrives. A target
    // that was given but has since gone still counts as given: the texture is cached and the
    // callback is not used.
    bool hadTarget = source != nullptr;
    auto deliver = [this, callback, target, hadTarget](std::shared_ptr<engine::Texture2D> texture) {
        if (!texture) {
            if (callback) callback(nullptr);
            return;
        }
        _thumbnailSprite = texture;
        if (hadTarget) {
            if (target) target->texture = std::move(texture);
        } else if (callback) {
            callback(std::move(texture));
        }
    };
    constexpr std::string_view kLocal = "LOCAL:";
    // The marker is cut out wherever it stands: "LOCAL:a.png" loads "a.png". This path delivers
    // before GetThumbnail returns.
    if (auto at = url.find(kLocal); at != std::string::npos) {
        deliver(LoadLocalTexture(url.erase(at, kLocal.size())));
        return;
    }
    // A record keeps one request at a time, so a new fetch cancels the one before it.
    if (_request) _request->Cancel();
    _request = std::make_shared<ApiDownloadChunk>();
    _request->GetImg(url, [deliver](std::shared_ptr<engine::Texture2D> texture) {
        if (!texture) Debug::Log()("www error!");
        deliver(std::move(texture));
    });
}

void ProductInfoBehaviour::SetProduct(const Product& product) {
    if (_idText) _idText->SetText(IdToArticle(product.Id));
    if (_titleText) _titleText->SetText(product.Name);
    if (_typeText) _typeText->SetText(product.Name);
    if (_thumbnailImage) _thumbnailImage->texture = LoadLocalTexture("ProductImages/" + product.Id + ".png");
    if (_favoriteButton) _favoriteButton->ToggleButton(true);
}

void ProductBehaviour::SetActiveProduct() {
    // The search covers everything under the parent, inactive buttons included; a button without a
    // parent searches only its own subtree.
    engine::Transform* parent = transform().parent();
    auto siblings = parent ? parent->gameObject().GetComponentsInChildren<ProductBehaviour>(true)
                           : gameObject().GetComponentsInChildren<ProductBehaviour>(true);
    for (auto* button : siblings)
        if (button->IsLoading()) return;
    if (TilkController::instance) TilkController::instance->SetActiveProduct(_product);
    // The loader's active state is also the loading flag read by IsLoading, so presses under this
    // parent do nothing until FinishedLoading hides it.
    if (_loader) _loader->SetActive(true);
}

std::function<void()> ColorPickerItem::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<ColorPickerItem> table{{"OnClick", &ColorPickerItem::OnClick}};
    return table.Bind(this, name);
}

void ColorPickerItem::OnClick() {
    auto* above = transform().parent();
    auto* strip = above ? above->gameObject().GetComponentInParent<ColorPickerBehaviour>() : nullptr;
    if (!strip) {
        Debug::Log()("No CPB found!");
        return;
    }
    strip->SwitchItem(*this);
}

void ColorPickerBehaviour::OnEnable() {
    Layout();
}

void ColorPickerBehaviour::SetColorOptions(const std::string& activeId,
                                           std::vector<std::shared_ptr<Product>> products) {
    for (auto& item : items)
        if (item) item->gameObject().scene().Destroy(item->gameObject());
    items.clear();
    // The strip shares ownership of the records because a thumbnail's answer writes the cached
    // texture into the record itself.
    _products = std::move(products);
    if (!_itemTemplate || !_content) return;
    for (const auto& product : _products) {
        if (!product) continue;
        auto& object = engine::Instantiate(*_itemTemplate, &_content->transform());
        object.SetActive(true);
        auto* item = object.GetComponent<ColorPickerItem>();
        if (!item) item = object.AddComponent<ColorPickerItem>();
        item->GlobalId = product->GlobalId;
        item->SetSelected(product->GlobalId == activeId);
        // The picture may arrive after the strip has been refilled; the Ref then tells the
        // callback that its item is gone.
        engine::Ref<ColorPickerItem> ref = item;
        product->GetThumbnail(
            [ref](std::shared_ptr<engine::Texture2D> texture) {
                if (ref && ref->_image && texture) ref->_image->texture = std::move(texture);
            },
            nullptr);
        items.push_back(item);
    }
    Layout();
}

void ColorPickerBehaviour::SwitchItem(ColorPickerItem& chosen) {
    // Items are compared by address, so two items with the same global id are never both marked by
    // a press.
    for (auto& item : items)
        if (item) item->SetSelected(item.get() == &chosen);
}

void ColorPickerBehaviour::Layout() {
    auto* content = _content ? dynamic_cast<ui::RectTransform*>(&_content->transform()) : nullptr;
    auto* viewport = _viewport ? dynamic_cast<ui::RectTransform*>(&_viewport->transform()) : nullptr;
    if (!content || !viewport) return;
    // Content 500 wide in a viewport of 300 scrolls; equal widths do not.
    bool scrolls = content->sizeDelta().x > viewport->sizeDelta().x;
    if (_scrollRect) {
        _scrollRect->movementType =
            scrolls ? ui::ScrollRect::MovementType::Elastic : ui::ScrollRect::MovementType::Clamped;
        // Half of the normalized range centres content that cannot be scrolled.
        if (!scrolls) _scrollRect->horizontalNormalizedPosition = 0.5f;
    }
    if (_outline) _outline->SetActive(scrolls);
    if (_mask) _mask->showMaskGraphic = scrolls;
}

}  // namespace zelto
