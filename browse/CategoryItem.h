#pragma once

// What a category tile, side-list entry or highlight opens when tapped: a first-level category through the
// category menu, anything else as a product list. A highlight tile's item takes its category id from the
// tile's catalogue id each time it is enabled. Main thread.

#include "browse/CategoryMenu.h"
#include "engine/Component.h"

#include <string>

namespace zelto {

class CategoryItem : public engine::Behaviour {
    ENGINE_COMPONENT(CategoryItem)

public:
    engine::Ref<CategoryMenu> _menu;
    int _id = -1;
    bool _isFirstLevelMenu = false;
    std::string tempName;  // the list's name
    FILTERCAT _filter = FILTERCAT::NONE;

    void OnEnable() override;

    void Create(CategoryMenu* menu, int id, const std::string& name, bool firstLevelMenu);
    // A highlight's item: the list comes from its Collection.
    void CreateFromCollection(CategoryMenu* menu);
    void ChangeFilter(FILTERCAT filter) { _filter = filter; }
    void EnableItem(bool enable);
    void OnMenuItemClick();

private:
    void ResolveFromCollection();
};

}  // namespace zelto
