/*
 * Checks which product a click on a favourite heart adds to or takes from the favourites menu,
 * depending on the sender passed to ExecuteClick and on whether the visual search canvas is
 * enabled. The fixture wires the hub, menu, visual search and card together and publishes a
 * six-product store before the scene loads. The tests then call ExecuteClick directly and read the
 * result from the menu. A removed favourite is kept as LastUnfavoritedProduct, from where a later
 * click can bring it back.
 */
#include "browse/FavoriteContainer.h"
#include "browse/FavoriteMenu.h"
#include "browse/FocusOnItem.h"
#include "browse/ProductItem.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductModel.h"
#include "catalogue/ProductStore.h"
#include "catalogue/WebAPI.h"
#include "core/PressHandler.h"
#include "core/TilkController.h"
#include "core/ToggleFavoriteButton.h"
#include "placement/ProductObjectContainer.h"
#include "tests/support/SteppedScene.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "visualsearch/VisualSearch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zelto::test {
namespace {

// The hub with its favourites menu (and its holder of the last taken-away favourite), the visual search
// with its canvas and heart, and the focused card.
class ToggleFavoriteButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        hub = &s.CreateHub();
        auto& menuObject = s.Create("Favorites");
        menu = menuObject.AddComponent<FavoriteMenu>();
        menu->_tempFavoritesHolder = &s.Create("Temp Favorites").transform();
        hub->_favoriteMenu = menu;
        auto& vsObject = s.Create("VisualSearch");
        vs = vsObject.AddComponent<VisualSearch>();
        vs->canvas = vsObject.AddComponent<ui::Canvas>();
        // Starts hidden, so a click without a sender means the placed product unless a test
        // enables the canvas.
        vs->canvas->SetEnabled(false);
        auto& heart = s.Create("VS Heart", &vsObject);
        vs->FavoriteImage = heart.AddComponent<ui::Image>();
        heartPress = heart.AddComponent<PressHandler>();
        heartPress->_group = BUTTONENUM::FAVORITE;
        auto& cardObject = s.Create("FocusOnItem");
        card = cardObject.AddComponent<FocusOnItem>();
        card->_favoriteIcon = &s.Create("Card Heart", &cardObject);
        // Favourites are products of the store.
        auto data =
            ParseCatalogue(R"({"Categories":[],"Products":[{"ProductId":"p1"},{"ProductId":"p2"},{"ProductId":"p3"},)"
                           R"({"ProductId":"p4"},{"ProductId":"p5"},{"ProductId":"p6"}]})");
        // Checked first, since data.value() on the next line needs a parsed catalogue.
        ASSERT_TRUE(data);
        WebAPI::Instance().api->PublishStore(BuildProductStore(data.value(), false));
        s.Load();
        s.StepFrames(1);
    }

    // Returns the menu's own entry, not a copy, so a click with it acts on the listed favourite.
    FavoriteContainer* Favorite(const std::string& id) {
        menu->AddFavorites(id, false, false);
        return menu->Favorites.at(id).get();
    }
    static std::shared_ptr<ProductModel> Product(const std::string& id) {
        auto p = std::make_shared<ProductModel>();
        p->ProductId = id;
        return p;
    }

    SteppedScene s;
    TilkController* hub = nullptr;
    FavoriteMenu* menu = nullptr;
    VisualSearch* vs = nullptr;
    PressHandler* heartPress = nullptr;
    FocusOnItem* card = nullptr;
    ToggleFavoriteButton button;
};

TEST_F(ToggleFavoriteButtonTest, TheARScreensHeartTogglesThePlacedProduct) {
    auto* container = s.Create("Placed").AddComponent<ProductObjectContainer>();
    container->ProductObject()->_productID = "p1";
    hub->SetActiveProductObjectContainer(container);
    button.ExecuteClick(nullptr);
    EXPECT_TRUE(menu->IsFavorite("p1"));
}

