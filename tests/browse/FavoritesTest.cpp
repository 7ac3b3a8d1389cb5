/*
 * Follows favourites from the stored text to the tiles on the browse screen and back. The menu
 * keeps its tiles by product id, while PlayerPrefs holds global ids joined by semicolons under a
 * key made from the locale's country. Adding or removing a favourite rewrites that text from the
 * tiles the menu holds, looking the products up in the published store, so the store has to be
 * published before favourites are loaded or added. The "get started" row uses the same kind of
 * tile but keeps its own order and stores no favourites.
 */
#include "browse/FavoriteContainer.h"
#include "browse/Favorite.h"
#include "browse/FavoriteMenu.h"
#include "engine/PlayerPrefs.h"
#include "tests/browse/BrowseFixture.h"
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

// The browse screen with its favourites panel over a store of three products (global ids G1..G3).
class FavoritesTest : public BrowseFixture {
protected:
    FavoritesTest() {
        // Stored preferences must be gone before a test writes its own, or favourites of an
        // earlier test would be loaded. The locale gives the key "us_favorites" used throughout.
        engine::PlayerPrefs::DeleteAll();
        hub->SetLocale("en-us");
        auto data = ParseCatalogue(
            R"({"Categories":[],"Products":[{"ProductId":"p1","GlobalProductId":"G1","ProductName":"One"},)"
            R"({"ProductId":"p2","GlobalProductId":"G2","ProductName":"Two"},)"
            R"({"ProductId":"p3","GlobalProductId":"G3","ProductName":"Three"}]})");
        // GoogleTest's fatal assertions cannot be used in a constructor, so this one is non-fatal.
        EXPECT_TRUE(data);
        WebAPI::Instance().api->PublishStore(BuildProductStore(data.value(), false));
        favorites = browse->FavoriteMenu.get();
    }

    // Product ids of the favourite tiles in row order, after the frame's destroys.
    std::vector<std::string> Row() {
        s.StepFrames(1);
        std::vector<std::string> out;
        auto* row = browse->_favoriteParent.get();
        for (int i = 0; i < row->childCount(); ++i)
            if (auto* tile = row->GetChild(i)->gameObject().GetComponent<FavoriteContainer>())
                out.push_back(tile->publicProductID);
        return out;
    }
    // Placeholders fill the row up to four places: two favourites leave 2 shown, three leave 1,
    // none leaves 4.
    int Placeholders() const {
        int shown = 0;
        for (auto& slot : browse->_favoritePlaceHolders) shown += slot->activeSelf() ? 1 : 0;
        return shown;
    }

    FavoriteMenu* favorites = nullptr;
};

TEST_F(FavoritesTest, StoredGlobalIdsLoadNewestFirstAndRemovingAllLeavesNone) {
    // Both keys are filled so that the test can tell which is read: G3 stands only under the older
    // one and must not appear. The text runs from oldest to newest, the row the other way round.
    engine::PlayerPrefs::SetString("us_favorites", "G1;G2");
    engine::PlayerPrefs::SetString("en-us_favorites", "G3");
    favorites->LoadFavorites();
    EXPECT_EQ(Row(), (std::vector<std::string>{"p2", "p1"}));
    EXPECT_EQ(Placeholders(), 2);
    EXPECT_EQ(favorites->_count->text, " (2)");

    favorites->Favorites.at("p1")->Unfavorite(false);
    EXPECT_EQ(engine::PlayerPrefs::GetString("us_favorites"), "G2");
    favorites->Favorites.at("p2")->Unfavorite(false);
    EXPECT_TRUE(favorites->Favorites.empty()) << "the locale's older key is not read back";
    EXPECT_TRUE(Row().empty());
    EXPECT_EQ(Placeholders(), 4);
    // The key stays behind with an empty value, since the fallback "absent" would come back if it
    // were missing. Its presence is what keeps the older key from being used again.
    EXPECT_EQ(engine::PlayerPrefs::GetString("us_favorites", "absent"), "");
}

TEST_F(FavoritesTest, WithoutACountryKeyTheLocalesKeyIsReadAndRewrittenAsGlobalIds) {
    // Mixes the forms an entry can take: a product id, an unknown id, an empty entry and a global
    // id. The first and last are found and both are written back as global ids.
    engine::PlayerPrefs::SetString("en-us_favorites", "p3;gone;;G1");
    favorites->LoadFavorites();
    EXPECT_EQ(Row(), (std::vector<std::string>{"p1", "p3"}));
    EXPECT_EQ(engine::PlayerPrefs::GetString("us_favorites"), "G3;G1") << "stored order, unknown ids dropped";

    favorites->AddFavorites("p2", false, false);
    // A repeated id and an unknown one change nothing, so three calls add a single entry.
    favorites->AddFavorites("p2", false, false);
    favorites->AddFavorites("nothere", false, false);
    EXPECT_EQ(engine::PlayerPrefs::GetString("us_favorites"), "G3;G1;G2");
    EXPECT_EQ(Placeholders(), 1);
}

