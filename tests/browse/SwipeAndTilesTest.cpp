/*
 * Covers two parts of the browse screen: the swipe that leads back from a category, and the tiles
 * that show a category or highlight picture. The swipe tests feed one touch frame by frame and
 * then read which view is active. The tile tests wire a Collection by hand and pass pictures
 * straight to HighlightStep and CategoryStep, so nothing has to be downloaded. The others check
 * how a tile reads a colour text, turns down a picture source and hands its id to a CategoryItem.
 */
#include "browse/Collection.h"
#include "browse/SwipeBack.h"

#include "browse/CategoryItem.h"
#include "core/PressManager.h"
#include "engine/Application.h"
#include "engine/Input.h"
#include "tests/browse/BrowseFixture.h"
#include "ui/AspectRatioFitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

class SwipeBackTest : public BrowseFixture {
protected:
    SwipeBackTest() {
        s.Create("PressManager").AddComponent<PressManager>();
        s.StepFrames(1);
    }

    // One finger from the screen's left third, `share` of the width to the right (negative: left), in
    // `seconds`; `scroll` makes the list report a scroll halfway.
    void Swipe(float share, double seconds, bool scroll = false) {
        const glm::vec2 from(200, 900);
        const glm::vec2 delta(share * static_cast<float>(engine::Screen::width), 0);
        // The first touch takes one frame, so the moves get the rest: 0.3 s is 18 frames, one for
        // the start and 17 moves. At least one move is kept, which also avoids dividing by zero
        // below.
        const int steps = std::max(1, static_cast<int>(std::lround(seconds * 60)) - 1);
        engine::Input::BeginTouch(0, from);
        s.StepFrames(1);
        for (int i = 1; i <= steps; ++i) {
            engine::Input::MoveTouch(0, from + delta * (static_cast<float>(i) / static_cast<float>(steps)));
            // Raised between two moves while the finger is down, as when the list scrolls under
            // it.
            if (scroll && i == steps / 2) menu()->scroller->OnScroll.Raise(glm::vec2(0, 1));
            s.StepFrames(1);
        }
        engine::Input::EndTouch(0);
        s.StepFrames(2);
    }
};

TEST_F(SwipeBackTest, OnlyAFastRightSwipeOverHalfTheWidthGoesBack) {
    struct Case {
        float share;
        double seconds;
        bool scroll;
        bool back;
    };
    // Each failing case breaks one condition of the first: 0.4 s is too slow, 0.4 of the width too
    // short, -0.6 goes left, and the last one scrolls the list.
    const std::vector<Case> cases{
        {0.6f, 0.3, false, true},   {0.6f, 0.4, false, false}, {0.4f, 0.3, false, false},
        {-0.6f, 0.3, false, false}, {0.6f, 0.3, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.share) + " in " + std::to_string(c.seconds) + (c.scroll ? " scrolled" : ""));
        // Every case starts from the category view again, because a swipe that worked has left it.
        hub->FSM->SwitchState("CategoryView");
        s.StepFrames(2);
        Swipe(c.share, c.seconds, c.scroll);
        EXPECT_EQ(View(), c.back ? "BrowseView" : "CategoryView");
    }
    // In the browse view a swipe does nothing.
    hub->FSM->SwitchState("BrowseView");
    s.StepFrames(2);
    Swipe(0.6f, 0.3);
    EXPECT_EQ(View(), "BrowseView");
}

