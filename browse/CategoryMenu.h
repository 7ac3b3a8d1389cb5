#pragma once

// The category menu of the browse screen. First form: its back button, which the back key presses in the
// product list, and its scroller; the category lists come with the catalogue.

#include "core/FSScrollController.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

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

    // Loads the category list. First form: the lists come with the catalogue screens.
    engine::Routine LoadCategories() { co_return; }
};

}  // namespace zelto
