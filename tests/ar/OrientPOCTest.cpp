/*
 * Checks that a floating OrientPOC handle lifts its registered shadows and circles to its own
 * height, leaves them alone on the ground and forgets them when deactivated.
 */
#include "ar/OrientPOC.h"
#include "placement/ProductObjectContainer.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

TEST(OrientPOCTest, FloatingHandleHoldsShadowsAndCirclesAtItsHeight) {
    SteppedScene s;
    auto& handle = s.Create("OrientPOC");
    auto* container = handle.AddComponent<ProductObjectContainer>();
    auto* orient = handle.AddComponent<OrientPOC>();
    auto& shadow = s.Create("Shadow Plane");
    auto& circle = s.Create("Selection Circle");
    shadow.transform().SetPosition({1, 0, 2});
    circle.transform().SetPosition({-3, 0, 4});
    s.Load();
    orient->AddShadow(&shadow);
    orient->AddSelectionCircle(&circle);
    // Duplicates are not filtered, so the count is 2; setting the same height twice does no harm.
    orient->AddSelectionCircle(&circle);  // listed twice
    EXPECT_EQ(orient->SelectionCircles().size(), 2u);

    handle.transform().SetPosition({0, 0.4f, 0});
    s.StepFrames(1);
    EXPECT_EQ(shadow.transform().position(), glm::vec3(1, 0.4f, 2));
    EXPECT_EQ(circle.transform().position(), glm::vec3(-3, 0.4f, 4));

    container->SetOnGround(true);  // on the ground they are left where they are
    handle.transform().SetPosition({0, 0, 0});
    s.StepFrames(1);
    // The handle is now at 0, so a height still at 0.4 shows that the ground state stopped the
    // update.
    EXPECT_EQ(shadow.transform().position().y, 0.4f);

    handle.SetActive(false);
    EXPECT_TRUE(orient->Shadows().empty());
    EXPECT_TRUE(orient->SelectionCircles().empty());
}

}  // namespace
}  // namespace zelto::test
