#pragma once

// The category menu of the browse screen. First form: its back button, which the back key presses in the
// product list, and its scroller; the category lists come with the catalogue.

#include "core/FSScrollController.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

#include <functional>
#include <optional>
#include <string>

namespace ui {
class Button;
}

namespace zelto {

// What a product list shows.
enum class FILTERCAT { NONE = 0, ALL = 1, HIGHLIGHTS = 2, NEWPRODS = 3, ALLCAT = 4, SEARCH = 5, CUSTOMCATALOGUE = 6 };

class CategoryMenu : public engine::Behaviour {
    ENGINE_COMPONENT(CategoryMenu)

public:
    // Scene settings.
    engine::Ref<ui::Button> BackMenuButton;
    engine::Ref<FSScrollController> scroller;

    // The row template of the all-categories list, handed over by the UI generation switch.
    engine::Ref<engine::GameObject> AllCategoriesListItem;

    // Loads the category list. First form: the lists come with the catalogue screens.
    engine::Routine LoadCategories() { co_return; }

    // Opens the product list of a category, series, collection, custom catalogue or product group and
    // calls `onFinished` once the list is built. First form: the list comes with the catalogue screens,
    // so it is built at once.
    virtual void OnMenuItemClickTemp(int id, FILTERCAT filter, bool toggle, const std::string& catTempName,
                                     const std::string& groupId, std::optional<int> parentCategoryId,
                                     std::function<void()> onFinished) {
        (void)id, (void)filter, (void)toggle, (void)catTempName, (void)groupId, (void)parentCategoryId;
        if (onFinished) onFinished();
    }
};

}  // namespace zelto
