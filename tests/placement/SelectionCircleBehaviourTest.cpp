/*
 * Runs the selection circle on a stepped clock and checks its breathing scale, the fades of its
 * four corner marks and what a disable resets. CircleScene builds the objects by hand, then loads
 * the scene and steps one frame, so a test meets a circle whose start-up has already run. From
 * there time moves only through Advance. The circle and the fixture point at the same corner
 * objects, so a test reads directly what the circle did to them.
 */
#include "placement/SelectionCircleBehaviour.h"

#include "engine/Mesh.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace zelto::test {
namespace {

// A circle at scale 0.5 with four corner marks, moved off their homes and with their own alphas.
struct CircleScene {
    SteppedScene s;
    SelectionCircleBehaviour* circle = nullptr;
    std::array<engine::GameObject*, 4> corners{};

    explicit CircleScene(bool load = true) {
        auto& go = s.Create("SelectionCircle");
        go.transform().SetLocalScale({0.5f, 0.5f, 0.5f});
        circle = go.AddComponent<SelectionCircleBehaviour>();
        // One offset per quadrant and none at 0.25, so a corner found at 0.25 on both axes was
        // moved there by the circle.
        const std::array<glm::vec2, 4> at{{{0.1f, 0.3f}, {-0.2f, 0.1f}, {-0.3f, -0.3f}, {0.4f, -0.1f}}};
        const std::array<float, 4> alpha{0.5f, 0.6f, 0.7f, 0.8f};
        for (size_t i = 0; i < corners.size(); ++i) {
            auto& corner = s.Create("Corner" + std::to_string(i), &go);
            corner.transform().SetLocalPosition({at[i], 0});
            // A material for each corner; a shared one would leave all four with the last alpha
            // written.
            auto material = std::make_shared<engine::Material>("Unlit/Transparent");
            material->SetMainColor({1, 1, 1, alpha[i]});
            corner.AddComponent<engine::MeshRenderer>()->sharedMaterials = {material};
            circle->_corners[i] = &corner;
            corners[i] = &corner;
        }
        if (load) {
            s.Load();
            s.StepFrames(1);
        }
    }
    float Alpha(size_t i) { return corners[i]->GetComponent<engine::MeshRenderer>()->material()->color().a; }
};

TEST(SelectionCircleBehaviourTest, ACircleThatIsNeverPlacedKeepsBreathingWithItsCornersHidden) {
    CircleScene w;
    for (auto* corner : w.corners) {
        EXPECT_FALSE(corner->activeSelf());
        glm::vec3 p = corner->transform().localPosition();
        EXPECT_FLOAT_EQ(std::abs(p.x), 0.25f);
        EXPECT_FLOAT_EQ(std::abs(p.y), 0.25f);
    }
    // A 0.25 s lead and one 0.8 s swing take x from 0.5 to 1; z stays at 0.5, so the scaling is
    // not uniform.
    w.s.Advance(0.25 + 0.8);
    EXPECT_NEAR(w.circle->transform().localScale().x, 1, 0.02);
    EXPECT_FLOAT_EQ(w.circle->transform().localScale().z, 0.5f);
    w.s.Advance(0.8);
    EXPECT_NEAR(w.circle->transform().localScale().x, 0.5f, 0.02) << "and back";
    w.s.Advance(10);
    for (auto* corner : w.corners) EXPECT_FALSE(corner->activeSelf());
}

TEST(SelectionCircleBehaviourTest, SettlingFadesTheCornersInOneAfterTheOtherToTheirOwnAlpha) {
    CircleScene w;
    w.circle->AnimatePlace();
    // At 1.05 s all four corners are already active; the stagger lies in their alphas alone.
    w.s.Advance(1.0 + 0.05);
    EXPECT_NEAR(w.circle->transform().localScale().x, 1, 1e-3);
    for (auto* corner : w.corners) EXPECT_TRUE(corner->activeSelf());
    EXPECT_LT(w.Alpha(0), 0.5f);
    EXPECT_FLOAT_EQ(w.Alpha(3), 0) << "corner 3 starts 0.3 s after corner 0";
    w.s.Advance(0.8);
    const std::array<float, 4> alpha{0.5f, 0.6f, 0.7f, 0.8f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(w.Alpha(i), alpha[i], 1e-4) << i;
        EXPECT_FLOAT_EQ(w.circle->_initialCornersAlpha[i], alpha[i]) << i;
    }
}

TEST(SelectionCircleBehaviourTest, EnableCornersBeforeAnySettleUsesTheStartingTransparencies) {
    CircleScene w;
    w.circle->EnableCorners();
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(w.corners[i]->activeSelf());
        // No settle has recorded the fixture's alphas yet, so 0.5 to 0.8 play no part here.
        EXPECT_NEAR(w.Alpha(i), i < 3 ? 64.f / 255.f : 1.f, 1e-4) << i;
    }
    w.circle->DisableCorners();
    for (auto* corner : w.corners) EXPECT_FALSE(corner->activeSelf());
}

TEST(SelectionCircleBehaviourTest, DisablingPutsTheCornersHomeAtTheirRecordedTransparency) {
    CircleScene w;
    w.circle->EnableCorners();
    // Corner 1 leaves its home at (-0.25, 0.25), so the check below cannot pass by standing still.
    w.corners[1]->transform().SetLocalPosition({-0.1f, 0.05f, 0});
    w.circle->gameObject().SetActive(false);
    w.circle->gameObject().SetActive(true);
    EXPECT_EQ(w.corners[1]->transform().localPosition(), glm::vec3(-0.25f, 0.25f, 0));
    EXPECT_NEAR(w.Alpha(1), 64.f / 255.f, 1e-4);
    EXPECT_TRUE(w.corners[1]->activeSelf()) << "visibility is left as it was";
}

}  // namespace
}  // namespace zelto::test
