/*
 * Fills the order confirmation from the bag and its checkout. FillWithShoppingBag finds the bag,
 * writes the labels through ReplaceTemplateValues, rebuilds the product rows, fits the two heights
 * and then raises OnFilled. The label texts and heights the screen started with are saved once,
 * before a fill overwrites them, and later fills work from the saved copies.
 */
#include "shop/Receipt.h"

#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/TilkController.h"
#include "engine/Instantiate.h"
#include "shop/Checkout.h"
#include "shop/ShoppingBag.h"

#include <cstdio>

namespace zelto {
namespace {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // An empty placeholder is found at every position, so the loop would never end.
    if (from.empty()) return text;
    // Resumes after the inserted text, so a value that contains its own placeholder is not
    // replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string Fixed2(double value) {
    char text[64];
    // Two decimals, so 12.5 gives "12.50"; a longer result is cut to the 63 characters that fit.
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

// Works on the label's current text, so the placeholders are used up by the first call.
// FillWithShoppingBag therefore gives a product a fresh copy of the template row.
void ReceiptProductSummary::SetProduct(const ProductModel& product, const std::string& marketSymbol) {
    if (productTypeLabel)
        productTypeLabel->SetText(ReplaceAll(productTypeLabel->text, productTypeTemplate, product.ProductTypeName));
    if (productNameLabel)
        productNameLabel->SetText(ReplaceAll(productNameLabel->text, productNameTemplate, product.ProductName));
    if (productColorLabel)
        productColorLabel->SetText(ReplaceAll(productColorLabel->text, productColorTemplate, product.ValidDesignText));
    if (productCostLabel)
        productCostLabel->SetText(ReplaceAll(productCostLabel->text, productCostTemplate, Fixed2(product.Price)));
    if (productCostSymbolLabel)
        productCostSymbolLabel->SetText(ReplaceAll(productCostSymbolLabel->text, costSymbolTemplate,
                                                   UseCurrencySymbol ? marketSymbol : product.PriceCurrencyCode));
}

void Receipt::Awake() {
    // Kept from the first time only: a fill with one product overwrites the height, and that must
    // not become the height for several.
    if (innerWindow && !_multiProductHeight) _multiProductHeight = innerWindow->sizeDelta();
    if (scroller && !_multiProductScrollHeight) _multiProductScrollHeight = scroller->sizeDelta();
    KeepTemplates();
}

void Receipt::KeepTemplates() {
    auto keep = [](std::optional<std::string>& slot, const engine::Ref<ui::Text>& label) {
        // The first text seen wins, since after a fill the label no longer holds its placeholders.
        if (!slot && label) slot = label->text;
    };
    keep(titleText_, titleLabel);
    keep(confirmationText_, orderConfirmationLabel);
    keep(subtotalText_, subtotalLabel);
    keep(deliveryText_, deliveryCostLabel);
    keep(totalText_, totalCostLabel);
}

// Empty when the API, its settings or the locale is not there; the symbol's placeholder then turns
// into nothing.
std::string Receipt::MarketSymbol() const {
    const auto& api = WebAPI::Instance().api;
    auto settings = api ? api->Settings() : nullptr;
    const Locale* market = settings ? settings->GetSettingLocale(api->ApiLocale()) : nullptr;
    return market ? market->CurrencySymbol : std::string();
}

void Receipt::FillWithShoppingBag(ShoppingBag* bag) {
    if (!bag) {
        auto* hub = TilkController::instance;
        // The hub's bag comes before the static instance, which is used only when there is no hub
        // or the hub has no bag object.
        bag = hub && hub->ShoppingBag ? hub->ShoppingBag->GetComponent<ShoppingBag>() : ShoppingBag::instance;
    }
    // Without a bag the former receipt stays as it is and OnFilled is not raised.
    if (!bag) return;
    ReplaceTemplateValues(*bag);
    for (auto& row : rows_)
        if (row) gameObject().scene().Destroy(*row);
    rows_.clear();
    const std::string symbol = MarketSymbol();
    if (rowTemplate && purchasedProductsContainer) {
        for (const auto& product : bag->ProductModels()) {
            auto* row = engine::Instantiate(*rowTemplate, purchasedProductsContainer.get());
            if (!row) continue;
            row->gameObject().SetActive(true);
            row->SetProduct(*product, symbol);
            rows_.emplace_back(&row->gameObject());
        }
    }
    // An empty bag counts as single too.
    const bool single = bag->ItemsInBag() < 2;
    // One product takes the single heights; more take back the heights the items had at the start.
    auto fit = [single](ui::RectTransform* item, int singleHeight, const std::optional<glm::vec2>& multi) {
        if (!item) return;
        glm::vec2 size = item->sizeDelta();
        if (single) {
            size.y = static_cast<float>(singleHeight);
        } else if (multi) {
            // Without a saved height the item keeps its current one.
            size.y = multi->y;
        }
        item->SetSizeDelta(size);
    };
    fit(innerWindow.get(), singleProductHeight, _multiProductHeight);
    fit(scroller.get(), singleProductScrollHeight, _multiProductScrollHeight);
    OnFilled.Raise({{"order", bag->LastSalesOrder() ? bag->LastSalesOrder()->Id.value_or("") : std::string()},
                    {"rows", std::to_string(rows_.size())},
                    {"total", totalCostLabel ? totalCostLabel->text : std::string()}});
}

void Receipt::ReplaceTemplateValues(ShoppingBag& bag) {
    KeepTemplates();
    // With the symbol switched off, the bag's own CurrencySymbol() fills the slot rather than the
    // market's.
    const std::string symbol = UseCurrencySymbol ? MarketSymbol() : bag.CurrencySymbol();
    std::string orderId = bag.LastSalesOrder() ? bag.LastSalesOrder()->Id.value_or("") : std::string();
    std::string address, name;
    // Without a checkout the name and address stay empty, and their placeholders turn into
    // nothing.
    if (auto* checkout = bag.CheckoutComponent.get()) {
        auto& set = checkout->GetDeliveryAddress();
        address = set.BillingAddress;
        name = set.FullName;
    }
    if (orderConfirmationLabel && confirmationText_)
        orderConfirmationLabel->SetText(
            ReplaceAll(ReplaceAll(*confirmationText_, orderIdTemplate, orderId), addressTemplate, address));
    if (titleLabel && titleText_) titleLabel->SetText(ReplaceAll(*titleText_, firstnameTemplate, name));
    auto amount = [&](const engine::Ref<ui::Text>& label, const std::optional<std::string>& text,
                      const std::string& placeholder, float value) {
        if (!label || !text) return;
        // "{CS}{total}" with 34.5 and "$" becomes "$34.50"; the number goes in first, then the
        // symbol.
        label->SetText(ReplaceAll(ReplaceAll(*text, placeholder, Fixed2(value)), costSymbolTemplate, symbol));
    };
    amount(subtotalLabel, subtotalText_, subtotalTemplate, bag.ProductsCost());
    amount(totalCostLabel, totalText_, totalTemplate, bag.TotalCost());
    amount(deliveryCostLabel, deliveryText_, deliveryTemplate, bag.ShippingCost());
}

}  // namespace zelto
