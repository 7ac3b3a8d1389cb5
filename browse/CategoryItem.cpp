#include "browse/CategoryItem.h"

#include "browse/Collection.h"
#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "ui/Text.h"

namespace zelto {

void CategoryItem::Create(CategoryMenu* menu, int id, const std::string& name, bool firstLevelMenu) {
    _menu = menu;
    _id = id;
    _name = name;
    _isFirstLevelMenu = firstLevelMenu;
    if (auto* text = GetComponent<ui::Text>()) text->SetText(name);
}

void CategoryItem::CreateFromCollection(CategoryMenu* menu) {
    _menu = menu;
    _isFirstLevelMenu = false;
    auto* collection = GetComponent<Collection>();
    auto& api = WebAPI::Instance().api;
    if (collection && collection->CatFilter != FILTERCAT::NONE)
        _id = api && api->AllData() ? api->AllData()->GetByCatalogue(collection->CatId) : -1;
}

void CategoryItem::OnMenuItemClick() {
    if (!_menu) return;
    if (_isFirstLevelMenu) {
        _menu->OnMenuItemClick(_id, false);
        return;
    }
    std::string tempName = _name;
    std::string groupId;
    std::optional<int> parent;
    if (auto* collection = GetComponent<Collection>()) {
        tempName = collection->GetTitle();
        groupId = collection->CatId;
        if (!groupId.empty()) _filter = collection->CatFilter;
        parent = collection->ParentCategoryId;
    }
    _menu->OnMenuItemClickTemp(_id, _filter, true, tempName, groupId, parent, [] {
        if (TilkController::instance && TilkController::instance->FSM)
            TilkController::instance->FSM->SwitchState("ProductView");
    });
}

}  // namespace zelto
