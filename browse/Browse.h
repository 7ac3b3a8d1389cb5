#pragma once

// The browse screen: one scrolling panel with the highlight row (series, collections, named catalogues),
// the news row, the root-category tiles, the favourites and get-started rows and the rate-the-app entry,
// and the owner of the screen's three menus (product grid, category menu, favourites). It builds the
// highlight and news rows after every successful catalogue download and offers the tile operations the
// other menus fill their rows with. Main thread only.

#include "browse/CategoryMenu.h"
#include "browse/ProductItem.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Texture2D.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ScrollRect;
}

namespace zelto {

class AnimationAndSound;
class Collection;
class FavoriteMenu;
class ProductMenu;
class ProductModel;

class Browse : public engine::Behaviour {
    ENGINE_COMPONENT(Browse)

public:
    static inline Browse* instance = nullptr;

    // Scene settings.
    engine::Ref<engine::GameObject> BrowseView;
    engine::Ref<engine::GameObject> BrowseViewContent;
    engine::Ref<AnimationAndSound> BrowseAnim;
    engine::Ref<AnimationAndSound> ProductViewTempAnim;  // the product list view
    engine::Ref<engine::GameObject> ProductViewTemp;
    engine::Ref<engine::GameObject> ProductView;  // the category view
    engine::Ref<AnimationAndSound> ProductViewAnim;
    engine::Ref<AnimationAndSound> MyFavoritesAAS;
    engine::Ref<AnimationAndSound> SettingsUpDownAAS;  // may be absent
    engine::Ref<engine::Transform> AllCategoriesListBackgroundSroller;
    engine::Ref<engine::GameObject> AllCategoriesList;
    engine::Ref<zelto::CategoryMenu> CatMenu;
    engine::Ref<zelto::FavoriteMenu> FavoriteMenu;
    engine::Ref<zelto::ProductMenu> ProductMenu;
    engine::Ref<engine::GameObject> EnjoyUsingRuvoZeltoMenu;  // the rate-the-app entry
    engine::Ref<engine::GameObject> _newsTemplate;
    engine::Ref<engine::Transform> _newsParent;
    engine::Ref<engine::GameObject> _highlightTemplate;
    engine::Ref<engine::Transform> _highlightParent;
    engine::Ref<engine::GameObject> _categoryTemplate;
    engine::Ref<engine::Transform> _categoryParent;
    engine::Ref<engine::GameObject> highlightsBase;
    engine::Ref<engine::GameObject> spacerTopBrowse;
    engine::Ref<engine::Transform> _getStartedParent;
    engine::Ref<engine::Transform> RealProductItemParent;  // the product grid's content
    engine::Ref<engine::GameObject> categoryHighlightsBase;
    engine::Ref<engine::Transform> ProductViewCollectionParent;  // the category view's rows
    engine::Ref<ui::ScrollRect> CategoryTitleMask;               // the category view's scroll view
    engine::Ref<engine::GameObject> _favoriteTemplate;
    engine::Ref<engine::Transform> _favoriteParent;
    std::vector<engine::Ref<engine::GameObject>> _favoritePlaceHolders;
    std::vector<std::shared_ptr<engine::Texture2D>> _placeHolderCategory;
    int placeHolderIdx = 0;

    void Awake() override;
    void OnDestroy() override;

    // The browse view's own animation, looked up on its root.
    AnimationAndSound* BrowseViewAnim() const;

    // The highlight and news rows, from the front page when there is one, else from the catalogue.
    void SetupGroups();
    void PopulateAllProducts(bool useFrontPage);
    void AddNews(const std::shared_ptr<ProductModel>& product, engine::Transform* parent, bool isNew,
                 CATEGORYTYPE catView, bool useFrontPage);
    Collection* AddCollection(const std::string& id, FILTERCAT filterCat, const std::string& image,
                              const std::string& title, const std::string& subtitle, const std::string& nrOfItems,
                              engine::Transform* parent, const std::string& groupId,
                              std::optional<int> parentCategoryId);
    // One root-category tile; its object.
    engine::GameObject* AddCategory(const std::string& imagePath, const std::string& title,
                                    const std::string& nrOfItems, std::shared_ptr<engine::Texture2D> sprite,
                                    bool useColor);
    void RemoveAllCategories();
    // The placeholder pictures in turn, starting with the second.
    std::shared_ptr<engine::Texture2D> GetMissingPrite();

    engine::GameObject* AddFavorite(const std::string& name, const std::string& category, const std::string& price,
                                    bool isNew);
    void RemoveFavorite(const std::string& prodId);
    void RemoveAllFavorites();
    engine::GameObject* AddGetStarted(const std::string& name, const std::string& category, const std::string& price,
                                      bool isNew);
    void RemoveGetStarted(const std::string& id);

    // Opens the catalogue where the last product was chosen, then forgets that origin.
    void OnClickAddCheckBrowse();
    // Hides the rate-the-app entry once the app has been rated.
    void CheckForEnjoyUsingRuvoZeltoMenu();
    // Kept for the category view's callers; these rows are not part of it.
    void AddCollectionsToCategoryView(const std::string&) {}

private:
    void ClearRow(engine::Transform* row, bool keepViewAll);
};

}  // namespace zelto