TEST_F(FavoritesTest, ALocaleTooShortForACountryStoresNothing) {
    EXPECT_EQ(FavoriteMenu::CountryKey("en-US"), "us_favorites");
    // One letter after the dash is not enough for a country, so there is no key. The case above
    // also shows that the country is put in lower case.
    EXPECT_EQ(FavoriteMenu::CountryKey("en-u"), "");
    hub->SetLocale("en");
    favorites->AddFavorites("p1", false, false);
    EXPECT_TRUE(favorites->IsFavorite("p1"));
    // This is the key that would arise if an empty country were simply joined to the suffix.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("_favorites"));
    EXPECT_TRUE(FavoriteMenu::StoredEntries("en").empty());
}

TEST_F(FavoritesTest, AFavouriteWhoseProductLeftTheStoreIsNotWrittenBack) {
    favorites->AddFavorites("p1", false, false);
    favorites->AddFavorites("p2", false, false);
    auto data = ParseCatalogue(R"({"Categories":[],"Products":[{"ProductId":"p2","GlobalProductId":"G2"}]})");
    ASSERT_TRUE(data);
    // The new store no longer has p1, but its tile is still held. Removing p2 rewrites the stored
    // text, and p1 has no product left to give a global id, so nothing is written while its tile
    // stays in the row.
    WebAPI::Instance().api->PublishStore(BuildProductStore(data.value(), false));
    favorites->Favorites.at("p2")->Unfavorite(false);
    EXPECT_EQ(engine::PlayerPrefs::GetString("us_favorites"), "") << "the gone product is skipped";
    EXPECT_EQ(Row(), (std::vector<std::string>{"p1"}));
}

TEST_F(FavoritesTest, GetStartedRowKeepsTheOrderOfAddingAndIsNoFavourite) {
    auto* started = hub->_getStartedMenu.get();
    started->AddGetStarted("p3");
    started->AddGetStarted("gone");
    started->AddGetStarted("p1");
    auto* row = browse->_getStartedParent.get();
    // The unknown id leaves no tile and no gap.
    ASSERT_EQ(row->childCount(), 2);
    EXPECT_EQ(row->GetChild(0)->gameObject().name(), "p3");
    EXPECT_EQ(row->GetChild(1)->gameObject().name(), "p1");
    EXPECT_TRUE(started->Favorites.empty());
    EXPECT_TRUE(favorites->Favorites.empty());
}

TEST_F(FavoritesTest, TheGetStartedRowIsFilledUpWithRandomProductsUnlessItsListGaveMoreThanFour) {
    // Four listed products are topped up with five random ones to 9, while five listed stay 5. In
    // the second round the count also shows that the nine tiles of the first have gone.
    for (int listed : {4, 5}) {
        SCOPED_TRACE(listed);
        std::string products, items;
        for (int i = 0; i < 20; ++i)
            products += std::string(i ? "," : "") + R"({"ProductId":"p)" + std::to_string(i) +
                        R"(","GlobalProductId":"G)" + std::to_string(i) + R"("})";
        for (int i = 0; i < listed; ++i)
            items += std::string(i ? "," : "") + R"({"Id":)" + std::to_string(i) + R"(,"Value":"G)" +
                     std::to_string(i) + R"("})";
        auto data = ParseCatalogue(R"({"Categories":[],"Products":[)" + products +
                                   R"(],"CustomCatalogues":[{"AppCatalogueId":1,"AppCatalogueType":2,)"
                                   R"("AppCatalogueGroup":{"Items":[)" +
                                   items + "]}}]}");
        ASSERT_TRUE(data) << data.error().message;
        WebAPI::Instance().api->PublishStore(BuildProductStore(data.value(), false));
        hub->_getStartedMenu->LoadGetStarted();
        s.StepFrames(1);
        EXPECT_EQ(browse->_getStartedParent->childCount(), listed > 4 ? listed : listed + 5);
    }
}

