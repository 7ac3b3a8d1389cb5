/*
 * Fills the root-category tiles, the category view with its sub-category rows, and the product
 * lists. Opening a category view or a list takes a snapshot of the catalogue on the main thread,
 * lets a worker select from it, and posts the result back through TilkController::AddAction, where
 * ShowCategoryView or ShowList puts it on screen. Each of the two paths has a generation counter,
 * raised at every opening, so a result that arrives after a newer opening is dropped. The view
 * opened last also leaves its id in lastCategoryID, which a later ALLCAT list reads.
 */
#include "browse/CategoryMenu.h"

#include "browse/Browse.h"
#include "browse/CategoryItem.h"
#include "browse/ProductItem.h"
#include "browse/ProductMenu.h"
#include "browse/SearchBehaviour.h"
#include "browse/SubCategoryHolder.h"
#include "catalogue/AllDataBase.h"
#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/TealiumInitializer.h"
#include "engine/Log.h"
#include "placement/ExternalAssetController.h"
#include "platform/Collation.h"
#include "ui/Button.h"
#include "ui/LayoutGroup.h"
#include "ui/LayoutRebuilder.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "visualsearch/VisualSearch.h"

#include <algorithm>
#include <random>
#include <set>
#include <unordered_set>

namespace zelto {
namespace {

std::shared_ptr<ApiV2> Api() {
    return WebAPI::Instance().api;
}

void SwitchMain(const std::string& view) {
    if (TilkController::instance && TilkController::instance->FSM) TilkController::instance->FSM->SwitchState(view);
}

void HideSearchBottom() {
    if (SearchBehaviour::instance) SearchBehaviour::instance->HideBottom();
}

// Changes only the ASCII letters a to z. Other bytes, such as those of accented letters in UTF-8,
// pass through unchanged, so "café" becomes "CAFé".
std::string Upper(std::string text) {
    for (auto& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The ASCII counterpart of Upper, used to compare catalogue names without regard to case.
std::string Lower(std::string text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string CultureName() {
    return TilkController::instance ? TilkController::instance->Locale() : std::string();
}

// Sorts by the rules of the given culture and keeps categories with equal names in their incoming
// order. The comparison dereferences both pointers, so the list must hold no null entries.
void SortByName(std::vector<CategoryPtr>& categories, const std::string& culture) {
    platform::Collator collator(culture);
    std::stable_sort(categories.begin(), categories.end(), [&](const CategoryPtr& a, const CategoryPtr& b) {
        return collator.Less(a->CategoryName, b->CategoryName);
    });
}

// True as soon as one of the product's categories is among the ids; an empty id list matches
// nothing.
bool MeetsAny(const ProductModel& p, const std::vector<int>& ids) {
    for (int c : p.CategoryIdList)
        if (std::find(ids.begin(), ids.end(), c) != ids.end()) return true;
    return false;
}

void Track(const std::vector<std::string>& levels, const std::string& previous, const std::string& key,
           const std::string& name) {
    if (auto* analytics = TealiumInitializer::Instance)
        analytics->TrackEvent(levels, previous, "tap", "category_selected", {{key, name}}, "", true);
}

void RebuildNow(engine::GameObject* content) {
    // Does nothing for null content or for an object whose transform is not a RectTransform.
    auto* rt = content ? dynamic_cast<ui::RectTransform*>(&content->transform()) : nullptr;
    if (!rt) return;
    if (auto* fitter = content->GetComponent<ui::ContentSizeFitter>()) fitter->SetEnabled(true);
    // Marking only registers the content for a rebuild; the next call carries it out now, so the
    // new sizes are there when this function returns.
    ui::LayoutRebuilder::MarkLayoutForRebuild(*rt);
    ui::LayoutRebuilder::RebuildPending();
}

}  // namespace

const char* FilterName(FILTERCAT filter) {
    // There is no default case, so a compiler can warn when a new filter has no name here. The
    // return after the switch covers values outside the enumeration.
    switch (filter) {
        case FILTERCAT::NONE:
            return "NONE";
        case FILTERCAT::ALL:
            return "ALL";
        case FILTERCAT::HIGHLIGHTS:
            return "HIGHLIGHTS";
        case FILTERCAT::NEWPRODS:
            return "NEWPRODS";
        case FILTERCAT::ALLCAT:
            return "ALLCAT";
        case FILTERCAT::SEARCH:
            return "SEARCH";
        case FILTERCAT::CUSTOMCATALOGUE:
            return "CUSTOMCATALOGUE";
    }
    return "NONE";
}

// ---- snapshot ----

ProductPtr CatalogueSnapshot::Find(const std::string& id) const {
    // A linear scan that returns null when the id is absent. QueryList calls it once per listed
    // item, so the cost grows with both lists.
    for (const auto& p : products)
        if (p && p->ProductId == id) return p;
    return nullptr;
}

// Returns product ids in the snapshot's order. A product in several of the categories appears
// once: with ids 4 and 7, one that belongs to both is tested once and added once.
std::vector<std::string> CatalogueSnapshot::InCategories(const std::vector<int>& ids) const {
    std::vector<std::string> out;
    for (const auto& p : products) {
        if (!p || (modelsOnly && !p->Has3DAsset())) continue;
        if (MeetsAny(*p, ids)) out.push_back(p->ProductId);
    }
    return out;
}

CatalogueSnapshot CategoryMenu::TakeSnapshot() {
    CatalogueSnapshot snapshot;
    // The setting is copied with the products, so a worker applies the value that held when the
    // list was opened. Without an api, data stays null and the product list empty, and the workers
    // test for that.
    snapshot.modelsOnly = TilkController::LoadProductsWithAssetsOnly;
    if (auto api = Api()) {
        snapshot.data = api->AllData();
        snapshot.products = api->ProductDictionary().Values();
    }
    return snapshot;
}

// ---- lifecycle ----

void CategoryMenu::Awake() {
    if (scroller) {
        engine::Ref<CategoryMenu> self(this);
        // The handlers hold a reference that they test before use, and the connections are kept so
        // that OnDestroy can drop them.
        scrollConnections_.push_back(scroller->OnScroll.Subscribe([self](glm::vec2 v) {
            if (self) self->ScrollTest(v);
        }));
        // Reaching either end starts a short countdown that FixedUpdate finishes; reaching it
        // again in the meantime starts the count over.
        auto edge = [self] {
            if (self) self->testDisableCounter = 2;
        };
        scrollConnections_.push_back(scroller->OnReachTop.Subscribe(edge));
        scrollConnections_.push_back(scroller->OnReachBottom.Subscribe(edge));
    }
    // Without a row template there is no pool, which is why each later use tests the pointer
    // first.
    if (_subCategoryRowTemplate)
        _poolSubCatScrollers = std::make_unique<PoolManager<SubCategoryHolder>>(*_subCategoryRowTemplate,
                                                                                _poolBufferSubCat.get(), kSubRowPool);
}

void CategoryMenu::Start() {
    // The phone steps by 2 and has the wider limits, a span of 6000 against 2900 elsewhere.
    if (UIController::IsIphone()) {
        pageStep = 2;
        topLimitScroller = -2000;
        bottomLimitScroller = 4000;
    } else {
        pageStep = 3;
        topLimitScroller = -1000;
        bottomLimitScroller = 1900;
    }
}

void CategoryMenu::FixedUpdate() {
    if (testDisableCounter <= 0) return;
    // Counting from 2, the first fixed step leaves 1 and the second reaches 0 and runs TestDisable
    // once. The check above then keeps later steps idle until an end is reached again.
    if (--testDisableCounter == 0) TestDisable(0.01f);
}

void CategoryMenu::OnDestroy() {
    // Waits for running workers before the component goes away. Actions they have already queued
    // test their reference to this menu when they run.
    workers_.JoinAll();
    scrollConnections_.clear();
}

// Invoke finds its method here by text, so a method used with a delay needs an entry whose name
// matches the caller's spelling exactly, the triple n of RecalculateScrollerBeginnning included.
std::function<void()> CategoryMenu::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<CategoryMenu> table{
        {"ResetCatViewDelay", &CategoryMenu::ResetCatViewDelay},
        {"RecalculateScrollerBeginnning", &CategoryMenu::RecalculateScrollerBeginnning},
        {"RecalculateScroller", &CategoryMenu::RecalculateScroller}};
    return table.Bind(this, name);
}

// ---- root categories ----

engine::Routine CategoryMenu::LoadCategories() {
    DeleteCategories();
    // A reset still waiting from ResetCatView is cancelled, so it does not run in the middle of
    // the new content.
    CancelInvoke("ResetCatViewDelay");
    _items.clear();
    HideSearchBottom();
    auto api = Api();
    auto* browse = Browse::instance;
    auto* placement = ExternalAssetController::instance;
    std::vector<CategoryPtr> roots;
    bool fromFrontPage = false;
    // The full catalogue is consulted only when there is no front page. A front page without root
    // categories therefore leaves the list empty and does not fall through to the other source.
    if (api && api->FrontPageModel()) {
        if (api->FrontPageModel()->RootCategories) {
            fromFrontPage = true;
            for (const auto& c : *api->FrontPageModel()->RootCategories)
                if (c && !c->ThumbnailUrl.empty()) roots.push_back(c);
        }
    } else if (api && api->AllData()) {
        roots = api->AllData()->GetCategories(std::nullopt, true, false);
    }
    SortByName(roots, CultureName());
    // This also empties the highlight row, so highlights built earlier are gone after it.
    if (browse) browse->RemoveAllCategories();
    for (const auto& category : roots) {
        // The count is taken from the same source as the categories, which is what fromFrontPage
        // tells the placement controller.
        int count = placement ? placement->QtdProductsFromCategory(category->CategoryId, fromFrontPage) : 0;
        // A category needs more than kTileAbove products to get a tile; exactly that many is not
        // enough.
        if (count <= kTileAbove || !browse) continue;
        engine::GameObject* tile = browse->AddCategory(category->ThumbnailUrl, category->CategoryName,
                                                       std::to_string(count), browse->GetMissingPrite(), true);
        if (!tile) continue;
        tile->SetName(category->CategoryName);
        auto* item = tile->GetComponent<CategoryItem>();
        if (!item) item = tile->AddComponent<CategoryItem>();
        item->Create(this, category->CategoryId, category->CategoryName, true);
        _items.emplace_back(item);
        // The side list gets an entry with the same id and level as the tile, so a tap on either
        // opens the same category.
        if (AllCategoriesListItem && browse->AllCategoriesList) {
            auto& entry = engine::Instantiate(*AllCategoriesListItem, &browse->AllCategoriesList->transform());
            entry.SetActive(true);
            entry.SetName(tile->name());
            if (auto* text = entry.GetComponentInChildren<ui::Text>(true)) text->SetText(tile->name());
            auto* entryItem = entry.GetComponent<CategoryItem>();
            if (!entryItem) entryItem = entry.AddComponent<CategoryItem>();
            entryItem->Create(this, category->CategoryId, category->CategoryName, true);
        }
    }
    // The layout is rebuilt only at the end of the frame, once the tiles made above are all in
    // place.
    co_await engine::WaitForEndOfFrame();
    if (browse) RebuildNow(browse->BrowseViewContent.get());
}

// ---- opening a first-level category ----

void CategoryMenu::OnMenuItemClick(int id, bool) {
    // Taps are ignored while a category is opening. The flag is released by the finishing callback
    // for a category view, and at once for a product list.
    if (checkProcessing) return;
    HideSearchBottom();
    checkProcessing = true;
    auto api = Api();
    CategoryPtr category = api && api->AllData() ? api->AllData()->GetCategory(id, "", "") : nullptr;
    std::string name = category ? category->CategoryName : std::string();
    if (_titleSubcategories) _titleSubcategories->SetText(Upper(name));
    auto* placement = ExternalAssetController::instance;
    int count = placement ? placement->QtdProductsFromCategory(id, false) : 0;
    // Above the threshold the category opens as a view with sub-category rows; at or below it, the
    // products are shown directly as one list.
    if (count > kCategoryViewAbove) {
        SwitchMain("CategoryView");
        SetBackTarget("CategoryView");
        DeleteCategories();
        engine::Ref<CategoryMenu> self(this);
        LoadCategories(id, [self, name] {
            if (Browse::instance) Browse::instance->AddCollectionsToCategoryView(name);
            Track({name}, "camera_view", "category_selected", name);
            if (self) self->checkProcessing = false;
        });
        return;
    }
    SwitchMain("ProductView");
    // With the filter NONE, no group and a valid id, QueryList returns the products of the
    // category's whole subtree.
    OnMenuItemClickTemp(id, FILTERCAT::NONE, true, std::string(), "", std::nullopt, nullptr);
    // No need to wait for the worker here: if another list is opened meanwhile, ShowList drops the
    // older result by its generation.
    checkProcessing = false;
}

void CategoryMenu::SetBackTarget(const std::string& view) {
    if (!BackMenuButton) return;
    // Earlier handlers go first, so the button leads to one place only. An empty view name stops
    // after this and leaves the button without a target.
    BackMenuButton->onClick.Clear();
    if (view.empty()) return;
    if (auto* hub = TilkController::instance)
        hub->CreatePersistentListener(
            BackMenuButton->onClick, [](const std::string& target) { SwitchMain(target); }, view);
}

// ---- category view ----

void CategoryMenu::LoadCategories(int id, std::function<void()> onFinish) {
    // Opens the category view in two halves. This one resets the screen, shows the loader and
    // starts a worker; ShowCategoryView fills the rows when the worker's result reaches the main
    // thread.
    auto* browse = Browse::instance;
    if (browse && browse->ProductViewCollectionParent) {
        if (auto* rt = dynamic_cast<ui::RectTransform*>(browse->ProductViewCollectionParent.get()))
            rt->SetAnchoredPosition({0, 0});
    }
    if (_loaderSubs) _loaderSubs->SetActive(true);
    DeleteCategories();
    if (browse && browse->categoryHighlightsBase) browse->categoryHighlightsBase->SetActive(false);
    // The row area stays hidden until ShowCategoryView turns it on again, so the old rows do not
    // show while the worker runs.
    if (browse && browse->ProductViewCollectionParent)
        browse->ProductViewCollectionParent->gameObject().SetActive(false);
    HideSearchBottom();
    if (_baseSubNewProducts) _baseSubNewProducts->SetActive(false);
    // Returns the rows in use to their pool before the list of them is cleared.
    if (_poolSubCatScrollers) _poolSubCatScrollers->NewList(_poolBufferSubCat.get(), -1);
    listScrollSub.clear();
    _items.clear();
    // Kept for the ALLCAT filter, whose list covers the category opened last.
    lastCategoryID = id;

    // Opening category 5 and then 9 gives generations 1 and 2. When the result for 5 arrives it
    // still carries 1, no longer equals the counter and is dropped.
    const int generation = ++categoryGeneration_;
    CatalogueSnapshot snapshot = TakeSnapshot();
    const std::string culture = CultureName();
    // The random row's draw comes from the app's one random source, taken here on the main thread: a new
    // draw at each opening, the same draws in each run of a script.
    auto* placement = ExternalAssetController::instance;
    const unsigned drawSeed = placement ? static_cast<unsigned>(placement->random()) : 0u;
    auto* hub = TilkController::instance;
    engine::Ref<CategoryMenu> self(this);
    // The lambda is mutable so that it can move its results and the callback into the action it
    // posts, without copying them.
    workers_.Start(engine::ThreadPriority::Highest, [snapshot = std::move(snapshot), culture, hub, self, generation, id,
                                                     drawSeed, onFinish = std::move(onFinish)]() mutable {
        // Keyed by the child's position in the sorted list, so walking the map later gives the
        // rows in name order, with gaps where a child was skipped.
        std::map<int, TempCatData> rows;
        std::map<std::string, std::string> keyMap;
        std::vector<std::string> randomIds;
        if (snapshot.data) {
            auto& data = *snapshot.data;
            auto children = data.GetCategories(id, false, true);
            SortByName(children, culture);
            std::set<std::string> names;
            std::vector<int> childIds;
            for (size_t i = 0; i < children.size(); ++i) {
                const auto& child = children[i];
                // The id is recorded before the duplicate check. For children Chairs 11, Chairs 12
                // and Tables 13, the ids are 11, 12 and 13, but with enough products in each only
                // positions 0 and 2 become rows.
                childIds.push_back(child->CategoryId);
                if (!names.insert(child->CategoryName).second) continue;
                const auto& tree = data.GetSubCategories(child->CategoryId);
                int count = 0;
                // Counts stored in the catalogue are used when it has them; otherwise the products
                // of the child's subtree are counted from the snapshot.
                if (data.HasCatCount()) {
                    count = child->DBQtd();
                } else {
                    count = static_cast<int>(snapshot.InCategories(tree).size());
                }
                if (count <= kTileAbove) continue;
                TempCatData row;
                row.name = child->CategoryName;
                row.listCat = tree;
                row.qtd = count;
                for (const auto& p : snapshot.products) {
                    // The row takes the first matching products in snapshot order and then stops,
                    // while qtd keeps the full count.
                    if (static_cast<int>(row.listProds.size()) >= kProductsPerRow) break;
                    if (!p || (snapshot.modelsOnly && !p->Has3DAsset())) continue;
                    if (MeetsAny(*p, tree)) row.listProds.push_back(p);
                }
                rows.emplace(static_cast<int>(i), std::move(row));
            }
            // Maps a product's key to its id for the products directly in one of the child
            // categories. If two share a key, the later one replaces the earlier.
            for (const auto& p : snapshot.products)
                if (p && MeetsAny(*p, childIds)) keyMap[p->ProductKeyId] = p->ProductId;
            // Up to six distinct products of the category's subtree, drawn at random.
            std::vector<std::string> pool = snapshot.InCategories(data.GetSubCategories(id));
            // The same seed and pool repeat the draw with the same standard library. The standard
            // fixes the numbers mt19937 gives but not how shuffle uses them, so another library
            // may choose other products.
            std::mt19937 random(drawSeed);
            std::shuffle(pool.begin(), pool.end(), random);
            // A pool of 20 is cut to the limit, while a smaller one keeps its size, since resize
            // would otherwise pad it with empty ids.
            if (pool.size() > static_cast<size_t>(kRandomProducts)) pool.resize(kRandomProducts);
            randomIds = std::move(pool);
        }
        if (!hub) return;
        hub->AddAction([self, generation, id, rows = std::move(rows), keyMap = std::move(keyMap),
                        randomIds = std::move(randomIds), onFinish = std::move(onFinish)]() mutable {
            if (!self || generation != self->categoryGeneration_) return;
            self->ShowCategoryView(id, std::move(rows), std::move(keyMap), std::move(randomIds), std::move(onFinish));
        });
    });
}

void CategoryMenu::ShowCategoryView(int id, std::map<int, TempCatData> rows, std::map<std::string, std::string> keyMap,
                                    std::vector<std::string> randomIds, std::function<void()> onFinish) {
    auto* browse = Browse::instance;
    auto* menu = _productMenu ? _productMenu.get() : browse ? browse->ProductMenu.get() : nullptr;
    if (browse && browse->ProductViewCollectionParent)
        browse->ProductViewCollectionParent->gameObject().SetActive(true);
    // Takes back the product tiles handed out earlier, since the rows below draw from the same
    // pool as the product grid.
    if (menu && menu->Pool()) menu->poolProducts->NewList(menu->parentPool.get(), -1);
    for (auto& [key, row] : rows) {
        (void)key;
        SubCategoryHolder* holder = _poolSubCatScrollers ? _poolSubCatScrollers->GetNextObject() : nullptr;
        // An exhausted or absent row pool ends the loop; the rows placed so far stay and the
        // remaining ones are not shown.
        if (!holder) break;
        listScrollSub.emplace_back(holder);
        const std::string& name = row.name;
        if (menu && menu->ProductItemParent()) holder->transform().SetParent(menu->ProductItemParent(), false);
        if (holder->_label) holder->_label->SetText(name);
        holder->gameObject().SetName(name.empty() ? "subcategory" : name);
        if (holder->_horizontalScroll) holder->_horizontalScroll->SetEnabled(true);
        if (browse) holder->parentScroll = browse->CategoryTitleMask;
        // The row opens the first id of its subtree list. It is set up as not first-level, so a
        // tap leads to a product list and not to another category view.
        if (holder->_categoryItem && !row.listCat.empty()) {
            holder->_categoryItem->Create(this, row.listCat.front(), name, false);
        }
        if (holder->_productsContainer) holder->_productsContainer->SetActive(true);
        holder->canCheckScroll = true;
        float delay = 0;
        for (const auto& product : row.listProds) {
            ProductItem* tile = menu && menu->Pool() ? menu->poolProducts->GetNextObject() : nullptr;
            // When no tile is left the row stays with those it has, and the next row is still set
            // up.
            if (!tile) break;
            if (holder->_productsContainer)
                tile->transform().SetParent(&holder->_productsContainer->transform(), false);
            tile->gameObject().SetName("subcard");
            tile->filter = 100;
            tile->canCheckScroll = true;
            // The delay starts at 0 in each row and grows by kThumbnailStagger per tile, so the
            // third tile gets twice that value.
            tile->Create(menu, product, CATEGORYTYPE::SUBCATVIEW, delay);
            // Each tile is moved to the front, so the row shows the products in the reverse of
            // their order in listProds.
            tile->transform().SetAsFirstSibling();
            // The tiles come from the product pool, so their size for this kind of row is set at
            // each use instead of relying on what the last user left.
            if (auto* rt = dynamic_cast<ui::RectTransform*>(&tile->transform())) rt->SetSizeDelta({286, 380});
            if (auto* image = tile->ThumbnailImage()) {
                if (auto* rt = dynamic_cast<ui::RectTransform*>(&image->transform())) {
                    rt->SetSizeDelta({160, 160});
                    rt->SetAnchoredPosition({rt->anchoredPosition().x, -150});
                }
            }
            delay += ProductMenu::kThumbnailStagger;
        }
    }
    // The entry for the whole category is a fixed object. It is moved behind the rows just added
    // and pointed at the category now open.
    if (_allProdCategoryObject) {
        _allProdCategoryObject->transform().SetAsLastSibling();
        if (auto* item = _allProdCategoryObject->GetComponent<CategoryItem>()) item->_id = id;
    }
    auto* hub = TilkController::instance;
    engine::Ref<CategoryMenu> self(this);
    if (hub) {
        // The rest is posted as separate actions: first the new products, then the random ones,
        // then the caller's callback.
        hub->AddAction([self, keyMap = std::move(keyMap)] {
            if (!self) return;
            self->TestDisableSubs();
            // The new-products block starts hidden and is shown only once a matching product turns
            // up, so a category without any has no empty heading.
            if (self->_baseSubNewProducts) self->_baseSubNewProducts->SetActive(false);
            auto api = Api();
            if (keyMap.empty() || !api || !api->AllData()) return;
            auto news = api->AllData()->GetCustomData(1);
            if (static_cast<int>(news.size()) < kNewCataloguesNeeded) return;
            for (const auto& item : news.front()->AppCatalogueGroup.Items) {
                // The catalogue lists product keys. The map translates them to ids and also
                // filters, because it holds only products of this category's children.
                auto found = keyMap.find(item.Value);
                if (found == keyMap.end()) continue;
                auto product = api->GetItem(found->second);
                if (!product || !Browse::instance) continue;
                if (self->_baseSubNewProducts) self->_baseSubNewProducts->SetActive(true);
                Browse::instance->AddNews(product, self->_subNewParent.get(), true, CATEGORYTYPE::SUBCATVIEW, false);
            }
        });
        hub->AddAction([self, randomIds = std::move(randomIds)] {
            if (!self) return;
            auto api = Api();
            for (const auto& id : randomIds) {
                // The worker passed ids, not products, so each is looked up in the catalogue as it
                // is now; one that is no longer there is skipped.
                auto product = api ? api->GetItem(id) : nullptr;
                if (product && Browse::instance)
                    Browse::instance->AddNews(product, self->_subAllParent.get(), false, CATEGORYTYPE::SUBCATVIEW,
                                              false);
            }
            if (Browse::instance) RebuildNow(Browse::instance->BrowseViewContent.get());
        });
        hub->AddAction([onFinish = std::move(onFinish)] {
            if (onFinish) onFinish();
        });
    }
    if (_loaderSubs) _loaderSubs->SetActive(false);
    std::string name = _titleSubcategories ? _titleSubcategories->text : std::string();
    // Reports the number of rows really placed, which is lower than the number selected when the
    // row pool ran out.
    OnCategoryViewShown.Raise(name, static_cast<int>(listScrollSub.size()));
}

void CategoryMenu::DeleteCategories() {
    auto clear = [](engine::Transform* parent, bool keepViewAll) {
        if (!parent) return;
        // Runs from the last child down, so removing one does not shift the indexes still to be
        // visited.
        for (int i = parent->childCount() - 1; i >= 0; --i) {
            auto& child = parent->GetChild(i)->gameObject();
            if (keepViewAll && child.name() == "View All") continue;
            child.scene().Destroy(child);
        }
    };
    // These two rows keep their View All tile; the two below are emptied completely.
    clear(_subAllParent.get(), true);
    clear(_subNewParent.get(), true);
    clear(_subCatParent.get(), false);
    clear(_subHighLightsParent.get(), false);
}

void CategoryMenu::ResetCatView() {
    // The wait leaves the rows in place for 0.65 seconds after the call. LoadCategories for the
    // root tiles cancels a reset that is still waiting.
    Invoke("ResetCatViewDelay", 0.65);
}

void CategoryMenu::ResetCatViewDelay() {
    if (_poolSubCatScrollers) _poolSubCatScrollers->NewList(_poolBufferSubCat.get(), -1);
    TestDisableSubs();
}

// ---- opening a product list ----

std::string CategoryMenu::BackTarget(FILTERCAT filter, int id, bool recordHasParent, const std::string& groupId,
                                     std::optional<int> parentCategoryId) {
    // The tests run from most to least specific, so ALLCAT leads to the category view whatever the
    // other arguments say.
    if (filter == FILTERCAT::ALLCAT) return "CategoryView";
    // With a parent given, a record that has a parent itself, or an id below 0, leads to the
    // category view. Id 12 with a record at root level leads to the browse view.
    if (parentCategoryId) return recordHasParent || id < 0 ? "CategoryView" : "BrowseView";
    // A plain category below another one goes back to the category view. With an id below 0 the
    // result is empty, which SetBackTarget takes as no target at all.
    if (groupId.empty() && recordHasParent) return id >= 0 ? "CategoryView" : "";
    return "BrowseView";
}

std::vector<std::string> CategoryMenu::QueryList(const CatalogueSnapshot& snapshot, FILTERCAT filter, int id,
                                                 int recordId, const std::string& recordName,
                                                 const std::string& groupId, int lastCategory,
                                                 const std::vector<std::string>& seriesProducts) {
    // Runs on a worker and gets what it selects from through its arguments: the main thread
    // collects the snapshot, the series products and the last category beforehand. Without
    // catalogue data the result is empty.
    std::vector<std::string> out;
    if (!snapshot.data) return out;
    auto& data = *snapshot.data;
    switch (filter) {
        case FILTERCAT::CUSTOMCATALOGUE: {
            // The first named catalogue of that name; none gives an empty list.
            const std::string wanted = Lower(recordName);
            for (const auto& catalogue : data.GetCustomData(3)) {
                if (Lower(catalogue->CatalogueName) != wanted) continue;
                for (const auto& item : catalogue->AppCatalogueGroup.Items) {
                    if (!item.Assetobject) continue;
                    // A placed custom item is stored under a key built from its value and id:
                    // value "845" with id 3 gives "CUSTOM_8453". When the snapshot has no such
                    // product, the first one with the same global id is used instead.
                    std::string key = "CUSTOM_" + item.Value + std::to_string(item.Id);
                    if (snapshot.Find(key)) {
                        out.push_back(key);
                        continue;
                    }
                    if (item.GlobalProductId.empty()) continue;
                    for (const auto& p : snapshot.products) {
                        if (p && p->GlobalProductId == item.GlobalProductId) {
                            out.push_back(p->ProductId);
                            break;
                        }
                    }
                }
                break;
            }
            return out;
        }
        case FILTERCAT::HIGHLIGHTS:
            // Keeps the order of the series and drops ids that the snapshot does not have or that
            // the models-only setting excludes.
            for (const auto& pid : seriesProducts) {
                auto p = snapshot.Find(pid);
                if (p && (!snapshot.modelsOnly || p->Has3DAsset())) out.push_back(pid);
            }
            return out;
        case FILTERCAT::ALL:
            for (const auto& p : snapshot.products)
                if (p && (!snapshot.modelsOnly || p->Has3DAsset())) out.push_back(p->ProductId);
            return out;
        case FILTERCAT::ALLCAT: {
            // The id list is a copy, so adding the record's own id does not alter the catalogue.
            // An id that is already in it does no harm, because a product is matched only once.
            std::vector<int> ids = data.GetSubCategories(lastCategory);
            ids.push_back(recordId);
            return snapshot.InCategories(ids);
        }
        case FILTERCAT::NONE:
            // A valid id means the subtree of the record. Below 0 there is no category to search,
            // and the case goes on to the product groups.
            if (id >= 0) return snapshot.InCategories(data.GetSubCategories(recordId));
            [[fallthrough]];
        case FILTERCAT::NEWPRODS:
        case FILTERCAT::SEARCH:
            // For NEWPRODS and SEARCH a valid id gives an empty list; only an id below 0 reaches
            // the group search.
            if (id >= 0) return out;
            {
                std::string wanted = Upper(groupId);
                for (const auto& grouping : data.ProductGroups) {
                    if (Upper(grouping.ProductGroup.GroupName) != wanted) continue;
                    for (int pid : grouping.ProductIdList) {
                        std::string text = std::to_string(pid);
                        // Groups with the same name are merged and the first occurrence of a
                        // product is kept: 5, 7 and 7, 9 give 5, 7, 9.
                        if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
                    }
                }
                Debug::LogError()("GetProductGroup");
            }
            return out;
    }
    return out;
}

void CategoryMenu::OnMenuItemClickTemp(int id, FILTERCAT filter, bool toggle, const std::string& catTempName,
                                       const std::string& groupId, std::optional<int> parentCategoryId,
                                       std::function<void()> onFinished) {
    HideSearchBottom();
    auto* browse = Browse::instance;
    auto* menu = _productMenu ? _productMenu.get() : browse ? browse->ProductMenu.get() : nullptr;
    // The grid is emptied before the query starts, so products of the previous list are not shown
    // under the new one.
    if (menu) menu->DeleteAllProducts();
    tempViewAction = onFinished;
    if (SearchBehaviour::instance) SearchBehaviour::instance->DisableSearchElements();
    auto api = Api();
    // A group id selects a series or collection; without one the record is the category with the
    // given id. It stays null when there is no catalogue or no match, and the code below allows
    // for that.
    CategoryPtr record = api && api->AllData() ? (!groupId.empty() ? api->GetSeriesOrCollection(groupId, catTempName)
                                                                   : api->AllData()->GetCategory(id, "", ""))
                                               : nullptr;
    if (UIController::instance && UIController::instance->searchObj)
        UIController::instance->searchObj->SetActive(false);
    std::string recordName = record ? record->CategoryName : std::string();
    // An item without a category id is shown under its tile's title, but only if its record was
    // found; otherwise the name stays empty.
    if (id < 0 && !catTempName.empty() && record) recordName = catTempName;
    const bool recordHasParent = record && record->ParentCategoryId.has_value();
    SetBackTarget(BackTarget(filter, id, recordHasParent, groupId, parentCategoryId));
    // An empty list stands in until ShowList stores the result, so ids of the previous list are
    // not used in the meantime.
    productIDs = std::make_shared<const std::vector<std::string>>();
    if (scroller) scroller->SetupBounds(false, false, true);

    // Each opening has its own result; a newer opening makes this one's show step a no-op.
    const int generation = ++listGeneration_;
    CatalogueSnapshot snapshot = TakeSnapshot();
    std::vector<std::string> seriesProducts;
    // Fetched here because QueryList has no access to the api; it sees only the snapshot and this
    // copy.
    if (filter == FILTERCAT::HIGHLIGHTS && record && api) {
        if (auto list = api->GetSeriesOrCollectionProducts(record->CatalogueId)) seriesProducts = *list;
    }
    // A series or collection can be opened with an id of -1, so the record's own id is used when
    // there is one.
    const int recordId = record ? record->CategoryId : id;
    std::string title = recordName;
    // These two lists show the translated label for discovering everything instead of the record's
    // name, and an empty title when there is no language controller.
    if (filter == FILTERCAT::ALLCAT || filter == FILTERCAT::ALL) {
        auto* language = LanguageController::Instance();
        title = Upper(language ? language->GetTranslation("browse_label_discover_all") : std::string());
    }
    auto* hub = TilkController::instance;
    engine::Ref<CategoryMenu> self(this);
    workers_.Start(
        engine::ThreadPriority::Highest,
        [snapshot = std::move(snapshot), seriesProducts = std::move(seriesProducts), filter, id, recordId, recordName,
         groupId, lastCategory = lastCategoryID, hub, self, generation, title, toggle] {
            engine::PlatformLog::Log("filter = " + std::string(FilterName(filter)) + ", id = " + std::to_string(id));
            auto result = std::make_shared<std::vector<std::string>>(
                QueryList(snapshot, filter, id, recordId, recordName, groupId, lastCategory, seriesProducts));
            if (!hub) return;
            hub->AddAction([self, generation, result, title, toggle] {
                if (self) self->ShowList(generation, result, title, toggle);
            });
        });
    // Called without waiting for the worker, so the callback, such as the view switch from
    // CategoryItem, can run while the list is still being selected.
    if (onFinished) onFinished();
    Track({"product_listing", recordName}, "product_listing", "subcategory_selected", recordName);
}

void CategoryMenu::ShowList(int generation, std::shared_ptr<std::vector<std::string>> result, std::string title,
                            bool toggle) {
    if (generation != listGeneration_) return;  // a newer opening owns the grid now
    // The grid's id list and the result are the same vector, shared and not copied.
    productIDs = result;
    auto* browse = Browse::instance;
    auto* menu = _productMenu ? _productMenu.get() : browse ? browse->ProductMenu.get() : nullptr;
    if (!menu) return;
    // Only the first page becomes tiles now. GetEndOfPage must not exceed the size of the result,
    // or the range would run past its end.
    std::vector<std::string> page(result->begin(), result->begin() + GetEndOfPage());
    engine::Ref<CategoryMenu> self(this);
    // The callback slides the list view in, redraws the grid and asks for the scroll limits to be
    // recalculated half a second later. Both references are tested because either object may be
    // gone by then.
    menu->LoadProductsTemp(
        [self, menu = engine::Ref<ProductMenu>(menu)](std::vector<engine::GameObject*>) {
            if (Browse::instance && Browse::instance->ProductViewTempAnim)
                Browse::instance->ProductViewTempAnim->AnimateIn();
            if (menu) menu->ForceRedraw();
            if (self) self->Invoke("RecalculateScrollerBeginnning", 0.5);
        },
        &title, page, toggle);
    // Reports the full number of products and the number on the first page separately.
    OnListShown.Raise(title, static_cast<int>(result->size()), static_cast<int>(page.size()));
}

void CategoryMenu::MoveToSearchTabExtra() {
    auto* browse = Browse::instance;
    auto* menu = _productMenu ? _productMenu.get() : browse ? browse->ProductMenu.get() : nullptr;
    // When the user comes back from a visual search, the products already in the grid are kept.
    bool backFromSearch = VisualSearch::Instance && VisualSearch::Instance->GotHereFromSearch;
    if (menu && !backFromSearch) menu->DeleteAllProducts();
    if (!BackMenuButton) return;
    // Replaces the single view switch that SetBackTarget installed. From here the button slides
    // the product list out, brings the browse view in and ends the search state.
    BackMenuButton->onClick.Clear();
    if (menu) menu->ResetLabel();
    BackMenuButton->onClick.Bind(*this, [] {
        if (Browse::instance && Browse::instance->ProductViewTempAnim)
            Browse::instance->ProductViewTempAnim->AnimateOut();
    });
    BackMenuButton->onClick.Bind(*this, [] {
        if (Browse::instance && Browse::instance->BrowseViewAnim()) Browse::instance->BrowseViewAnim()->AnimateIn2();
    });
    BackMenuButton->onClick.Bind(*this, [] {
        if (SearchBehaviour::instance && SearchBehaviour::instance->FsmSearch)
            SearchBehaviour::instance->FsmSearch->SwitchState("FsmSearchExit");
    });
}

}  // namespace zelto
