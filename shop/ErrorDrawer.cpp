/*
 * Drives the drawer that tells the shopper why the bag cannot go on, and fills the product rows
 * inside it. ShowUnavailable and ShowError both start with ToggleAnim, set the kind, height,
 * message and buttons, and end with Report, which reads the state those steps left. Hide resets
 * the kind and plays the way out. Showing and hiding share one blur tween, so a new toggle ends
 * the one in progress.
 */
#include "shop/ErrorDrawer.h"

#include "core/AnimationAndSound.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "shop/ShoppingBag.h"
#include "shop/UnavailableItem.h"

namespace zelto {

// A null product keeps the one already held and only refreshes the labels; with none held either,
// nothing changes. quantityValue is read here, so the caller has to set it first, as
// ShowUnavailable does.
void UnavailableItem::UpdateItemInfo(ProductPtr newProduct) {
    if (newProduct) product = std::move(newProduct);
    if (!product) return;
    if (_itemName) _itemName->SetText(product->ProductTypeName);
    if (_collection) _collection->SetText(product->ProductName);
    if (_price) _price->SetText(product->DisplayPrice);
    if (_description) _description->SetText(product->ValidDesignText);
    if (_quantity) _quantity->SetText(std::to_string(quantityValue));
    engine::Ref<UnavailableItem> self(this);
    // The row may be gone when the thumbnail arrives, so the callback tests its reference before
    // touching the image.
    product->GetThumbnail2D([self](std::shared_ptr<engine::Texture2D> texture) {
        if (self && self->_thumbnailImage) self->_thumbnailImage->sprite = std::move(texture);
    });
}

void UnavailableItem::DestroyThis() {
    gameObject().scene().Destroy(gameObject());
}

namespace {

std::string WithCount(std::string text, size_t count) {
    const std::string slot = "{0}";
    // The search resumes one place on, which cannot match inside the digits just written: "{0} of
    // {0}" with 12 becomes "12 of 12".
    for (size_t at = text.find(slot); at != std::string::npos; at = text.find(slot, at + 1))
        text.replace(at, slot.size(), std::to_string(count));
    return text;
}

}  // namespace

void ErrorDrawer::ToggleAnim(bool show) {
    auto* anim = GetComponentInChildren<AnimationAndSound>(true);
    if (show) {
        gameObject().SetActive(true);
        if (anim) anim->AnimateIn();
    } else if (anim) {
        // The object stays active here, because switching it off now would cut the outgoing
        // animation; without an animation it is switched off at once.
        anim->AnimateOut();
    } else {
        gameObject().SetActive(false);
    }
    if (Blur && show) {
        Blur->gameObject().SetActive(true);
        Blur->blocksRaycasts = true;
    }
    // Ends a fade still running, so that two tweens do not write the same alpha.
    blurTween_.Kill();
    engine::Ref<ErrorDrawer> self(this);
    blurTween_ = engine::Tweens::Float(
                     [self](float f) {
                         if (self) self->BlurUpdate(f);
                     },
                     show ? 0.f : 1.f, show ? 1.f : 0.f, kBlurSeconds)
                     .SetDelay(0)
                     .OnComplete([self, show] {
                         // A drawer faded out must not keep catching the screen's touches.
                         if (!self || show || !self->Blur) return;
                         self->Blur->blocksRaycasts = false;
                         self->Blur->gameObject().SetActive(false);
                     });
}

void ErrorDrawer::BlurUpdate(float f) {
    if (Blur) Blur->alpha = f;
}

void ErrorDrawer::PositionUpdate(float f) {
    if (!Drawer) return;
    auto at = Drawer->anchoredPosition();
    Drawer->SetAnchoredPosition({at.x, f});
}

float ErrorDrawer::Height() const {
    return Drawer ? Drawer->sizeDelta().y : height_;
}

void ErrorDrawer::SetHeight(float height) {
    height_ = height;
    if (Drawer) Drawer->SetSizeDelta({Drawer->sizeDelta().x, height});
}

void ErrorDrawer::RemoveItems() {
    for (auto& item : items_) {
        if (!item) continue;
        // Hidden first, so the row stops showing even if its destruction comes later.
        item->gameObject().SetActive(false);
        item->gameObject().scene().Destroy(item->gameObject());
    }
    items_.clear();
}

void ErrorDrawer::ShowUnavailable(std::optional<std::vector<std::pair<ProductPtr, int>>> unavailableProducts,
                                  const std::optional<std::string>& overrideErrorMsg) {
    ToggleAnim(true);
    RemoveItems();
    unavailable = unavailableProducts.value_or(std::vector<std::pair<ProductPtr, int>>{});
    if (ReviewButton) ReviewButton->gameObject().SetActive(true);
    if (TryAgainButton) TryAgainButton->gameObject().SetActive(false);
    std::string message;
    // No list and an empty list both mean no delivery options. Two pairs with quantities 3 and 1
    // give the large drawer and a count of 2, since pairs are counted and not pieces.
    if (unavailableProducts && !unavailableProducts->empty()) {
        shown = Kind::Unavailable;
        SetHeight(LargeDrawerHeight);
        message = overrideErrorMsg.value_or(WithCount(ItemsUnavailableText, unavailableProducts->size()));
        for (auto& [product, count] : *unavailableProducts) {
            // Without a template no rows are made, yet the message and the large height still
            // stand.
            if (!UnavailableItemTemplate) break;
            auto& copy = engine::Instantiate(UnavailableItemTemplate->gameObject(), UnavailableItemsContainer.get());
            copy.SetActive(true);
            auto* item = copy.GetComponent<UnavailableItem>();
            item->quantityValue = count;
            item->UpdateItemInfo(product);
            items_.emplace_back(item);
        }
    } else {
        shown = Kind::NoDelivery;
        SetHeight(SmallDrawerHeight);
        message = overrideErrorMsg.value_or(NoDeliveryOptionsText);
    }
    if (MessageText) MessageText->SetText(message);
    Report();
}

void ErrorDrawer::Report() const {
    ShoppingBag::OnReport.Raise("drawer", {{"message", MessageText ? MessageText->text : std::string()},
                                           {"height", std::to_string(static_cast<int>(height_))},
                                           {"items", std::to_string(items_.size())}});
}

void ErrorDrawer::ShowError(std::function<void()> onTryAgainCallback, const std::optional<std::string>& errorMessage) {
    ToggleAnim(true);
    shown = Kind::Error;
    SetHeight(SmallDrawerHeight);
    if (MessageText) MessageText->SetText(errorMessage.value_or(GeneralErrorText));
    if (ReviewButton) ReviewButton->gameObject().SetActive(false);
    if (TryAgainButton) {
        TryAgainButton->gameObject().SetActive(true);
        // Old handlers go first, or one click would run the action once for each earlier error.
        TryAgainButton->onClick.Clear();
        engine::Ref<ErrorDrawer> self(this);
        TryAgainButton->onClick.Bind(*this, [self] {
            if (self && self->tryAgain_) {
                // Called through a copy, because the action may call ShowError, which replaces
                // tryAgain_ while it runs.
                auto action = self->tryAgain_;
                action();
            }
        });
    }
    tryAgain_ = std::move(onTryAgainCallback);
    Report();
}

void ErrorDrawer::TryAgain() {
    if (TryAgainButton) {
        // Goes through the button so that a click made in code takes the same path as a real one;
        // the stored action is called directly only when there is no button.
        TryAgainButton->onClick.Raise();
        return;
    }
    auto action = tryAgain_;
    if (action) action();
}

void ErrorDrawer::Hide() {
    shown = Kind::None;
    ToggleAnim(false);
}

}  // namespace zelto
