/*
 * Grows a rect past a width limit, checks that the fitter writes the limit into the layout element
 * beside it, then changes and resets the limits; -1 stands for no preferred size.
 */
#include "core/ContentSizeFitterMaxSize.h"
#include "tests/support/SteppedScene.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

TEST(ContentSizeFitterMaxSizeTest, PinsThePreferredSizeOnlyWhileTheItemIsTooLarge) {
    SteppedScene s;
    auto& go = s.scene().CreateGameObject<ui::RectTransform>("Bubble");
    auto& rt = static_cast<ui::RectTransform&>(go.transform());
    rt.SetSizeDelta({300, 80});
    auto* element = go.AddComponent<ui::LayoutElement>();
    auto* fitter = go.AddComponent<ContentSizeFitterMaxSize>();
    fitter->_maxWidth = 500;
    s.Load();
    s.StepFrames(1);
    EXPECT_EQ(element->preferredWidth, -1);

    rt.SetSizeDelta({640, 80});  // grows past the limit: noticed after the frame's layout
    s.StepFrames(1);
    EXPECT_EQ(element->preferredWidth, 500);
    EXPECT_EQ(element->preferredHeight, -1);  // no height limit

    // The setter acts without another frame: the rect is 80 high, so a limit of 50 pins the height
    // at once.
    fitter->SetMaxHeight(50);
    EXPECT_EQ(element->preferredHeight, 50);
    fitter->SetMaxWidth(-1);  // no limit any more
    EXPECT_EQ(element->preferredWidth, -1);
    fitter->ResetSize();
    EXPECT_EQ(element->preferredHeight, -1);
}

}  // namespace
}  // namespace zelto::test