TEST_F(FavoritesTest, PlacingFromAFavouriteBlocksItsButtonForASecond) {
    // The fixture's products have no model, so the store is replaced by one whose product has an
    // asset to place.
    auto data = ParseCatalogue(R"({"Categories":[],"Products":[{"ProductId":"p1","GlobalProductId":"G1",)"
                               R"("LatestAsset":{"Version":1,"Url":"p1.glb"}}]})");
    ASSERT_TRUE(data);
    WebAPI::Instance().api->PublishStore(BuildProductStore(data.value(), false));
    favorites->AddFavorites("p1", false, false);
    auto* tile = favorites->Favorites.at("p1").get();
    ASSERT_TRUE(tile->product && tile->product->Has3DAsset());
    ASSERT_TRUE(tile->_buttonFavorite->interactable);
    for (auto* t = &tile->transform(); t; t = t->parent()) t->gameObject().SetActive(true);  // the list on show
    tile->OnMenuItemClick();
    EXPECT_FALSE(tile->_buttonFavorite->interactable);
    // The two steps, 0.9 and then 1.1 in all, enclose the one-second block without testing its
    // exact end.
    s.Advance(0.9);
    EXPECT_FALSE(tile->_buttonFavorite->interactable);
    s.Advance(0.2);
    EXPECT_TRUE(tile->_buttonFavorite->interactable);
}

TEST_F(FavoritesTest, AFailedTileThumbnailIsFetchedAgainEvery5sUntilTheTileGoes) {
    LocalHttpServer server;
    server.Answer("/thumb.png", ScriptedAnswer::Status(404));
    auto data = ParseCatalogue(R"({"Categories":[],"Products":[{"ProductId":"p1","GlobalProductId":"G1",)"
                               R"("ImageUrls":[{"SortNr":1,"Url":")" +
                               server.Url("/thumb.png") + R"("}]}]})");
    ASSERT_TRUE(data);
    WebAPI::Instance().api->PublishStore(BuildProductStore(data.value(), false));
    favorites->AddFavorites("p1", false, false);
    auto* tile = favorites->Favorites.at("p1").get();
    // The request runs over a real socket, so the wait is bounded in real time while the engine is
    // stepped.
    ASSERT_TRUE(s.RunUntilReal([&] { return server.Count() >= 1 && tile->_thumbnailError->activeSelf(); }));
    EXPECT_FALSE(tile->_thumbnailLoader->activeSelf());
    EXPECT_FALSE(tile->_thumbnailImage->gameObject().activeSelf());
    // Stays short of the 5 s pause, so a second request by now would be too early.
    s.Advance(4.5);
    EXPECT_EQ(server.Count(), 1u);
    // Two clocks are involved: the pause counts simulated time, the request takes real time. Each
    // check therefore moves the simulation on by 0.1 s until the next request arrives.
    ASSERT_TRUE(s.RunUntilReal([&] {
        s.Advance(0.1);
        return server.Count() >= 2;
    })) << "retried after 5 s";
    ASSERT_TRUE(s.RunUntilReal([&] {
        s.Advance(0.1);
        return server.Count() >= 3;
    })) << "and again, without a limit";

    tile->Unfavorite(false);
    // Long enough for two more retries, had the timer outlived the tile.
    s.Advance(12);
    EXPECT_EQ(server.Count(), 3u) << "a removed tile fetches nothing";
}

TEST_F(FavoritesTest, FavouriteTileLabelsKeepThePriceWhileListTilesHideIt) {
    auto& tile = s.Create("Tile");
    auto* labels = tile.AddComponent<Favorite>();
    labels->_name = s.Create("Name", &tile).AddComponent<ui::Text>();
    labels->_price = s.Create("Price", &tile).AddComponent<ui::Text>();
    labels->_newBadge = &s.Create("Badge", &tile);
    labels->_newLabel = s.Create("New", labels->_newBadge.get()).AddComponent<ui::Text>();
    // Prices are hidden for both calls below, so only the method used decides whether the label
    // keeps its price.
    hub->SetHiddenPrice(true);
    labels->CreateFavorite("sofa", "", "$10", true);
    EXPECT_EQ(labels->_name->text, "Sofa");
    EXPECT_EQ(labels->_price->text, "$10");
    EXPECT_TRUE(labels->_newBadge->activeSelf());
    EXPECT_EQ(labels->_newLabel->text, "NEW");
    labels->FillMenuItemLabels("sofa", "", "$10");
    EXPECT_EQ(labels->_price->text, "");
    hub->SetHiddenPrice(false);
}

}  // namespace
}  // namespace zelto::test
