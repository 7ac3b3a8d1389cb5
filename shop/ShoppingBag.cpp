#include "shop/ShoppingBag.h"

#include "browse/ProductDropdown.h"
#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"

namespace zelto {

void ShoppingBag::SetChangedItem(const std::string& productId) {
    ChangedItem = productId;
    const auto& api = WebAPI::Instance().api;
    auto product = api ? api->GetItem(productId) : nullptr;
    if (_editDropdown && product) _editDropdown->CreateDropdownItems(product, true, true);
}

}  // namespace zelto
