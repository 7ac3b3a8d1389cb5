#pragma once

// The order confirmation after a paid order: the order number, the delivery address and the customer's
// name, the subtotal, delivery cost and total, and one row per product of the order. The labels hold the
// screen's template texts with placeholders; the templates are kept, so every fill (a second order in
// the same run too) starts from them. Main thread.

#include "catalogue/ProductModel.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelto {

class ShoppingBag;

class ReceiptProductSummary : public engine::Behaviour {
    ENGINE_COMPONENT(ReceiptProductSummary)

public:
    engine::Ref<ui::Text> productTypeLabel, productNameLabel, productColorLabel, productCostLabel,
        productCostSymbolLabel;
    std::string productTypeTemplate = "{productType}";
    std::string productNameTemplate = "{productName}";
    std::string productColorTemplate = "{productColor}";
    std::string productCostTemplate = "{cost}";
    std::string costSymbolTemplate = "{CS}";
    bool UseCurrencySymbol = true;

    void SetProduct(const ProductModel& product, const std::string& marketSymbol);
};

class Receipt : public engine::Behaviour {
    ENGINE_COMPONENT(Receipt)

public:
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // For the trace: the order and the amounts shown. Never a token.
    static inline engine::Event<void(const Fields&)> OnFilled;

    std::string firstnameTemplate = "{firstname}";
    std::string orderIdTemplate = "{orderId}";
    std::string addressTemplate = "{address}";
    std::string costSymbolTemplate = "{CS}";
    std::string subtotalTemplate = "{subtotal}";
    std::string deliveryTemplate = "{delivery}";
    std::string totalTemplate = "{total}";
    int singleProductHeight = 826;
    int singleProductScrollHeight = 175;
    engine::Ref<ui::RectTransform> innerWindow, scroller;
    engine::Ref<ReceiptProductSummary> rowTemplate;
    engine::Ref<engine::Transform> purchasedProductsContainer;
    engine::Ref<ui::Text> titleLabel, orderConfirmationLabel, subtotalLabel, deliveryCostLabel, totalCostLabel;
    bool UseCurrencySymbol = true;
    std::optional<glm::vec2> _multiProductHeight, _multiProductScrollHeight;

    void Awake() override;
    void FillWithShoppingBag(ShoppingBag* bag = nullptr);
    void ReplaceTemplateValues(ShoppingBag& bag);
    int RowCount() const { return static_cast<int>(rows_.size()); }

private:
    void KeepTemplates();
    std::string MarketSymbol() const;

    // The labels' texts as the screen set them, taken before the first fill.
    std::optional<std::string> titleText_, confirmationText_, subtotalText_, deliveryText_, totalText_;
    std::vector<engine::Ref<engine::GameObject>> rows_;
};

}  // namespace zelto
