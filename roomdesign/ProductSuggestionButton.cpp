/*
 * Turns a tile press into a suggestion: the pressed object's name is looked up as a product id and
 * the result is handed on. Until hub, controller and API exist, a press does nothing.
 */
#include "roomdesign/ProductSuggestionButton.h"

#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "core/TilkController.h"
#include "engine/GameObject.h"
#include "roomdesign/SmartSuggestionsController.h"

namespace zelto {

void ProductSuggestionButton::ExecuteClick(engine::Component* sender) {
    auto* hub = TilkController::instance;
    const auto& api = WebAPI::Instance().api;
    if (!sender || !hub || !hub->SmartSuggestionsController || !api) return;
    hub->SmartSuggestionsController->Suggest(api->GetProductByGlobalProductId(sender->gameObject().name()));
}

}  // namespace zelto
