#pragma once

// What a category tile, side-list entry or highlight opens when tapped: a first-level category through the
// category menu, anything else as a product list. First form: the ids, the filter and the tap.

#include "browse/CategoryMenu.h"
#include "engine/Component.h"

#include <string>

namespace zelto {

class CategoryItem : public engine::Behaviour {
    ENGINE_COMPONENT(CategoryItem)

public:
    engine::Ref<CategoryMenu> _menu;
    int _id = -1;
    std::string _name;
    bool _isFirstLevelMenu = false;
    FILTERCAT _filter = FILTERCAT::NONE;

    void Create(CategoryMenu* menu, int id, const std::string& name, bool firstLevelMenu);
    // A highlight's item: the list comes from its Collection.
    void CreateFromCollection(CategoryMenu* menu);
    void OnMenuItemClick();
};

}  // namespace zelto
