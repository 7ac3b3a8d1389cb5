#pragma once

// The browse screen's engine for lists. It builds the root-category tiles, opens a category (a large one
// as the category view with a row per sub-category, a small one as a product list), opens product lists
// of a category, series, collection, named catalogue or product group, runs the query side of the text
// search, and holds the open list with the paging state that moves a page of tiles through it as the user
// scrolls. Catalogue scans run on worker threads over a snapshot of the catalogue taken when the list
// opens, so a market reload cannot change what they read; their results come back through the hub's
// action queue, and the result of a list opening that a newer one has replaced is dropped. Main thread
// otherwise.

#include "browse/PoolManager.h"
#include "core/FSScrollController.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Worker.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class GridLayoutGroup;
class Text;
}  // namespace ui

namespace zelto {

class AllDataBase;
class CategoryItem;
class ProductItem;
class ProductMenu;
class ProductModel;
class SubCategoryHolder;

// What a product list shows.
enum class FILTERCAT { NONE = 0, ALL = 1, HIGHLIGHTS = 2, NEWPRODS = 3, ALLCAT = 4, SEARCH = 5, CUSTOMCATALOGUE = 6 };
const char* FilterName(FILTERCAT filter);

// What the list workers read: the catalogue and the store's products as they were when the list opened.
struct CatalogueSnapshot {
    std::shared_ptr<AllDataBase> data;
    std::vector<std::shared_ptr<ProductModel>> products;  // store order
    bool modelsOnly = false;

    std::shared_ptr<ProductModel> Find(const std::string& id) const;
    // Products, in store order, whose categories meet `ids` (models only when limited to them).
    std::vector<std::string> InCategories(const std::vector<int>& ids) const;
};

// What the category view's worker gathers for one sub-category.
struct TempCatData {
    std::string name;  // the sub-category's, as the snapshot had it
    std::vector<int> listCat;
    std::vector<std::shared_ptr<ProductModel>> listProds;
    int qtd = 0;
};

class CategoryMenu : public engine::Behaviour {
    ENGINE_COMPONENT(CategoryMenu)

public:
    static constexpr int kCategoryViewAbove = 49;  // products, for a first-level category
    static constexpr int kTileAbove = 4;           // products, for a tile or a row
    static constexpr int kSubRowPool = 20;
    static constexpr int kProductsPerRow = 4;
    static constexpr int kRandomProducts = 6;
    static constexpr int kNewCataloguesNeeded = 6;

    // What the screen shows now, for whoever watches (the trace): a category view's rows are built; a
    // list's first page is shown; the open list moved by a row (the first and last list positions shown).
    static inline engine::Event<void(const std::string& name, int rows)> OnCategoryViewShown;
    static inline engine::Event<void(const std::string& title, int products, int page)> OnListShown;
    static inline engine::Event<void(int first, int last)> OnPageMoved;

    // Scene settings.
    engine::Ref<ui::Button> BackMenuButton;
    engine::Ref<FSScrollController> scroller;
    engine::Ref<ui::GridLayoutGroup> grid;  // the product grid's layout
    engine::Ref<engine::GameObject> AllCategoriesListItem;
    engine::Ref<engine::Transform> _subHighLightsParent, _subNewParent, _subCatParent, _subAllParent;
    engine::Ref<ProductMenu> _productMenu;
    engine::Ref<ui::Text> _titleSubcategories;
    engine::Ref<engine::GameObject> _baseSubNewProducts;
    engine::Ref<engine::GameObject> _subCategoryRowTemplate;
    engine::Ref<engine::GameObject> _allProdCategoryObject;
    engine::Ref<engine::Transform> _poolBufferSubCat;
    engine::Ref<engine::GameObject> _loaderSubs;
    engine::Ref<engine::GameObject> _placeholderNothingFound, _reportBugs;
    int pageSize = 18;

