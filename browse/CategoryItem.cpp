/*
 * Turns a tap on a tile or list entry into a call on the category menu. An item set up with Create
 * keeps the id it was given, while one that belongs to a Collection looks its id up from the
 * catalogue id there. OnMenuItemClick then opens either a first-level category or a product list.
 */
#include "browse/CategoryItem.h"

#include "browse/Browse.h"
#include "browse/Collection.h"
#include "browse/SearchBehaviour.h"
#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "ui/Button.h"
#include "ui/Text.h"

namespace zelto {

void CategoryItem::OnEnable() {
    if (!_menu && Browse::instance) _menu = Browse::instance->gameObject().GetComponent<CategoryMenu>();
    // First-level items keep the filter NONE, so enabling them again leaves their id and level
    // alone.
    if (_filter == FILTERCAT::NONE) return;
    _isFirstLevelMenu = false;
    ResolveFromCollection();
}

void CategoryItem::ResolveFromCollection() {
    auto* collection = GetComponent<Collection>();
    if (!collection || collection->CatFilter == FILTERCAT::NONE) return;
    auto& api = WebAPI::Instance().api;
    // Without catalogue data the id becomes -1, which the menu treats as having no category of its
    // own.
    _id = api && api->AllData() ? api->AllData()->GetByCatalogue(collection->CatId) : -1;
}

void CategoryItem::Create(CategoryMenu* menu, int id, const std::string& name, bool firstLevelMenu) {
    _menu = menu;
    _id = id;
    tempName = name;
    _isFirstLevelMenu = firstLevelMenu;
    if (auto* text = GetComponent<ui::Text>()) text->SetText(name);
}

void CategoryItem::CreateFromCollection(CategoryMenu* menu) {
    _menu = menu;
    _isFirstLevelMenu = false;
    ResolveFromCollection();
}

void CategoryItem::EnableItem(bool enable) {
    if (auto* button = GetComponent<ui::Button>()) button->interactable = enable;
}

void CategoryItem::OnMenuItemClick() {
    if (!_menu) return;
    if (_isFirstLevelMenu) {
        _menu->OnMenuItemClick(_id, false);
        return;
    }
    std::string groupId;
    std::optional<int> parent;
    if (auto* collection = GetComponent<Collection>()) {
        tempName = collection->GetTitle();
        groupId = collection->CatId;
        // A Collection without a catalogue id leaves the item's own filter in force.
        if (!groupId.empty()) _filter = collection->CatFilter;
        parent = collection->ParentCategoryId;
    }
    if (SearchBehaviour::instance) SearchBehaviour::instance->HideBottom();
    _menu->OnMenuItemClickTemp(_id, _filter, true, tempName, groupId, parent, [] {
        if (TilkController::instance && TilkController::instance->FSM)
            TilkController::instance->FSM->SwitchState("ProductView");
    });
}

}  // namespace zelto