TEST_F(ToggleFavoriteButtonTest, WithTheVisualSearchShowingAndNothingTakenAwayTheHeartDoesNothing) {
    auto* container = s.Create("Placed").AddComponent<ProductObjectContainer>();
    container->ProductObject()->_productID = "p1";
    hub->SetActiveProductObjectContainer(container);
    // The setup matches the previous test except for this canvas, so the canvas alone keeps p1 out
    // of the favourites.
    vs->canvas->SetEnabled(true);
    button.ExecuteClick(nullptr);
    EXPECT_TRUE(menu->Favorites.empty());
}

TEST_F(ToggleFavoriteButtonTest, ATileOrTheDetailViewTogglesItsOwnProduct) {
    auto& tileObject = s.Create("Tile");
    auto* tile = tileObject.AddComponent<ProductItem>();
    button.ExecuteClick(tile);  // a tile without a product
    EXPECT_TRUE(menu->Favorites.empty());
    // The icon flag flips even though no product was toggled.
    EXPECT_TRUE(vs->FavoriteIconOn);

    tile->productModel = Product("p2");
    button.ExecuteClick(tile);
    EXPECT_TRUE(menu->IsFavorite("p2"));

    button.ExecuteClick(vs);  // no current product
    EXPECT_EQ(menu->Favorites.size(), 1u);
    vs->CurrentlyPreviewedProduct = Product("p3");
    button.ExecuteClick(vs);
    EXPECT_TRUE(menu->IsFavorite("p3"));
    // The flag started false and went true, false, true, false over the four clicks, two of which
    // had no product.
    EXPECT_FALSE(vs->FavoriteIconOn) << "flipped four times";
}

TEST_F(ToggleFavoriteButtonTest, AFavouriteTakenAwayFromTheListCanBeBroughtBackByTheDetailViewsHeart) {
    heartPress->sender = vs;
    FavoriteContainer* tile = Favorite("p4");
    button.ExecuteClick(tile);
    EXPECT_FALSE(menu->IsFavorite("p4"));
    // The kept object is still a favourite container with its id intact, parked below the holder
    // instead of in the list.
    auto* kept = dynamic_cast<FavoriteContainer*>(menu->LastUnfavoritedProduct.get());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->publicProductID, "p4");
    EXPECT_EQ(kept->transform().parent(), menu->_tempFavoritesHolder.get());

    // With the canvas enabled, a click without a sender goes to the kept favourite instead of a
    // placed product.
    vs->canvas->SetEnabled(true);
    button.ExecuteClick(nullptr);  // the detail view's heart: the kept copy
    s.StepFrames(1);
    EXPECT_TRUE(menu->IsFavorite("p4"));
    EXPECT_FALSE(menu->LastUnfavoritedProduct);
}

TEST_F(ToggleFavoriteButtonTest, TheFocusedCardTogglesByWhatLiesBelowIt) {
    auto& cardButton = s.Create("Card Button");
    // A plain image as sender names no product, so the button has to look at the objects below it.
    auto* sender = cardButton.AddComponent<ui::Image>();
    button.ExecuteClick(sender);  // nothing below it
    EXPECT_TRUE(menu->Favorites.empty());
    EXPECT_FALSE(card->_favoriteIcon->activeSelf());

    // This tile has no productModel; its presence below the sender is enough, and the id comes
    // from card->productID.
    s.Create("Card Tile", &cardButton).AddComponent<ProductItem>();
    card->productID = "p5";
    button.ExecuteClick(sender);
    EXPECT_TRUE(menu->IsFavorite("p5"));

    FavoriteContainer* other = Favorite("p6");
    auto& favoriteBelow = s.Create("Card Favorite", &cardButton);
    // A separate container that merely carries p6's id, so the favourite is matched by id and not
    // by object.
    favoriteBelow.AddComponent<FavoriteContainer>()->publicProductID = other->publicProductID;
    button.ExecuteClick(sender);
    EXPECT_FALSE(menu->IsFavorite("p6")) << "the tile below wins over the card's product";
    EXPECT_TRUE(menu->IsFavorite("p5"));
}

}  // namespace
}  // namespace zelto::test
