/*
 * Builds the favourites panel and hands its parts to the objects that use them: the texts and the
 * holder to the panel's FavoriteMenu, the row and its placeholders to Browse, and the menu to both
 * Browse and the hub. A second FavoriteMenu goes on the get-started row, so that row must be set
 * in Browse before the call.
 */
#include "app/FavoritesScene.h"

#include "app/SceneItems.h"
#include "browse/Browse.h"
#include "browse/FavoriteMenu.h"
#include "core/AnimationAndSound.h"
#include "core/TilkController.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/Text.h"

#include <string>

namespace zelto::app {

void AddFavoritesPanel(engine::Scene& scene, engine::Transform& canvas, Browse& browse, TilkController& hub) {
    auto& panel = FullScreen(scene, "My Favorites", canvas);
    auto& go = panel.gameObject();
    go.AddComponent<ui::Image>()->color = {0.96f, 0.96f, 0.94f, 1};
    browse.MyFavoritesAAS = SlidesUp(go, engine::Ease::Linear);

    auto* menu = go.AddComponent<FavoriteMenu>();
    auto heading = [&](const std::string& name, glm::vec2 position, glm::vec2 size) {
        auto* text = Item(scene, name, panel, {0.5f, 1}, position, size).gameObject().AddComponent<ui::Text>();
        text->fontSize = 34;
        text->raycastTarget = false;
        return text;
    };
    menu->_title = heading("Favorites Title", {-80, -80}, {500, 60});
    menu->_count = heading("Favorites Count", {250, -80}, {160, 60});
    auto& holder = AddItem(scene, "Temp Favorites", panel);
    // The holder is inactive, so whatever is parented under it is not shown.
    holder.gameObject().SetActive(false);
    menu->_tempFavoritesHolder = &holder;

    auto& row = Item(scene, "Favorites Row", panel, {0.5f, 1}, {0, -320}, {750, 340});
    row.gameObject().AddComponent<ui::HorizontalLayoutGroup>()->spacing = 16;
    browse._favoriteParent = &row;
    for (int i = 0; i < FavoriteMenu::_placeholdersCount; ++i) {
        // The position is zero because the row's layout group places the slots.
        auto& slot = Item(scene, "Favorite Placeholder " + std::to_string(i), row, {0.5f, 0.5f}, {0, 0}, {160, 340});
        slot.gameObject().AddComponent<ui::Image>()->color = {0.85f, 0.85f, 0.85f, 1};
        // Slots are appended, so a second call with the same Browse would add to the first set.
        browse._favoritePlaceHolders.push_back(&slot.gameObject());
    }
    browse.FavoriteMenu = menu;
    hub._favoriteMenu = menu;

    // The get-started row's own menu lives on the row.
    if (browse._getStartedParent) {
        // Without a get-started row the hub's `_getStartedMenu` is left untouched.
        auto* started = browse._getStartedParent->gameObject().AddComponent<FavoriteMenu>();
        started->_showFavorites = false;
        hub._getStartedMenu = started;
    }
}

}  // namespace zelto::app
