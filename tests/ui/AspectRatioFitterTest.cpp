/*
 * Lets the fitter shape an item for one frame per case and compares the resulting size with one
 * worked out by hand.
 */
#include "tests/support/SteppedScene.h"
#include "ui/AspectRatioFitter.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

using Mode = ui::AspectRatioFitter::AspectMode;

struct FitCase {
    Mode mode;
    float ratio;
    glm::vec2 expected;  // the item's size; it starts at 100 by 50 in a parent of 400 by 200
};

TEST(AspectRatioFitterTest, EachModeShapesTheRectangle) {
    // The single-axis modes keep one side: width 100 at ratio 4 gives height 25, and height 50
    // gives width 200. The parent's own ratio is 2. Fitting at 4 is therefore bound by its width
    // (400 by 100) and at 1 by its height (200 by 200). Enveloping takes the other side: 800 by
    // 200 and 400 by 400.
    const FitCase cases[] = {
        {Mode::None, 4.f, {100, 50}},
        {Mode::WidthControlsHeight, 4.f, {100, 25}},
        {Mode::HeightControlsWidth, 4.f, {200, 50}},
        {Mode::FitInParent, 4.f, {400, 100}},
        {Mode::FitInParent, 1.f, {200, 200}},
        {Mode::EnvelopeParent, 4.f, {800, 200}},
        {Mode::EnvelopeParent, 1.f, {400, 400}},
        {Mode::HeightControlsWidth, 0.f, {100, 50}},  // no ratio: the size stays
    };
    for (const auto& c : cases) {
        // A new scene per case, so no size set by one fitter reaches the next.
        SteppedScene s;
        auto& parent = s.scene().CreateGameObject<ui::RectTransform>("Parent");
        static_cast<ui::RectTransform&>(parent.transform()).SetSizeDelta({400, 200});
        auto& item = s.scene().CreateGameObject<ui::RectTransform>("Item", &parent.transform());
        auto& rt = static_cast<ui::RectTransform&>(item.transform());
        rt.SetSizeDelta({100, 50});
        s.Load();
        auto* fitter = item.AddComponent<ui::AspectRatioFitter>();
        fitter->aspectMode = c.mode;
        fitter->aspectRatio = c.ratio;
        // Mode and ratio are set after the component is added, so the size is read only once a
        // frame has run with them.
        s.StepFrames(1);
        EXPECT_FLOAT_EQ(rt.rect().width, c.expected.x) << static_cast<int>(c.mode) << " " << c.ratio;
        EXPECT_FLOAT_EQ(rt.rect().height, c.expected.y) << static_cast<int>(c.mode) << " " << c.ratio;
    }
}

}  // namespace
}  // namespace zelto::test
