/*
 * Opens categories through the menu and checks which view, rows and products come out. The usual
 * path is to publish a catalogue, call one of the menu's opening methods, settle the scene, and
 * then read the current view, the sub-category rows or the grid tiles. Product counts steer much
 * of it: they decide between the two views and whether a category gets a row or tile. BackTarget
 * and QueryList are called on the class itself with all their input as arguments, so their edge
 * cases need no opened view.
 */
#include "browse/CategoryMenu.h"

#include "browse/CategoryItem.h"
#include "browse/SubCategoryHolder.h"
#include "tests/browse/BrowseFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace zelto::test {
namespace {

// Root 1 with children 11 ("Beds"), 12 ("Armchairs"), 13 (a second "Armchairs") and 14 ("Chairs"); root 2
// stands alone.
const char* kTree = R"([{"CategoryId":1,"CategoryName":"Rooms","ThumbnailUrl":"x"},
    {"CategoryId":11,"ParentCategoryId":1,"CategoryName":"Beds"},
    {"CategoryId":12,"ParentCategoryId":1,"CategoryName":"Armchairs"},
    {"CategoryId":13,"ParentCategoryId":1,"CategoryName":"Armchairs"},
    {"CategoryId":14,"ParentCategoryId":1,"CategoryName":"Chairs"},
    {"CategoryId":2,"CategoryName":"Spare","ThumbnailUrl":"x"}])";

class CategoryMenuTest : public BrowseFixture {};

TEST_F(CategoryMenuTest, AFirstLevelCategoryAbove49ProductsOpensTheCategoryView) {
    // The 49 products hang on child 11, yet they count for root 1, which stays just under the
    // limit. Root 2 holds its 50 directly and passes it. The third argument is the first id
    // number, which keeps the ids of the two groups apart.
    auto products = Products(49, 11);
    for (auto& p : Products(50, 2, 100)) products.push_back(p);
    Catalogue(kTree, products);
    struct Case {
        int id;
        const char* view;
    };
    for (const Case c : {Case{1, "ProductView"}, Case{2, "CategoryView"}}) {
        SCOPED_TRACE(c.id);
        // Both cases must start from the same view, or the second would begin in the view the
        // first one opened.
        hub->FSM->SwitchState("BrowseView");
        s.StepFrames(1);
        menu()->OnMenuItemClick(c.id, false);
        Settle();
        EXPECT_EQ(View(), c.view);
        EXPECT_FALSE(menu()->checkProcessing);
    }
}

TEST_F(CategoryMenuTest, ASubCategoryRowNeedsFiveProductsAndOneNameGivesOneRow) {
    // Beds 45, Armchairs (12) 5 and its namesake (13) 6, Chairs 4.
    auto products = Products(45, 11);
    // Together the four children hold 45 + 5 + 6 + 4 = 60 products, enough for root 1 to open the
    // category view that carries these rows.
    for (auto& p : Products(5, 12, 100)) products.push_back(p);
    for (auto& p : Products(6, 13, 200)) products.push_back(p);
    for (auto& p : Products(4, 14, 300)) products.push_back(p);
    Catalogue(kTree, products);
    menu()->OnMenuItemClick(1, false);
    Settle();
    ASSERT_EQ(View(), "CategoryView");
    std::vector<std::string> rows;
    for (auto& row : menu()->listScrollSub)
        if (row) rows.push_back(row->gameObject().name());
    // Name order; the first "Armchairs" (12) wins; Chairs with 4 gets none.
    EXPECT_EQ(rows, (std::vector<std::string>{"Armchairs", "Beds"}));
    // The row name cannot tell the two namesakes apart, so the id is checked. Category 12 wins
    // although 13 has more products, 6 against 5.
    ASSERT_TRUE(menu()->listScrollSub[0]->_categoryItem);
    EXPECT_EQ(menu()->listScrollSub[0]->_categoryItem->_id, 12);
}

TEST_F(CategoryMenuTest, TheBackTargetFollowsTheRecordAndTheCaller) {
    struct Case {
        FILTERCAT filter;
        int id;
        bool hasParent;
        const char* groupId;
        std::optional<int> parent;
        const char* target;
    };
    // Rows two to four share a given parent: hasParent or an id of -1 leads to the category view,
    // while a real id without hasParent leads to the browse view. With neither an id, a group nor
    // a parent to go by, the target is the empty string.
    const Case cases[] = {
        {FILTERCAT::ALLCAT, 5, false, "", std::nullopt, "CategoryView"},
        {FILTERCAT::NONE, 5, true, "", 1, "CategoryView"},
        {FILTERCAT::NONE, -1, false, "", 1, "CategoryView"},
        {FILTERCAT::NONE, 5, false, "", 1, "BrowseView"},
        {FILTERCAT::NONE, 11, true, "", std::nullopt, "CategoryView"},  // a sub-category row's item
        {FILTERCAT::NONE, -1, true, "", std::nullopt, ""},
        {FILTERCAT::NONE, 2, false, "", std::nullopt, "BrowseView"},           // a small root category
        {FILTERCAT::HIGHLIGHTS, -1, false, "77", std::nullopt, "BrowseView"},  // a highlight
    };
    for (const auto& c : cases)
        EXPECT_EQ(CategoryMenu::BackTarget(c.filter, c.id, c.hasParent, c.groupId, c.parent), c.target)
            << static_cast<int>(c.filter) << " " << c.id;
}

