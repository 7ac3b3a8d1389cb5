/*
 * Tests the product grid and the tiles around it: how tiles are pooled, filled, recycled while
 * scrolling and given back, and how highlights and news are ordered. A test publishes a catalogue
 * first and then fills the grid, either directly through LoadProductsTemp or through the menu with
 * OpenAll. Scrolling is imitated by moving tiles by hand and calling TestDisable with a delta. The
 * thumbnail and tracking tests talk to a local server, so they wait in real time as well as on the
 * scene's clock.
 */
#include "browse/ProductItem.h"

#include "browse/Collection.h"
#include "browse/Favorite.h"
#include "core/AnimationAndSound.h"
#include "browse/ProductMenu.h"
#include "browse/SubCategoryHolder.h"
#include "catalogue/RuvoSettings.h"
#include "core/PressManager.h"
#include "tests/browse/BrowseFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "ui/LayoutGroup.h"
#include "visualsearch/VisualSearch.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace zelto::test {
namespace {

const char* kFlat = R"([{"CategoryId":1,"CategoryName":"All","ThumbnailUrl":"x"}])";

class ProductTilesTest : public BrowseFixture {
protected:
    // Gives p0, p1 and so on, the ids by which the products of the catalogue helper are found.
    std::vector<std::string> Ids(int count) {
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i) ids.push_back("p" + std::to_string(i));
        return ids;
    }
    // Opens every product as the open list and waits for its first page.
    void OpenAll() {
        menu()->OnMenuItemClickTemp(0, FILTERCAT::ALL, true, "", "", std::nullopt, nullptr);
        Settle();
    }
    // The local y of the scrolled content. Recycling shifts it by whole rows to make up for tiles
    // that left the top.
    float ContentY() const { return menu()->scroller->transform().localPosition().y; }
};

TEST_F(ProductTilesTest, AListLongerThanThePoolGrowsItAndEveryTileIsHandedOutOnce) {
    auto products = Products(60, 1);
    products[3].name = "";  // an empty name must not make its tile look free
    Catalogue(kFlat, products);
    auto* pool = grid()->Pool();
    // The pool starts with 50 tiles, so 60 products force it to grow by ten.
    ASSERT_EQ(pool->listObjects.size(), 50u);
    grid()->LoadProductsTemp(nullptr, nullptr, Ids(60), false);
    EXPECT_EQ(pool->listObjects.size(), 60u);
    // A tile handed out twice would fall together in the set and bring the count below 60.
    std::set<ProductItem*> distinct;
    for (auto* tile : GridTiles()) distinct.insert(tile);
    EXPECT_EQ(distinct.size(), 60u);
    // With 60 of 60 tiles taken, one more request has to create the 61st. A pool that took an
    // empty name for a free tile would return the tile of p3 instead.
    ProductItem* extra = pool->GetNextObject();
    EXPECT_EQ(distinct.count(extra), 0u) << "the nameless product's tile is still taken";
    EXPECT_EQ(pool->listObjects.size(), 61u);

    grid()->DeleteAllProducts();
    // The count is zero although one tile was taken straight from the pool, so that tile was given
    // back as well.
    EXPECT_EQ(pool->TakenCount(), 0u);
    EXPECT_EQ(pool->listObjects.size(), 61u) << "a pool never shrinks";
}

TEST_F(ProductTilesTest, AFailedThumbnailIsFetchedAgainEvery5sOnlyWhileItsTileShows) {
    LocalHttpServer server;
    server.Answer("/thumb.png", ScriptedAnswer::Status(404));
    Catalogue(kFlat, {{"p0", 1, 10, "Lamp", server.Url("/thumb.png")}});
    grid()->LoadProductsTemp(nullptr, nullptr, {"p0"}, false);
    ASSERT_EQ(GridTiles().size(), 1u);
    ProductItem* tile = GridTiles()[0];
    tile->transform().SetParent(&s.Create("Shown").transform());  // on an open screen
    // A cleared loader means the fetch has ended. The request count alone could be reached while
    // the answer is still on its way.
    ASSERT_TRUE(s.RunUntilReal([&] { return server.Count() >= 1 && !tile->loader; }));
    EXPECT_TRUE(tile->_thumbnailError->activeSelf());
    // Just short of the 5 s period, so a second request by now would be too early.
    s.Advance(4.5);
    EXPECT_EQ(server.Count(), 1u);
    // The retry timer follows the scene's clock while the request needs real time, so the scene is
    // advanced in small steps inside the real wait.
    ASSERT_TRUE(s.RunUntilReal([&] {
        s.Advance(0.1);
        return server.Count() >= 2;
    }));
    // Lets the second fetch end before the tile goes back, so that nothing is left running when
    // the count is checked.
    ASSERT_TRUE(s.RunUntilReal([&] { return !tile->loader; }));

    grid()->DeleteAllProducts();
    s.Advance(12);
    EXPECT_EQ(server.Count(), 2u) << "a tile back in the pool fetches nothing";
}

