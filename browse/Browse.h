#pragma once

// The browse screen: highlights, category tiles and the product, category and favourites menus. First
// form: its panels and the add button's way back into the catalogue; the rows come with the catalogue.

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace zelto {

class AnimationAndSound;
class CategoryMenu;
class FavoriteMenu;
class ProductMenu;

class Browse : public engine::Behaviour {
    ENGINE_COMPONENT(Browse)

public:
    static inline Browse* instance = nullptr;

    // Scene settings.
    engine::Ref<engine::GameObject> BrowseView;
    engine::Ref<engine::GameObject> BrowseViewContent;
    engine::Ref<AnimationAndSound> BrowseAnim;
    engine::Ref<AnimationAndSound> ProductViewTempAnim;
    engine::Ref<AnimationAndSound> MyFavoritesAAS;
    engine::Ref<engine::Transform> AllCategoriesListBackgroundSroller;
    engine::Ref<engine::GameObject> AllCategoriesList;
    engine::Ref<zelto::CategoryMenu> CatMenu;
    engine::Ref<zelto::FavoriteMenu> FavoriteMenu;
    engine::Ref<zelto::ProductMenu> ProductMenu;
    engine::Ref<engine::GameObject> EnjoyUsingRuvoZeltoMenu;  // the rate-the-app entry

    void Awake() override;
    void OnDestroy() override;

    // Opens the catalogue where the last product was chosen, then forgets that origin.
    void OnClickAddCheckBrowse();
    // Builds the highlight and group rows from the loaded front page and catalogue. First form: the rows
    // come with the catalogue screens.
    void SetupGroups() {}
    // Hides the rate-the-app entry once the app has been rated.
    void CheckForEnjoyUsingRuvoZeltoMenu();
};

}  // namespace zelto