    std::vector<engine::Ref<CategoryItem>> _items;
    std::shared_ptr<const std::vector<std::string>> productIDs;  // the open list
    int lastCategoryID = -1;
    bool checkProcessing = false;
    bool QueryWithPrice = false;
    std::function<void()> tempViewAction;
    std::unique_ptr<PoolManager<SubCategoryHolder>> _poolSubCatScrollers;

    // Paging (CategoryMenuPaging.cpp).
    std::vector<engine::Ref<ProductItem>> listScroll;
    std::vector<engine::Ref<SubCategoryHolder>> listScrollSub;
    float accSub = 100;
    int topLimitScroller = -500, bottomLimitScroller = 2000;
    int testDisableCounter = 0;
    int pageStep = 3;
    int currentPosition = 0;
    int currentDirection = 0;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    const std::string& currencyCode() const { return currencyCode_; }

    // Root categories; started after every successful catalogue download.
    engine::Routine LoadCategories();
    // The category view of `id`.
    void LoadCategories(int id, std::function<void()> onFinish);
    void OnMenuItemClick(int id, bool toggle);
    virtual void OnMenuItemClickTemp(int id, FILTERCAT filter, bool toggle, const std::string& catTempName,
                                     const std::string& groupId, std::optional<int> parentCategoryId,
                                     std::function<void()> onFinished);
    void DeleteCategories();
    void ResetCatView();
    void ResetCatViewDelay();
    void MoveToSearchTabExtra();

    // Search (CategoryMenuSearch.cpp). Prices below 0 mean no price window.
    void ResetSearch(const std::string& txt, float delay, float minPrice, float maxPrice,
                     std::function<void()> onFinish);
    void StopSearch();
    std::vector<std::shared_ptr<ProductModel>> Search(const std::string& txt, float minPrice, float maxPrice);
    void DoSearch(const std::string& search, const std::vector<std::shared_ptr<ProductModel>>& listItem);
    engine::Routine DoSearchTimed(std::string txt, float time, float minPrice, float maxPrice,
                                  std::function<void()> onFinish);

    // Paging (CategoryMenuPaging.cpp).
    std::shared_ptr<ProductModel> GetData(int idx) const;
    int GetEndOfPage() const;
    void ScrollTest(glm::vec2 v);
    void TestDisable(float y);
    bool CheckDirection(int dir, float y);
    void RecalculateScroller();
    void RecalculateScrollerBeginnning();
    void TestDisableSubs();
    void ScrollTestSub(glm::vec2 v);
    float RowHeight() const;

    // The snapshot the next worker reads; taken on the main thread.
    static CatalogueSnapshot TakeSnapshot();
    // The back button's target for a list opening; empty for none.
    static std::string BackTarget(FILTERCAT filter, int id, bool recordHasParent, const std::string& groupId,
                                  std::optional<int> parentCategoryId);
    // The list query of an opening, on the worker.
    static std::vector<std::string> QueryList(const CatalogueSnapshot& snapshot, FILTERCAT filter, int id, int recordId,
                                              const std::string& recordName, const std::string& groupId,
                                              int lastCategoryID, const std::vector<std::string>& seriesProducts);
    // Joins the running workers (tests, shutdown).
    void JoinWorkers() { workers_.JoinAll(); }

private:
    void SetBackTarget(const std::string& view);
    void ShowCategoryView(int id, std::map<int, TempCatData> rows, std::map<std::string, std::string> keyMap,
                          std::vector<std::string> randomIds, std::function<void()> onFinish);
    void ShowList(int generation, std::shared_ptr<std::vector<std::string>> result, std::string title, bool toggle);
    engine::Routine LayoutBrowseContent();

    std::string currencyCode_;
    int listGeneration_ = 0;
    int categoryGeneration_ = 0;
    engine::Coroutine searchRoutine_;
    std::vector<engine::Connection> scrollConnections_;
    engine::WorkerGroup workers_{"the category menu's query"};  // last: joined before the rest goes
};

}  // namespace zelto
