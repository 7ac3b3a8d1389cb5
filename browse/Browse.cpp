/*
 * Builds and clears the tile rows of the browse screen and holds the single instance through which
 * the other menus reach it. SetupGroups makes the highlight tiles with AddCollection, then has
 * PopulateAllProducts fill the news row through AddNews; the category, favourite and get-started
 * rows are filled tile by tile by their callers. Each tile is a template cloned under its row,
 * activated and given its labels. RemoveAllCategories empties the highlight row together with the
 * category row, so highlights have to be built after it.
 */
#include "browse/Browse.h"

#include "browse/CategoryItem.h"
#include "browse/Collection.h"
#include "browse/Favorite.h"
#include "browse/FavoriteContainer.h"
#include "browse/ProductMenu.h"
#include "catalogue/AllDataBase.h"
#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "engine/Instantiate.h"
#include "engine/PlayerPrefs.h"
#include "placement/ExternalAssetController.h"
#include "ui/Button.h"

namespace zelto {

void Browse::Awake() {
    // A second instance logs an error and leaves the registered one in place; it is not destroyed
    // here.
    if (instance && instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    instance = this;
}

void Browse::OnDestroy() {
    // Only the registered object clears the pointer, so destroying a rejected duplicate does not
    // unregister the real one.
    if (instance == this) instance = nullptr;
}

AnimationAndSound* Browse::BrowseViewAnim() const {
    // Null both when the view is unset and when its root has no animation, so callers test the
    // result before using it.
    return BrowseView ? BrowseView->GetComponent<AnimationAndSound>() : nullptr;
}

void Browse::ClearRow(engine::Transform* row, bool keepViewAll) {
    if (!row) return;
    // Counts down because SetParent below takes the child out of the row. With three children,
    // removing 2 and then 1 leaves the lower indexes unchanged, while counting up would skip the
    // tile that moves into a freed place.
    for (int i = row->childCount() - 1; i >= 0; --i) {
        auto& child = row->GetChild(i)->gameObject();
        // The kept tile is recognised by its object name alone, so renaming it in the scene would
        // get it removed with the others.
        if (keepViewAll && child.name() == "View All") continue;
        // Out of the row at once, so a row rebuilt in the same frame counts only its new tiles.
        child.transform().SetParent(nullptr, false);
        child.SetActive(false);
        child.scene().Destroy(child);
    }
}

// ---- highlight and news rows ----

void Browse::SetupGroups() {
    // Only the news row is emptied here. The highlight row is left to RemoveAllCategories, so
    // running this twice without that call in between adds the highlight tiles a second time.
    ClearRow(_newsParent.get(), true);
    if (highlightsBase) highlightsBase->SetActive(true);
    auto& api = WebAPI::Instance().api;
    bool added = false;
    // Settles the top of the screen once it is known whether a highlight was added: the highlight
    // block and the spacer are opposites, so exactly one of them shows when both are set.
    auto show = [&] {
        if (highlightsBase) highlightsBase->SetActive(added);
        if (spacerTopBrowse) spacerTopBrowse->SetActive(!added);
    };
    // Makes a tile for a named catalogue, or returns null when it has no picture or no items. The
    // catalogue type becomes the tile's id and its name the group id.
    auto named = [&](const CustomCatalogue& c) {
        if (c.ImageUrl.empty() || c.AppCatalogueGroup.Items.empty()) return (Collection*)nullptr;
        added = true;
        return AddCollection(std::to_string(c.AppCatalogueType), FILTERCAT::CUSTOMCATALOGUE, c.ImageUrl,
                             c.CatalogueName, "Collection", std::to_string(c.AppCatalogueGroup.Items.size()),
                             _highlightParent.get(), c.CatalogueName, std::nullopt);
    };
    // A front page takes precedence over the full catalogue. Its branch returns at the end, so the
    // two sources are not mixed in one row.
    if (api && api->FrontPageModel()) {
        const auto& front = *api->FrontPageModel();
        for (const auto& s : front.Series) {
            // A series with no products or no picture gets no tile and does not count as added;
            // the collections below follow the same rule.
            if (!s || s->DBQtd() == 0 || s->ImageUrl.empty()) continue;
            AddCollection(s->CatalogueId, FILTERCAT::HIGHLIGHTS, s->ImageUrl, s->SeriesName, "Collection",
                          std::to_string(s->DBQtd()), _highlightParent.get(), s->SeriesName, std::nullopt);
            added = true;
        }
        for (const auto& c : front.Collections) {
            if (!c || c->DBQtd() == 0 || c->ImageUrl.empty()) continue;
            AddCollection(c->CatalogueId, FILTERCAT::HIGHLIGHTS, c->ImageUrl, c->CollectionName, "Collection",
                          std::to_string(c->DBQtd()), _highlightParent.get(), c->CollectionName, std::nullopt);
            added = true;
        }
        for (const auto& c : front.CustomCatalogues)
            if (c && c->AppCatalogueType == 3) named(*c);
        show();
        PopulateAllProducts(true);
        return;
    }
    if (api && api->AllData()) {
        // The items of these catalogues carry only an id in Value. The name, picture and count
        // come from the series or collection record found with it, and an item without a record or
        // with a count of 0 is skipped.
        for (const auto& custom : api->AllData()->GetCustomData(0)) {
            for (const auto& item : custom->AppCatalogueGroup.Items) {
                auto record = api->GetSeriesOrCollection(item.Value, "");
                if (!record || record->tempQtd == 0) continue;
                AddCollection(record->CatalogueId, FILTERCAT::HIGHLIGHTS, record->ThumbnailUrl, record->CategoryName,
                              "Collection", std::to_string(record->tempQtd), _highlightParent.get(),
                              record->CategoryName, std::nullopt);
                added = true;
            }
        }
        for (const auto& custom : api->AllData()->GetCustomData(3)) {
            if (auto* tile = named(*custom)) {
                // A filter other than NONE also makes CategoryItem::OnEnable look up the category
                // id again whenever the tile is enabled.
                if (auto* item = tile->GetComponent<CategoryItem>()) item->_filter = FILTERCAT::CUSTOMCATALOGUE;
            }
        }
    }
    show();
    PopulateAllProducts(false);
}

void Browse::PopulateAllProducts(bool useFrontPage) {
    std::vector<std::shared_ptr<ProductModel>> products;
    auto& api = WebAPI::Instance().api;
    // The news products are either the front page's own top five or five random ones from the
    // placement controller. If the chosen source is absent the list stays empty and the row gets
    // no new tiles.
    if (useFrontPage) {
        if (api && api->FrontPageModel()) products = api->FrontPageModel()->Top5Products;
    } else if (auto* placement = ExternalAssetController::instance) {
        products = placement->GetRandomProductsModel(5);
    }
    for (const auto& p : products)
        if (p) AddNews(p, _newsParent.get(), false, CATEGORYTYPE::MAINVIEW, useFrontPage);
}

void Browse::AddNews(const std::shared_ptr<ProductModel>& product, engine::Transform* parent, bool isNew,
                     CATEGORYTYPE catView, bool useFrontPage) {
    auto& api = WebAPI::Instance().api;
    // The product is looked up again by id, in the source useFrontPage selects. One that is not
    // found there gets no tile, and the labels below show the record found, not the one passed in.
    auto found = api && product ? api->GetProductById(product->ProductId, useFrontPage) : nullptr;
    if (!found || !_newsTemplate || !parent) return;
    auto& tile = engine::Instantiate(*_newsTemplate, parent);
    tile.SetActive(true);
    tile.SetName(found->ProductName);
    if (auto* labels = tile.GetComponent<Favorite>())
        labels->CreateFavorite(found->ProductName, found->ValidDesignText, found->DisplayPrice, isNew);
    if (auto* container = tile.GetComponent<FavoriteContainer>())
        container->Create(nullptr, product, catView, useFrontPage);
    // Each new tile goes to the front, so products A, B, C end up as C, B, A, ahead of a kept View
    // All tile.
    tile.transform().SetAsFirstSibling();
}

// Makes one highlight tile and returns its Collection, or null without a template or parent.
// Adding A, B and C to an empty row gives A, C, B, because B and C are each placed second when
// they arrive.
Collection* Browse::AddCollection(const std::string& id, FILTERCAT filterCat, const std::string& image,
                                  const std::string& title, const std::string& subtitle, const std::string& nrOfItems,
                                  engine::Transform* parent, const std::string& groupId,
                                  std::optional<int> parentCategoryId) {
    if (!_highlightTemplate || !parent) return nullptr;
    auto& tile = engine::Instantiate(*_highlightTemplate, parent);
    tile.SetActive(true);
    tile.SetName(title);
    auto* collection = tile.GetComponent<Collection>();
    if (!collection) collection = tile.AddComponent<Collection>();
    collection->CreateCollectionHighLight(id, filterCat, image, title, subtitle, nrOfItems, GetMissingPrite(), groupId,
                                          true, parentCategoryId);
    // The first tile stays first; each later one goes second.
    if (parent->childCount() > 1) tile.transform().SetSiblingIndex(1);
    auto* item = tile.GetComponent<CategoryItem>();
    if (!item) item = tile.AddComponent<CategoryItem>();
    // CreateFromCollection reads the catalogue id and filter from the tile's Collection, so it has
    // to come after the Collection has been filled.
    item->CreateFromCollection(CatMenu.get());
    if (auto* button = tile.GetComponent<ui::Button>()) {
        // The handlers go through the static instance and test it at tap time, so a tap after the
        // screen is gone does nothing.
        button->onClick.Bind(*this, [] {
            if (instance && instance->ProductViewTempAnim) instance->ProductViewTempAnim->AnimateIn();
        });
        button->onClick.Bind(*this, [] {
            if (instance && instance->BrowseViewAnim()) instance->BrowseViewAnim()->AnimateOut();
        });
        engine::Ref<CategoryItem> opens(item);
        button->onClick.Bind(*this, [opens] {
            if (opens) opens->OnMenuItemClick();
        });
    }
    return collection;
}

// Makes one category tile and returns it without a name and without what it opens: the caller sets
// both, as CategoryMenu::LoadCategories does.
engine::GameObject* Browse::AddCategory(const std::string& imagePath, const std::string& title,
                                        const std::string& nrOfItems, std::shared_ptr<engine::Texture2D> sprite,
                                        bool useColor) {
    if (!_categoryTemplate || !_categoryParent) return nullptr;
    auto& tile = engine::Instantiate(*_categoryTemplate, _categoryParent.get());
    tile.SetActive(true);
    auto* collection = tile.GetComponent<Collection>();
    if (!collection) collection = tile.AddComponent<Collection>();
    collection->CreateCollection(imagePath, title, nullptr, nrOfItems, std::move(sprite), useColor);
    if (auto* button = tile.GetComponent<ui::Button>()) {
        engine::Ref<engine::GameObject> self(&tile);
        // The CategoryItem is looked up at the tap, not now, because the caller may add it only
        // after this method has returned.
        button->onClick.Bind(*this, [self] {
            if (!self) return;
            if (auto* item = self->GetComponent<CategoryItem>()) item->OnMenuItemClick();
        });
    }
    return &tile;
}

void Browse::RemoveAllCategories() {
    ClearRow(_categoryParent.get(), false);
    ClearRow(_highlightParent.get(), false);
}

std::shared_ptr<engine::Texture2D> Browse::GetMissingPrite() {
    // The empty check also keeps the modulo below from dividing by zero. With three pictures and
    // the index at 0, the calls give 1, 2, 0, 1; with one picture they give 0 each time.
    if (_placeHolderCategory.empty()) return nullptr;
    placeHolderIdx = (placeHolderIdx + 1) % static_cast<int>(_placeHolderCategory.size());
    return _placeHolderCategory[static_cast<size_t>(placeHolderIdx)];
}

// ---- favourites and get-started rows ----

engine::GameObject* Browse::AddFavorite(const std::string& name, const std::string& category, const std::string& price,
                                        bool isNew) {
    // The tile is returned without an object name being set. RemoveFavorite finds tiles by name,
    // so the caller has to name it with the product id.
    if (!_favoriteTemplate || !_favoriteParent) return nullptr;
    auto& tile = engine::Instantiate(*_favoriteTemplate, _favoriteParent.get());
    tile.SetActive(true);
    if (auto* labels = tile.GetComponent<Favorite>()) labels->CreateFavorite(name, category, price, isNew);
    tile.transform().SetAsFirstSibling();
    // Each new favourite hides the first placeholder still showing: with four placeholders, two
    // favourites leave two visible. The removal methods below do not show them again.
    for (auto& slot : _favoritePlaceHolders) {
        if (slot && slot->activeSelf()) {
            slot->SetActive(false);
            break;
        }
    }
    return &tile;
}

void Browse::RemoveFavorite(const std::string& prodId) {
    if (!_favoriteParent) return;
    for (int i = _favoriteParent->childCount() - 1; i >= 0; --i) {
        auto& child = _favoriteParent->GetChild(i)->gameObject();
        // Compares object names and does not stop at the first match, so duplicates of the same
        // product go too.
        if (child.name() == prodId) child.scene().Destroy(child);
    }
}

void Browse::RemoveAllFavorites() {
    if (!_favoriteParent) return;
    for (int i = _favoriteParent->childCount() - 1; i >= 0; --i) {
        auto& child = _favoriteParent->GetChild(i)->gameObject();
        // Inactive children stay in the row; only the visible tiles are destroyed.
        if (child.activeSelf()) child.scene().Destroy(child);
    }
}

engine::GameObject* Browse::AddGetStarted(const std::string& name, const std::string& category,
                                          const std::string& price, bool isNew) {
    if (!_favoriteTemplate || !_getStartedParent) return nullptr;
    // Get-started tiles use the favourites template but hide no placeholder. They too are returned
    // unnamed, and RemoveGetStarted matches on the name.
    auto& tile = engine::Instantiate(*_favoriteTemplate, _getStartedParent.get());
    tile.SetActive(true);
    if (auto* labels = tile.GetComponent<Favorite>()) labels->CreateFavorite(name, category, price, isNew);
    tile.transform().SetAsFirstSibling();
    return &tile;
}

void Browse::RemoveGetStarted(const std::string& id) {
    if (!_getStartedParent) return;
    for (int i = _getStartedParent->childCount() - 1; i >= 0; --i) {
        auto& child = _getStartedParent->GetChild(i)->gameObject();
        if (child.name() != id) continue;
        Debug::LogWarning()("Destroy non existent GetStarted: " + id);
        child.scene().Destroy(child);
    }
}

void Browse::OnClickAddCheckBrowse() {
    auto* placement = ExternalAssetController::instance;
    CATEGORYTYPE from = placement ? placement->IsFromCategory : CATEGORYTYPE::NONE;
    // A product chosen in the category list leads back to ProductView, one chosen in a
    // sub-category row to CategoryView. Any other origin, or no placement controller, leads to
    // BrowseView.
    const char* view = from == CATEGORYTYPE::CATVIEW      ? "ProductView"
                       : from == CATEGORYTYPE::SUBCATVIEW ? "CategoryView"
                                                          : "BrowseView";
    if (TilkController::instance && TilkController::instance->FSM) TilkController::instance->FSM->SwitchState(view);
    // Cleared after use, so a second call without a new choice in between goes to BrowseView.
    if (placement) placement->IsFromCategory = CATEGORYTYPE::NONE;
}

void Browse::CheckForEnjoyUsingRuvoZeltoMenu() {
    // This only hides the entry: with a stored value other than 1 it is left as it is, not shown
    // again.
    if (EnjoyUsingRuvoZeltoMenu && engine::PlayerPrefs::GetInt("Rated") == 1) EnjoyUsingRuvoZeltoMenu->SetActive(false);
}

}  // namespace zelto
