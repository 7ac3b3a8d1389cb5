/*
 * Plays an expandable section through opening, closing and a change of mind halfway, reading the
 * bottom padding of its layout as the measure of how far it is open. OnShow asks for a given state
 * and OnToggle for the opposite one; the move itself then runs as simulated time is advanced.
 */
#include "browse/ProductInfoExpandBehaviour.h"
#include "tests/support/SteppedScene.h"
#include "ui/CanvasGroup.h"
#include "ui/LayoutGroup.h"
#include "ui/Mask.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

// A section with its arrow, a 200-high text block in a layout of spacing 10, its fading group and mask.
class ExpandSectionTest : public ::testing::Test {
protected:
    // All references are in place before the scene is loaded and its first frame runs. The
    // holder's height and the layout's spacing set here are what the hidden padding in the test
    // depends on.
    void SetUp() override {
        auto& root = s.scene().CreateGameObject<ui::RectTransform>("Section");
        section = root.AddComponent<ProductInfoExpandBehaviour>();
        auto& arrow = s.scene().CreateGameObject<ui::RectTransform>("Arrow", &root.transform());
        section->_arrowIcon = dynamic_cast<ui::RectTransform*>(&arrow.transform());
        auto& layout = s.scene().CreateGameObject<ui::RectTransform>("Layout", &root.transform());
        section->vertLayoutBackground = layout.AddComponent<ui::VerticalLayoutGroup>();
        section->vertLayoutBackground->spacing = 10;
        section->cgText = layout.AddComponent<ui::CanvasGroup>();
        section->mask = root.AddComponent<ui::Mask>();
        auto& holder = s.scene().CreateGameObject<ui::RectTransform>("Holder", &layout.transform());
        section->holderBackground = dynamic_cast<ui::RectTransform*>(&holder.transform());
        section->holderBackground->SetSizeDelta({600, 200});
        s.Load();
        s.StepFrames(1);
    }
    int Padding() const { return section->vertLayoutBackground->padding.bottom; }
    bool LayoutShown() const { return section->vertLayoutBackground->gameObject().activeSelf(); }

    SteppedScene s;
    ProductInfoExpandBehaviour* section = nullptr;
};

TEST_F(ExpandSectionTest, OpensToItsPaddingAndClosesHidden) {
    EXPECT_FALSE(LayoutShown());
    section->OnShow(false);  // already closed
    EXPECT_FALSE(LayoutShown());
    section->OnShow(true);
    // Opening starts from the hidden padding at once, before any time passes. It lies 2 beyond the
    // 200 of the block plus the spacing of 10.
    EXPECT_EQ(Padding(), -212);
    s.Advance(1);
    EXPECT_EQ(Padding(), 25);
    EXPECT_NEAR(section->_arrowIcon->localEulerAngles().z, 180, 0.5);
    EXPECT_FALSE(section->mask->enabled());
    section->OnShow(true);  // already open
    // Had the second call started the move again, the padding would be back at -212.
    EXPECT_EQ(Padding(), 25);

    section->OnToggle();
    s.Advance(0.3);
    section->OnToggle();  // reopened mid-move: starts again from the hidden padding
    EXPECT_EQ(Padding(), -212);
    s.Advance(1);
    EXPECT_EQ(Padding(), 25);
    section->OnShow(false);
    s.Advance(1);
    EXPECT_FALSE(LayoutShown());
}

}  // namespace
}  // namespace zelto::test