// Text that cannot be read gives middle grey, 127.5 of 255 or 0.5. "#ABCD" is filled up from the
// left to 00ABCD, hence 0, AB and CD. In "#0058ACFF" the fourth pair is ignored, and alpha is 1 in
// all cases.
TEST(CollectionTest, ConvertToColorReadsThreeHexPairsAfterPaddingWithZeros) {
    struct Case {
        std::string text;
        glm::vec3 rgb;  // 0..255
    };
    const std::vector<Case> cases{
        {"#224455", {34, 68, 85}},  {"#0058ACFF", {0, 88, 172}},    {"#ABC", {127.5f, 127.5f, 127.5f}},
        {"#ABCD", {0, 0xAB, 0xCD}}, {"", {127.5f, 127.5f, 127.5f}}, {"#GG0000", {127.5f, 127.5f, 127.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        glm::vec4 colour = Collection::ConvertToColor(c.text);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(colour[i] * 255, c.rgb[i], 0.01);
        EXPECT_EQ(colour.a, 1);
    }
}

class CollectionTileTest : public BrowseFixture {
protected:
    // The picture hangs below the object with the aspect fitter, not below the tile, because the
    // steps set the ratio on the picture's parent. The two placeholders differ in width, 300 and
    // 400.
    CollectionTileTest() {
        auto& parent = s.Create("Tile Parent");
        fitter = parent.AddComponent<ui::AspectRatioFitter>();
        auto& go = s.Create("Tile");
        tile = go.AddComponent<Collection>();
        auto& picture = s.Create("Picture", &parent);
        tile->_image = &picture;
        tile->_imageScript = picture.AddComponent<ui::Image>();
        tile->_reloadImage = &s.Create("Reload");
        tile->_preLoader = &s.Create("Loader");
        browse->_placeHolderCategory = {std::make_shared<engine::Texture2D>(300, 200),
                                        std::make_shared<engine::Texture2D>(400, 200)};
    }
    Collection* tile = nullptr;
    ui::AspectRatioFitter* fitter = nullptr;
};

TEST_F(CollectionTileTest, APictureNarrowerThan256IsReplaced) {
    for (int width : {255, 256}) {
        SCOPED_TRACE(width);
        auto picture = std::make_shared<engine::Texture2D>(width, 128);
        tile->HighlightStep(picture, nullptr, false);
        // Compares two yes-or-no values, so one line covers both widths: the given picture stays
        // only at 256.
        EXPECT_EQ(tile->_imageScript->sprite == picture, width == 256);
        if (width == 255) {
            EXPECT_EQ(tile->_imageScript->sprite, browse->_placeHolderCategory[1]);
        }
        tile->CategoryStep(picture, nullptr, false);
        EXPECT_EQ(tile->_imageScript->sprite == picture, width == 256);
        if (width == 255) {
            EXPECT_EQ(tile->_imageScript->sprite, nullptr) << "a category tile shows none";
        }
        // The ratio follows the picture that came in even when it is not shown: 255 / 128, not the
        // 400 / 200 of the placeholder.
        EXPECT_FLOAT_EQ(fitter->aspectRatio, width / 128.f);
    }
}

TEST_F(CollectionTileTest, AMissingPictureFallsBackToThePlaceholderThenTheColourThenTheReloadMark) {
    auto placeholder = std::make_shared<engine::Texture2D>(300, 100);
    tile->_imagePath = "https://example.invalid/x.png";
    // 300 / 100 gives the ratio 3, so the fitter follows the placeholder once that is what the
    // tile shows.
    tile->CategoryStep(nullptr, placeholder, true);
    EXPECT_EQ(tile->_imageScript->sprite, placeholder);
    EXPECT_FLOAT_EQ(fitter->aspectRatio, 3.f);

    tile->_imagePath.clear();
    tile->CategoryStep(nullptr, nullptr, true);
    // No picture and no placeholder: the tile turns to a plain colour, whose blue part is 172, or
    // AC in hex.
    EXPECT_NEAR(tile->_imageScript->color.b, 172 / 255.f, 1e-4);
    tile->_imagePath = "x";
    tile->HighlightStep(nullptr, nullptr, true);
    EXPECT_NEAR(tile->_imageScript->color.g, 68 / 255.f, 1e-4);
    // The highlight step also puts in a sprite 690 wide, which none of the textures in this test
    // has.
    EXPECT_EQ(tile->_imageScript->sprite->width(), 690);

    // Switched off first, so that finding it on afterwards shows that the step did it. The last
    // argument is false here, and the tile shows the reload mark instead of a colour.
    tile->_reloadImage->SetActive(false);
    tile->HighlightStep(nullptr, nullptr, false);
    EXPECT_TRUE(tile->_reloadImage->activeSelf());
    EXPECT_FALSE(tile->_preLoader->activeSelf());
}

TEST_F(CollectionTileTest, SourcesWithAHashOrOutsideTheResourcesGiveNoPictureAtOnce) {
    // The length of 17 is given because the text holds a zero byte after "ok.png"; without it the
    // string would end there and the part behind would not be tested.
    for (const std::string& source :
         std::vector<std::string>{"", "#224455", "pictures/a#b.png", "LOCAL:../secret.png", "LOCAL:/etc/passwd",
                                  std::string("LOCAL:ok.png\0../x", 17), "../up.png"}) {
        SCOPED_TRACE(source);
        bool called = false;
        // Starts as a real texture, so a null afterwards must have come from the callback.
        std::shared_ptr<engine::Texture2D> got = std::make_shared<engine::Texture2D>(1, 1);
        tile->LoadCategoryThumb(source, [&](std::shared_ptr<engine::Texture2D> t) {
            called = true;
            got = std::move(t);
        });
        EXPECT_TRUE(called) << "answered before returning";
        EXPECT_EQ(got, nullptr);
    }
}

TEST_F(CollectionTileTest, AHighlightItemTakesItsIdFromTheCatalogueIdWhenEnabled) {
    Catalogue(R"([{"CategoryId":5,"CategoryName":"Beds","CatalogueId":"C5"}])", {});
    auto* item = tile->gameObject().AddComponent<CategoryItem>();
    item->_filter = FILTERCAT::HIGHLIGHTS;
    item->_id = 42;
    tile->CatFilter = FILTERCAT::HIGHLIGHTS;
    for (const auto& [catalogueId, id] : std::vector<std::pair<std::string, int>>{{"C5", 5}, {"none", -1}}) {
        tile->CatId = catalogueId;
        // Switching the object off and on enables the item again, which is when it looks up its
        // id. "C5" leads to category 5, and an unknown id gives -1 in place of the earlier value.
        tile->gameObject().SetActive(false);
        tile->gameObject().SetActive(true);
        EXPECT_EQ(item->_id, id) << catalogueId;
    }
    // A scene item with filter NONE keeps its id and first-level flag.
    auto& scene = s.Create("Scene Item");
    // Inactive while the component is added, so the id and flag are set before it is enabled for
    // the first time.
    scene.SetActive(false);
    auto* plain = scene.AddComponent<CategoryItem>();
    plain->_id = 7;
    plain->_isFirstLevelMenu = true;
    scene.SetActive(true);
    EXPECT_EQ(plain->_id, 7);
    EXPECT_TRUE(plain->_isFirstLevelMenu);
}

}  // namespace
}  // namespace zelto::test