TEST_F(ProductTilesTest, HiddenPricesLeaveThePriceEmpty) {
    Catalogue(kFlat, Products(2, 1));
    hub->SetHiddenPrice(true);
    // The hidden price setting is made before this call, because the tiles get their texts while
    // they are filled.
    grid()->LoadProductsTemp(nullptr, nullptr, Ids(2), false);
    for (auto* tile : GridTiles()) EXPECT_EQ(tile->_favoriteScript->_price->text, "");
}

TEST_F(ProductTilesTest, ATestMovesTilesPastTheLimitsAPageAndCorrectsByOneRow) {
    Catalogue(kFlat, Products(40, 1));
    OpenAll();
    auto tiles = GridTiles();
    // One page is 18 tiles, fewer than the 40 products, so recycling moves a tile 18 products
    // ahead.
    ASSERT_EQ(tiles.size(), 18u);
    const float row = menu()->RowHeight();
    ASSERT_GT(row, 0);
    // Puts the named tiles at 5000, far above the upper limit, and the others at zero, where they
    // stay.
    auto place = [&](std::initializer_list<int> above) {
        for (auto* t : tiles) t->transform().SetPosition({0, 0, 0});
        for (int i : above) tiles[static_cast<size_t>(i)]->transform().SetPosition({0, 5000, 0});
    };
    const int start = menu()->currentPosition;

    place({0, 1});
    float y0 = ContentY();
    menu()->TestDisable(5);  // a delta of 5 moves nothing
    EXPECT_EQ(tiles[0]->idx, 0);
    // Tiles 0 and 1 go one page ahead, to 0 + 18 = 18 and 1 + 18 = 19, and are refilled with the
    // products there. The content moves by one row, not by one per tile.
    menu()->TestDisable(10);
    EXPECT_EQ(tiles[0]->idx, 18);
    EXPECT_EQ(tiles[1]->idx, 19);
    EXPECT_EQ(tiles[0]->productModel->ProductId, "p18");
    EXPECT_FLOAT_EQ(ContentY(), y0 - row) << "two tiles moved, one row corrected";
    EXPECT_EQ(menu()->currentPosition, start + menu()->pageStep);

    // Past the end: a tile whose next product is beyond the list stays, and nothing is corrected.
    place({2, 3});
    // One page further would be 30 + 18 = 48, beyond the 40 products.
    tiles[2]->idx = tiles[3]->idx = 30;
    y0 = ContentY();
    menu()->TestDisable(10);
    EXPECT_EQ(tiles[2]->idx, 30);
    EXPECT_FLOAT_EQ(ContentY(), y0);

    // A turn from back to forward moves the tiles above the limit to the end unrefilled, whole rows.
    menu()->grid->constraintCount = 3;
    place({4, 5, 6, 7, 8});
    // A last direction of -3 followed by a delta of 2 counts as a turn, so tiles move even though
    // a delta of 5 was too small above.
    menu()->currentDirection = -3;
    y0 = ContentY();
    menu()->TestDisable(2);
    EXPECT_EQ(tiles[4]->idx, 4);
    EXPECT_EQ(tiles[8]->transform().GetSiblingIndex(), static_cast<int>(tiles.size()) - 1);
    EXPECT_FLOAT_EQ(ContentY(), y0 - row) << "5 tiles over 3 columns is one row";
    EXPECT_EQ(menu()->currentDirection, 2);
}

// With exactly 18 products the first page is also the last: there is no next page to load and none
// before it.
TEST_F(ProductTilesTest, APageSizedListNeverRecyclesAndTheFirstPageNeverGoesBack) {
    Catalogue(kFlat, Products(18, 1));
    OpenAll();
    for (auto* tile : GridTiles()) {
        EXPECT_FALSE(tile->LoadNext());
        EXPECT_FALSE(tile->LoadPrev());
    }
}

TEST_F(ProductTilesTest, AnEdgeReachTestsTheGridTwoStepsLater) {
    Catalogue(kFlat, Products(3, 1));
    // Any value but zero would do; it shows that the delayed test clears the direction.
    menu()->currentDirection = 7;
    menu()->scroller->OnReachTop.Raise();
    EXPECT_EQ(menu()->testDisableCounter, 2);
    s.Advance(0.2);
    EXPECT_EQ(menu()->testDisableCounter, 0);
    EXPECT_EQ(menu()->currentDirection, 0);
}

TEST_F(ProductTilesTest, FarSubCategoryRowsHideTheirPreviews) {
    // The row is put into the tracked list by hand, with the flag that lets it be checked.
    auto* row = menu()->_poolSubCatScrollers->GetNextObject();
    row->canCheckScroll = true;
    menu()->listScrollSub = {row};
    // The limit itself still counts as near: the previews stay at 3500 and go at 3600.
    for (float y : {3500.f, 3600.f}) {
        row->transform().SetPosition({0, y, 0});
        menu()->TestDisableSubs();
        EXPECT_EQ(row->_productsContainer->activeSelf(), y <= 3500) << y;
    }
}

