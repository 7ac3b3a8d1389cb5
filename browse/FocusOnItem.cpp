/*
 * Shows one enlarged tile at a time and passes its place action on. SetFocusedItem clones the
 * pressed tile under ItemHolder, reshapes it and sets the place button and favourite mark for its
 * product. The first child of ItemHolder is the record of an open card: Copy reads it, a second
 * SetFocusedItem stops on it, and DestroyItem removes it. PlaceItem needs that child, and for
 * product-list tiles also the original tile kept in productItemSelected.
 */
#include "browse/FocusOnItem.h"

#include "browse/FavoriteContainer.h"
#include "browse/FavoriteMenu.h"
#include "browse/ProductItem.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductModel.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "core/PressHandler.h"
#include "core/TilkController.h"
#include "engine/Instantiate.h"
#include "engine/Scene.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"

namespace zelto {

// A second instance logs an error and stays unregistered; the first one remains in use.
void FocusOnItem::Awake() {
    if (instance && instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    instance = this;
}

// The check keeps an unregistered duplicate from clearing the pointer to the instance in use.
void FocusOnItem::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void FocusOnItem::OnApplicationPause(bool) {
    DestroyItem();
}

engine::GameObject* FocusOnItem::Copy() const {
    if (!ItemHolder || ItemHolder->childCount() == 0) return nullptr;
    return &ItemHolder->GetChild(0)->gameObject();
}

void FocusOnItem::SetFocusedItem(engine::GameObject& tile) {
    if (FocusedItemBackground) FocusedItemBackground->SetActive(true);
    if (Copy() || !ItemHolder) return;  // the card shows the earlier product
    std::string id;
    auto* pressed = tile.GetComponent<ProductItem>();
    if (pressed && pressed->productModel) {
        id = pressed->productModel->ProductId;
        productID = id;
    }
    // The copy wakes inside Instantiate: it must already know it is the card's, or it joins the list's
    // scroll tracking and counts for paging while the card is open.
    const bool pressedWasCopy = pressed && pressed->isFromFocusedItem;
    if (pressed) pressed->isFromFocusedItem = true;
    auto& copy = engine::Instantiate(tile, ItemHolder.get());
    // The flag was raised on the pressed tile only for the clone to inherit it. Left set, the list
    // tile itself would count as the card's.
    if (pressed) pressed->isFromFocusedItem = pressedWasCopy;
    copy.SetActive(true);
    // The clone brings the tile's press handling and touch target along; both are taken off so the
    // card does not react as a list tile.
    if (auto* press = copy.GetComponent<PressHandler>()) copy.scene().Destroy(*press);
    if (auto* image = copy.GetComponent<ui::Image>()) image->raycastTarget = false;
    if (auto* item = copy.GetComponent<ProductItem>()) {
        item->isFromFocusedItem = true;
        item->productModel = pressed ? pressed->productModel : nullptr;
        item->LoadThumbnail(0.25f);
    }
    // Favourite, get-started and news tiles (a vertical stack where the scene lays them out so) name
    // their product themselves.
    auto* favouriteTile = copy.GetComponent<FavoriteContainer>();
    if (auto* stack = copy.GetComponent<ui::VerticalLayoutGroup>(); stack || favouriteTile) {
        auto* rect = dynamic_cast<ui::RectTransform*>(&copy.transform());
        if (stack) {
            stack->padding.top = 155;
            if (rect && copy.transform().childCount() > 3)
                if (auto* fourth = dynamic_cast<ui::RectTransform*>(copy.transform().GetChild(3)))
                    fourth->SetSizeDelta({rect->sizeDelta().x, 420});
        }
        // Replaces any id taken from the pressed tile, and is what the place button and favourite
        // mark below go by.
        if (favouriteTile) id = favouriteTile->publicProductID;
    } else {
        if (auto* item = copy.GetComponent<ProductItem>(); item && item->ThumbnailImage())
            if (auto* thumb = dynamic_cast<ui::RectTransform*>(&item->ThumbnailImage()->transform())) {
                thumb->SetAnchoredPosition({0, -390});
                thumb->SetSizeDelta({400, 400});
            }
        // PlaceItem clicks this original, not the clone. Favourite tiles leave the old value
        // standing, which is harmless because PlaceItem tests for FavoriteContainer first.
        productItemSelected = pressed;
    }
    // A product that is not in the store, or has no 3D asset, hides the button; with no id the
    // button keeps its earlier state.
    if (!id.empty() && PlaceFurnitureButton) {
        const auto& api = WebAPI::Instance().api;
        auto product = api ? api->GetItem(id) : nullptr;
        PlaceFurnitureButton->SetActive(product && product->Has3DAsset());
    }
    // With both anchors on the centre, the size delta is the card's full size, 450 by 747.6,
    // whatever the holder measures.
    if (auto* rect = dynamic_cast<ui::RectTransform*>(&copy.transform())) {
        rect->SetSizeDelta({450, 747.6f});
        rect->SetAnchorMin({0.5f, 0.5f});
        rect->SetAnchorMax({0.5f, 0.5f});
        rect->SetPivot({0.5f, 0.5f});
        rect->SetAnchoredPosition({0, 0});
    }
    // The clone takes over the tile's alpha, so a tile caught while faded would give a faded card.
    if (auto* group = copy.GetComponent<ui::CanvasGroup>()) group->alpha = 1;
    auto* hub = TilkController::instance;
    if (hub && hub->GetFavoriteMenu() && hub->GetFavoriteMenu()->IsFavorite(id))
        EnableFavoriteIcon();
    else
        DisableFavoriteIcon();
}

// A favourite's clone acts for itself, while a product-list clone defers to its original. If that
// original is gone, an error is logged and the card stays open.
void FocusOnItem::PlaceItem() {
    auto* copy = Copy();
    if (!copy) return;
    if (auto* favourite = copy->GetComponent<FavoriteContainer>()) {
        favourite->OnMenuItemClick();
    } else if (copy->GetComponent<ProductItem>()) {
        if (!productItemSelected) {
            Debug::LogError()("The sender that was attached in SetFocusedItem must be wrong");
            return;
        }
        productItemSelected->OnMenuItemClick();
    } else {
        return;
    }
    DestroyItem();
}

void FocusOnItem::DestroyItem() {
    if (auto* copy = Copy()) {
        // Detached first so that ItemHolder is empty at once, even if the destruction comes later;
        // otherwise Copy would still find the old card and block the next one.
        copy->transform().SetParent(nullptr);
        copy->scene().Destroy(*copy);
    }
    if (FocusedItemBackground) FocusedItemBackground->SetActive(false);
    if (FavoriteIconAnim) FavoriteIconAnim->SetActive(false);
}

// Changes the visuals only, with the mark's own active state as the toggle; the favourites list is
// not touched here. The animation plays only when switching on, not when a card opens on an
// existing favourite.
void FocusOnItem::ToggleFavoriteIcon() {
    if (_favoriteIcon && _favoriteIcon->activeSelf()) {
        DisableFavoriteIcon();
        return;
    }
    EnableFavoriteAnim();
    if (_favoriteIcon) _favoriteIcon->SetActive(true);
}

void FocusOnItem::EnableFavoriteIcon() {
    if (_favoriteIcon) _favoriteIcon->SetActive(true);
}

void FocusOnItem::DisableFavoriteIcon() {
    if (FavoriteIconAnim) FavoriteIconAnim->SetActive(false);
    if (_favoriteIcon) _favoriteIcon->SetActive(false);
}

void FocusOnItem::EnableFavoriteAnim() {
    if (FavoriteIconAnim) FavoriteIconAnim->SetActive(true);
}

}  // namespace zelto