TEST_F(CategoryMenuTest, SearchWordsAndThePriceWindow) {
    std::vector<CatProduct> products{{"a", 11, 99, "Lamp Tall", ""},
                                     {"b", 11, 201, "Lamp Wide", ""},
                                     {"c", 11, 98.5, "Lamp Low", ""},
                                     {"d", 11, 150, "Sofa", ""}};
    Catalogue(kTree, products);
    // Ids come back in the order Search returns them. Passing -1 for both prices searches without
    // a price window.
    auto ids = [&](const std::string& text, float min, float max) {
        std::vector<std::string> out;
        for (const auto& p : menu()->Search(text, min, max)) out.push_back(p->ProductId);
        return out;
    };
    EXPECT_EQ(ids("lamp  tall", -1, -1), ids("lamp tall", -1, -1)) << "the empty middle word matches all";
    EXPECT_EQ(ids("lamp tall", -1, -1), (std::vector<std::string>{"a"}));
    // A lone blank holds no word to compare, so even the sofa matches.
    EXPECT_EQ(ids(" ", -1, -1), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Has to be read before the next call, because each search with a price window turns it on.
    EXPECT_FALSE(menu()->QueryWithPrice);
    // The window is a little wider than its limits: 1 outside passes on both sides, 1.5 below does
    // not. The sofa at 150 lies inside but fails on the word, so both conditions must hold.
    EXPECT_EQ(ids("lamp", 100, 200), (std::vector<std::string>{"a", "b"})) << "99 and 201 in, 98.5 out";
    EXPECT_TRUE(menu()->QueryWithPrice);
}

TEST_F(CategoryMenuTest, OfTwoOpeningsInOneFrameOnlyTheSecondListShows) {
    auto products = Products(3, 11);
    for (auto& p : Products(2, 2, 50)) products.push_back(p);
    Catalogue(kTree, products);
    // No frame runs between the two calls. Category 11 would show p0 to p2, so any of these ids in
    // the list or grid below would come from the overtaken opening.
    menu()->OnMenuItemClickTemp(11, FILTERCAT::NONE, true, "", "", std::nullopt, nullptr);
    menu()->OnMenuItemClickTemp(2, FILTERCAT::NONE, true, "", "", std::nullopt, nullptr);
    Settle(1);
    ASSERT_TRUE(menu()->productIDs);
    EXPECT_EQ(*menu()->productIDs, (std::vector<std::string>{"p50", "p51"}));
    std::vector<std::string> shown;
    for (auto* tile : GridTiles()) shown.push_back(tile->productModel->ProductId);
    EXPECT_EQ(shown, (std::vector<std::string>{"p50", "p51"}));
}

TEST_F(CategoryMenuTest, AMissingNamedCatalogueOrRecordGivesAnEmptyList) {
    Catalogue(kTree, Products(3, 11));
    auto snapshot = CategoryMenu::TakeSnapshot();
    EXPECT_TRUE(CategoryMenu::QueryList(snapshot, FILTERCAT::CUSTOMCATALOGUE, -1, 3, "nothing", "3", -1, {}).empty());
    EXPECT_TRUE(CategoryMenu::QueryList(snapshot, FILTERCAT::HIGHLIGHTS, -1, -1, "", "404", -1, {}).empty());
    EXPECT_TRUE(CategoryMenu::QueryList({}, FILTERCAT::ALL, 0, 0, "", "", -1, {}).empty()) << "no catalogue";
    menu()->OnMenuItemClickTemp(-1, FILTERCAT::CUSTOMCATALOGUE, true, "NOTHING", "3", std::nullopt, nullptr);
    Settle();
    // The list must be set and empty, which differs from no list at all. The check also guards the
    // dereference that follows.
    ASSERT_TRUE(menu()->productIDs);
    EXPECT_TRUE(menu()->productIDs->empty());
    EXPECT_TRUE(GridTiles().empty());
}

TEST_F(CategoryMenuTest, RootCategoriesNeedMoreThanFourProductsAndSortByName) {
    const char* roots = R"([{"CategoryId":1,"CategoryName":"Zimmer","ThumbnailUrl":"x"},
        {"CategoryId":2,"CategoryName":"Ähnlich","ThumbnailUrl":"x"},
        {"CategoryId":3,"CategoryName":"Bad","ThumbnailUrl":"x"},
        {"CategoryId":4,"CategoryName":"Keller"}])";
    // Five is the smallest count that passes. Keller has the most products of the four and still
    // gets no tile, so the count alone is not enough.
    auto products = Products(5, 1);
    for (auto& p : Products(5, 2, 10)) products.push_back(p);
    for (auto& p : Products(4, 3, 20)) products.push_back(p);
    for (auto& p : Products(9, 4, 30)) products.push_back(p);
    Catalogue(roots, products);
    // This overload is a coroutine and does its work only while frames are stepped, hence the two
    // frames before the tiles are read.
    browse->StartCoroutine(menu()->LoadCategories());
    s.StepFrames(2);
    std::vector<std::string> tiles;
    for (auto& item : menu()->_items)
        if (item) tiles.push_back(item->tempName);
    // "Ä" sorts with "A"; Bad has 4; Keller has no picture.
    EXPECT_EQ(tiles, (std::vector<std::string>{"Ähnlich", "Zimmer"}));
}

}  // namespace
}  // namespace zelto::test
