/*
 * Covers three parts of the older product interface: the product record that picks and delivers
 * its thumbnail, the product button that makes its product the active one, and the strip of colour
 * variants. Each test builds its own small object tree on the shared browse fixture. The strip
 * compares the widths of its content and viewport, so those two are created with rect transforms
 * and sized by hand.
 */
#include "browse/OlderProductUI.h"

#include "engine/Texture2D.h"
#include "tests/browse/BrowseFixture.h"
#include "tests/support/LogCapture.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

using OlderProductUITest = BrowseFixture;

TEST_F(OlderProductUITest, TheRecordsThumbnailIsTheLowestSortedImageAndACachedOneComesAtOnce) {
    Product product;
    EXPECT_EQ(product.ThumbnailUrl(), "");
    EXPECT_FALSE(product.HasCategory(3));
    product.Categories = {3};
    EXPECT_TRUE(product.HasCategory(3));
    product.SetThumbnailUrl("ignored");
    // The number in front is the sort key, not the position in the list: 1 is below 2, so the
    // second entry wins. The address set through SetThumbnailUrl plays no part.
    product.ImageUrls = {{2, "LOCAL:b.png"}, {1, "LOCAL:missing.png"}};
    EXPECT_EQ(product.ThumbnailUrl(), "LOCAL:missing.png");

    std::vector<bool> answers;
    // A LOCAL: address is answered during the call itself, so the result can be checked without
    // stepping a frame.
    product.GetThumbnail([&](std::shared_ptr<engine::Texture2D> t) { answers.push_back(t != nullptr); }, nullptr);
    EXPECT_EQ(answers, (std::vector<bool>{false})) << "a missing built-in texture gives null";
    // With a texture cached, one request calls back twice, first with the texture and then with
    // the null of the failed lookup. A callback must therefore cope with more than one answer.
    product._thumbnailSprite = std::make_shared<engine::Texture2D>();
    answers.clear();
    product.GetThumbnail([&](std::shared_ptr<engine::Texture2D> t) { answers.push_back(t != nullptr); }, nullptr);
    EXPECT_EQ(answers, (std::vector<bool>{true, false})) << "the cached one first, then the steps still run";
}

TEST_F(OlderProductUITest, AProductButtonWaitsWhileAnotherUnderItsParentLoads) {
    // Both buttons hang under this one parent, which is what makes the loading of one hold back
    // the other.
    auto& bar = s.Create("Bar");
    auto make = [&](const std::string& name) {
        auto& object = s.Create(name, &bar);
        auto* button = object.AddComponent<ProductBehaviour>();
        button->_loader = &s.Create("Loader", &object);
        button->_loader->SetActive(false);
        // Each button gets its own model, so comparing pointers tells which button made its
        // product active.
        button->SetProduct(std::make_shared<ProductModel>());
        return button;
    };
    auto* first = make("First");
    auto* second = make("Second");
    first->SetActiveProduct();
    EXPECT_TRUE(first->IsLoading());
    EXPECT_EQ(hub->ActiveProduct(), first->_product);
    second->SetActiveProduct();
    EXPECT_FALSE(second->IsLoading());
    EXPECT_EQ(hub->ActiveProduct(), first->_product);
    // The refused press was not queued: once the first button has finished, the second has to be
    // pressed again.
    first->FinishedLoading();
    second->SetActiveProduct();
    EXPECT_EQ(hub->ActiveProduct(), second->_product);
}

TEST_F(OlderProductUITest, TheColourStripScrollsOnlyWhenWiderThanItsViewAndMovesItsMark) {
    auto& object = s.Create("Strip");
    auto* strip = object.AddComponent<ColorPickerBehaviour>();
    auto& viewport = s.scene().CreateGameObject<ui::RectTransform>("Viewport", &object.transform());
    dynamic_cast<ui::RectTransform&>(viewport.transform()).SetSizeDelta({400, 100});
    auto& content = s.scene().CreateGameObject<ui::RectTransform>("Content", &viewport.transform());
    strip->_viewport = &viewport;
    strip->_content = &content;
    strip->_scrollRect = object.AddComponent<ui::ScrollRect>();
    strip->_outline = &s.Create("Outline", &object);
    strip->_mask = viewport.AddComponent<ui::Mask>();
    auto& item = s.Create("Item", &object);
    item.SetActive(false);
    item.AddComponent<ColorPickerItem>()->_selected = &s.Create("Mark", &item);
    strip->_itemTemplate = &item;

    std::vector<std::shared_ptr<Product>> products;
    for (const char* id : {"G1", "G2", "G3"}) {
        products.push_back(std::make_shared<Product>());
        products.back()->GlobalId = id;
    }
    // At 300 wide the content fits the 400 wide viewport, so the strip is clamped and centred at
    // 0.5, with no outline and no mask graphic.
    dynamic_cast<ui::RectTransform&>(content.transform()).SetSizeDelta({300, 100});
    // The first argument is the global id of the current variant, so the mark starts on the second
    // of the three items.
    strip->SetColorOptions("G2", products);
    ASSERT_EQ(strip->items.size(), 3u);
    EXPECT_FALSE(strip->items[0]->_selected->activeSelf());
    EXPECT_TRUE(strip->items[1]->_selected->activeSelf());
    EXPECT_EQ(strip->_scrollRect->movementType, ui::ScrollRect::MovementType::Clamped);
    EXPECT_FLOAT_EQ(strip->_scrollRect->horizontalNormalizedPosition, 0.5f);
    EXPECT_FALSE(strip->_outline->activeSelf());
    EXPECT_FALSE(strip->_mask->showMaskGraphic);

    strip->items[2]->OnClick();
    EXPECT_FALSE(strip->items[1]->_selected->activeSelf());
    EXPECT_TRUE(strip->items[2]->_selected->activeSelf());

    // At 900 the content is wider than the 400 of the viewport. Layout is called by hand to make
    // the strip compare the widths again.
    dynamic_cast<ui::RectTransform&>(content.transform()).SetSizeDelta({900, 100});
    strip->Layout();
    EXPECT_EQ(strip->_scrollRect->movementType, ui::ScrollRect::MovementType::Elastic);
    EXPECT_TRUE(strip->_outline->activeSelf());
    EXPECT_TRUE(strip->_mask->showMaskGraphic);

    LogCapture log;
    // This item has no strip above it, so a click finds nobody to tell and ends in a log line.
    auto& stray = s.Create("Stray");
    stray.AddComponent<ColorPickerItem>()->OnClick();
    EXPECT_TRUE(log.Contains("No CPB found!"));
}

}  // namespace
}  // namespace zelto::test