TEST_F(ProductTilesTest, AHighlightTitleIsUpperCasedForEveryLetterAndAFailedPictureGivesTheColourTile) {
    Catalogue(kFlat, Products(3, 1));
    std::vector<std::string> shown;
    // Subscribed before the first tile is made and kept in a variable, so that no report is
    // missed.
    auto c = Collection::OnPictureShown.Subscribe(
        [&](const std::string&, const std::string& kind) { shown.push_back(kind); });
    // The picture does not exist, which forces the failure. The à in the title lies outside ASCII,
    // so upper-casing byte by byte would leave it small.
    auto* tile = browse->AddCollection("7", FILTERCAT::HIGHLIGHTS, "LOCAL:Nowhere/none.png", "Salle à manger",
                                       "Collection", "1", browse->_highlightParent.get(), "g", std::nullopt);
    ASSERT_NE(tile, nullptr);
    s.StepFrames(2);
    EXPECT_EQ(tile->_title->text, "SALLE À MANGER");
    EXPECT_EQ(browse
                  ->AddCollection("8", FILTERCAT::HIGHLIGHTS, "", "Sommerö", "Collection", "1",
                                  browse->_highlightParent.get(), "g", std::nullopt)
                  ->_title->text,
              "SOMMERÖ");
    // The colour tile is expected because there is no placeholder picture; with one, the kind
    // reported could differ.
    ASSERT_EQ(browse->GetMissingPrite(), nullptr) << "no placeholder stands in";
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "colour");
}

TEST_F(ProductTilesTest, APlaceTapAfterAPhotoSearchReportsThePlacingToThePhotoSearchService) {
    LocalHttpServer server;
    server.Answer("/vs/track", ScriptedAnswer::Status(200, "ok"));
    s.Create("PressManager").AddComponent<PressManager>();
    auto* vs = s.Create("VisualSearch").AddComponent<VisualSearch>();
    s.StepFrames(1);
    auto& api = *WebAPI::Instance().api;
    auto settings = std::make_shared<RuvoSettings>();
    settings->VisualSearchURL = server.Url("/vs/");
    api.SetSettings(settings);
    // Set by hand, so the service counts as connected without a real exchange.
    api.VSApi()._connected = true;
    Catalogue(kFlat, Products(1, 1));
    grid()->LoadProductsTemp(nullptr, nullptr, Ids(1), false);
    ASSERT_EQ(GridTiles().size(), 1u);
    auto* tile = GridTiles()[0];
    // These two ids come back as query_id and product_id at the start of the request body.
    tile->productModel->query_id = "q-1";
    tile->productModel->id = "s-1";
    tile->productModel->PositionInVisualSearch = 2;
    // Marks the tap as coming from a photo search.
    vs->GotHereFromVS = true;
    tile->OnMenuItemClick();
    EXPECT_TRUE(s.RunUntilReal([&] { return server.Requests("/vs/track").size() == 1; }));
    // The API object is shared by the tests, so it is put back before the ASSERT below, which
    // would leave the test at once on failure. That ASSERT in turn guards the index [0].
    api.VSApi()._connected = false;
    api.SetSettings(nullptr);
    ASSERT_EQ(server.Requests("/vs/track").size(), 1u);
    EXPECT_TRUE(server.Requests("/vs/track")[0].body.starts_with("query_id=q-1&product_id=s-1&action=click-ar&"))
        << server.Requests("/vs/track")[0].body;
}

// The first highlight keeps its place and each later one goes in right behind it: A, then A B,
// then A C B. News items each go to the front, while View All stays last.
TEST_F(ProductTilesTest, HighlightsShowFirstThenTheRestInReverseAndNewsBeforeViewAll) {
    Catalogue(kFlat, Products(3, 1));
    for (const char* title : {"A", "B", "C"})
        browse->AddCollection(title, FILTERCAT::HIGHLIGHTS, "", title, "Collection", "1",
                              browse->_highlightParent.get(), title, std::nullopt);
    auto names = [](engine::Transform* row) {
        std::vector<std::string> out;
        for (int i = 0; i < row->childCount(); ++i) out.push_back(row->GetChild(i)->gameObject().name());
        return out;
    };
    EXPECT_EQ(names(browse->_highlightParent.get()), (std::vector<std::string>{"A", "C", "B"}));
    auto& api = WebAPI::Instance().api;
    const char* news[] = {"p0", "p1", "p2"};
    std::vector<std::string> expected;
    for (const char* id : news) {
        // The object in the row is named after the product, so the name has to be set before
        // AddNews.
        api->GetItem(id)->ProductName = std::string("N") + id;
        browse->AddNews(api->GetItem(id), browse->_newsParent.get(), false, CATEGORYTYPE::MAINVIEW, false);
    }
    EXPECT_EQ(names(browse->_newsParent.get()), (std::vector<std::string>{"Np2", "Np1", "Np0", "View All"}));
}

}  // namespace
}  // namespace zelto::test
