#pragma once

// The drawer of the bag screen and the checkout: unavailable items (a large drawer listing them), no
// delivery options, or a general error with a try-again action. Its texts are plain texts, scene
// settings with the defaults below; the try-again button carries only the action of the last error.

#include "catalogue/ProductModel.h"
#include "engine/Component.h"
#include "engine/Tween.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelto {

class UnavailableItem;

class ErrorDrawer : public engine::Behaviour {
    ENGINE_COMPONENT(ErrorDrawer)

public:
    static constexpr const char* kNoDelivery =
        "No delivery options available. The products in your basket are not available to buy online.";
    static constexpr const char* kItemsUnavailable =
        "{0} Items are not available to buy online. Please review your basket before continuing to checkout.";
    static constexpr const char* kGeneralError = "Unfortunately something went wrong on our side.";
    static constexpr double kBlurSeconds = 0.3;
    enum class Kind { None, Error, Unavailable, NoDelivery };

    // Scene settings.
    std::string NoDeliveryOptionsText = kNoDelivery;
    std::string ItemsUnavailableText = kItemsUnavailable;
    std::string GeneralErrorText = kGeneralError;
    float SmallDrawerHeight = 400;
    float LargeDrawerHeight = 688;
    engine::Ref<ui::Text> MessageText;  // the message label
    engine::Ref<engine::Transform> UnavailableItemsContainer;
    engine::Ref<UnavailableItem> UnavailableItemTemplate;
    engine::Ref<ui::RectTransform> Drawer;
    engine::Ref<ui::Button> ReviewButton, TryAgainButton;
    engine::Ref<ui::CanvasGroup> Blur;

    Kind shown = Kind::None;
    // The pairs the unavailable view lists.
    std::vector<std::pair<ProductPtr, int>> unavailable;

    void ShowUnavailable(std::optional<std::vector<std::pair<ProductPtr, int>>> unavailableProducts,
                         const std::optional<std::string>& overrideErrorMsg);
    void ShowError(std::function<void()> onTryAgainCallback, const std::optional<std::string>& errorMessage);
    void Hide();
    void ToggleAnim(bool show);
    void BlurUpdate(float f);
    void PositionUpdate(float f);
    // The try-again button's click.
    void TryAgain();
    float Height() const;
    const std::vector<engine::Ref<UnavailableItem>>& Items() const { return items_; }

private:
    void SetHeight(float height);
    // A "drawer" line of the bag's report: the message, the height and the items listed.
    void Report() const;
    void RemoveItems();

    std::function<void()> tryAgain_;
    float height_ = 0;
    engine::Tween blurTween_;
    std::vector<engine::Ref<UnavailableItem>> items_;
};

}  // namespace zelto
