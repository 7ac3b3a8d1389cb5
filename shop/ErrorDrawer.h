#pragma once

// The drawer of the bag screen and the checkout: unavailable items, no delivery options, or a general
// error with a try-again action. First form: it shows its text and keeps the try-again action; the
// drawer's layout and animation come with the bag screen.

#include "catalogue/ProductModel.h"
#include "engine/Component.h"
#include "ui/Text.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelto {

class ErrorDrawer : public engine::Behaviour {
    ENGINE_COMPONENT(ErrorDrawer)

public:
    static constexpr const char* kNoDelivery =
        "No delivery options available. The products in your basket are not available to buy online.";
    enum class Kind { None, Error, Unavailable, NoDelivery };

    engine::Ref<ui::Text> MessageText;
    Kind shown = Kind::None;
    std::function<void()> tryAgain;
    std::vector<std::pair<ProductPtr, int>> unavailable;

    void ShowError(const std::string& text, std::function<void()> onTryAgain) {
        Show(Kind::Error, text);
        tryAgain = std::move(onTryAgain);
    }
    void ShowUnavailable(std::vector<std::pair<ProductPtr, int>> items, const std::optional<std::string>& message) {
        unavailable = std::move(items);
        if (unavailable.empty()) {
            Show(Kind::NoDelivery, kNoDelivery);
        } else {
            Show(Kind::Unavailable, message.value_or(""));
        }
    }
    void TryAgain() {
        auto action = tryAgain;
        if (action) action();
    }
    void Hide() {
        shown = Kind::None;
        gameObject().SetActive(false);
    }

private:
    void Show(Kind kind, const std::string& text) {
        shown = kind;
        if (MessageText) MessageText->SetText(text);
        gameObject().SetActive(true);
    }
};

}  // namespace zelto
