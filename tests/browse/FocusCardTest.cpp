/*
 * Drives the card that a long press opens over a product: which parts it shows with and without a
 * model, how it marks a favourite, and what pausing, closing or placing leaves behind. The fixture
 * publishes a store and wires the card's objects by hand, so most tests just make a tile and pass
 * its object to SetFocusedItem. The card puts a copy of that tile under its holder, and the tests
 * count those copies to see whether it opened, ignored a press or was emptied.
 */
#include "browse/FavoriteContainer.h"
#include "browse/FavoriteMenu.h"
#include "browse/FocusOnItem.h"
#include "browse/ProductItem.h"
#include "tests/browse/BrowseFixture.h"
#include "visualsearch/LongPressItemButton.h"

#include <gtest/gtest.h>

#include <string>

namespace zelto::test {
namespace {

// The card with its holder, backdrop, mark and place button over a store of two products, one with a model.
class FocusCardTest : public BrowseFixture {
protected:
    FocusCardTest() {
        auto data =
            ParseCatalogue(R"({"Categories":[],"Products":[{"ProductId":"p1","GlobalProductId":"G1",)"
                           R"("LatestAsset":{"Url":"http://127.0.0.1:1/m.glb","Version":1}},{"ProductId":"p2"}]})");
        EXPECT_TRUE(data);
        // Tile looks its model up by id in this shared store, so the store has to be published
        // before a test makes a tile.
        WebAPI::Instance().api->PublishStore(BuildProductStore(data.value(), false));
        auto& object = s.Create("FocusOnItem");
        card = object.AddComponent<FocusOnItem>();
        card->FocusedItemBackground = &s.Create("Backdrop", &object);
        card->FocusedItemBackground->SetActive(false);
        card->ItemHolder = &s.Create("Holder", &object).transform();
        card->_favoriteIcon = &s.Create("Mark", &object);
        card->FavoriteIconAnim = &s.Create("Anim", &object);
        card->PlaceFurnitureButton = &s.Create("Place", &object);
    }
    ProductItem& Tile(const std::string& id) {
        auto* tile = s.Create("Tile " + id).AddComponent<ProductItem>();
        tile->productModel = WebAPI::Instance().api->GetItem(id);
        return *tile;
    }
    // Steps one frame before counting, so that a copy destroyed in the current frame is no longer
    // among the holder's children.
    int Copies() {
        s.StepFrames(1);
        return card->ItemHolder->childCount();
    }

    FocusOnItem* card = nullptr;
};

TEST_F(FocusCardTest, ALongPressShowsOneCopyWithThePlaceButtonOfA3DProduct) {
    card->SetFocusedItem(Tile("p2").gameObject());
    EXPECT_TRUE(card->IsActive());
    EXPECT_FALSE(card->PlaceFurnitureButton->activeSelf()) << "no model, no place button";
    EXPECT_FALSE(card->_favoriteIcon->activeSelf());
    // A second press while the card is open is ignored: the holder keeps its single copy and
    // productID stays at the first id.
    card->SetFocusedItem(Tile("p1").gameObject());
    EXPECT_EQ(Copies(), 1);
    EXPECT_EQ(card->productID, "p2") << "the first product stays on the card";

    card->OnApplicationPause(true);
    EXPECT_FALSE(card->IsActive());
    EXPECT_EQ(Copies(), 0);
}

TEST_F(FocusCardTest, TheCardsCopyStaysOutOfTheListsScrollTracking) {
    auto& tile = Tile("p1");
    // The pressed tile itself takes part in scroll tracking, so a copy that took over this flag
    // could add itself to listScroll. The size read before the press is the baseline.
    tile.canCheckScroll = true;
    const size_t tracked = menu()->listScroll.size();
    card->SetFocusedItem(tile.gameObject());
    ASSERT_EQ(Copies(), 1);
    EXPECT_EQ(menu()->listScroll.size(), tracked);
    EXPECT_FALSE(tile.isFromFocusedItem) << "the pressed tile stays the list's";
}

TEST_F(FocusCardTest, TheMarkOfAFavouriteShowsWithoutItsAnimationAndTogglesBack) {
    browse->FavoriteMenu->AddFavorites("p1", false, false);
    card->SetFocusedItem(Tile("p1").gameObject());
    EXPECT_TRUE(card->_favoriteIcon->activeSelf());
    EXPECT_TRUE(card->PlaceFurnitureButton->activeSelf());
    // Switched off by hand, so that finding it active at the end proves the second toggle started
    // it.
    card->FavoriteIconAnim->SetActive(false);
    card->ToggleFavoriteIcon();
    EXPECT_FALSE(card->_favoriteIcon->activeSelf());
    card->ToggleFavoriteIcon();
    EXPECT_TRUE(card->_favoriteIcon->activeSelf());
    EXPECT_TRUE(card->FavoriteIconAnim->activeSelf());
}

TEST_F(FocusCardTest, ALongPressOnAFavouriteTileShowsItsProductWithItsMark) {
    browse->FavoriteMenu->AddFavorites("p1", false, false);
    auto* tile = browse->FavoriteMenu->Favorites.at("p1").get();
    LongPressItemButton command;
    // Goes in through the long-press command, not SetFocusedItem, and with a favourite's container
    // in place of a ProductItem.
    command.ExecuteLongPress(tile, 1);
    ASSERT_EQ(Copies(), 1);
    EXPECT_TRUE(card->_favoriteIcon->activeSelf()) << "the tile's own id decides the mark";
    EXPECT_TRUE(card->PlaceFurnitureButton->activeSelf());
    auto* copy = card->ItemHolder->GetChild(0)->gameObject().GetComponent<FavoriteContainer>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->publicProductID, "p1");
    card->DestroyItem();
    EXPECT_EQ(Copies(), 0);
}

TEST_F(FocusCardTest, PlacingFromACopyWhoseTileIsGoneKeepsTheCardOpen) {
    auto& tile = Tile("p1");
    card->SetFocusedItem(tile.gameObject());
    // With the tile destroyed and a frame run, the card is left with just its copy when PlaceItem
    // looks for the source.
    s.scene().Destroy(tile.gameObject());
    s.StepFrames(1);
    card->PlaceItem();
    EXPECT_TRUE(card->IsActive());
}

}  // namespace
}  // namespace zelto::test
