/*
 * Follows LampLightController over stepped frames of 0.05 s and reads the result from the
 * controller and from the lamp material it writes to. Build creates the lamp, adds the component
 * and calls InitFromMaterials before any switching; SetState and SetAutoSwitching then start
 * transitions that move on with each frame. The last two tests look at which models count as lamps
 * and what becomes of a controller that finds no material.
 */
#include "placement/LampLightController.h"
#include "engine/Mesh.h"
#include "engine/Shader.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zelto::test {
namespace {

// The argument decides whether the material has a secondary lightmap: 1 makes its model a lamp, 0
// does not.
std::shared_ptr<engine::Material> LampMaterial(float secondary) {
    auto m = std::make_shared<engine::Material>("Lamp");
    m->SetFloat("_SECONDARY_LIGHTMAP", secondary);
    m->SetFloat("_lightmap_factor", 0.4f);
    m->SetFloat("_lampmap_factor", 0.8f);
    return m;
}

class LampLightControllerTest : public ::testing::Test {
protected:
    // Frames of 0.05 s: a switch takes 10 frames.
    SteppedScene s{0.05};
    engine::GameObject* lamp = nullptr;
    std::shared_ptr<engine::Material> shade = LampMaterial(1);

    LampLightController& Build() {
        lamp = &s.Create("Lamp");
        s.Create("shade", lamp).AddComponent<engine::MeshRenderer>()->sharedMaterials = {shade};
        s.Load();
        s.StepFrames(1);
        auto* c = lamp->AddComponent<LampLightController>();
        c->InitFromMaterials();
        return *c;
    }
    float Value() const { return shade->GetFloat("_lamp_state"); }
};

TEST_F(LampLightControllerTest, AutoSwitchingRisesRestsAndFallsOnItsOwn) {
    auto& c = Build();
    EXPECT_FLOAT_EQ(c.LightmapFactor, 0.4f);
    EXPECT_TRUE(c.SecondaryLightmap);
    c.SetAutoSwitching(3);
    // One frame is 0.05 / 0.5 = 0.1 of the rise, and the smooth step gives 3 * 0.1^2 - 2 * 0.1^3 =
    // 0.028.
    EXPECT_NEAR(Value(), 0.028f, 1e-3f) << "the first step at once, through the smooth step";
    // Sampled every 0.05 s over 8 s: the time the lamp value first reaches 1, leaves it and reaches 0.
    double onAt = -1, leaveAt = -1, offAt = -1, secondRiseAt = -1;
    // Two ramps and two rests add up to about 7 s, so 160 frames, or 8 s, reach the second rise.
    // Each time stays -1 until its event, and the later conditions wait for the one before, so the
    // times are found in order.
    for (int i = 1; i <= 160; ++i) {
        s.StepFrames(1);
        const double t = i * 0.05;
        const float v = Value();
        if (onAt < 0 && v == 1) onAt = t;
        if (onAt >= 0 && leaveAt < 0 && v < 1) leaveAt = t;
        if (leaveAt >= 0 && offAt < 0 && v == 0) offAt = t;
        if (offAt >= 0 && secondRiseAt < 0 && v > 0) secondRiseAt = t;
    }
    EXPECT_NEAR(onAt, 0.45, 0.051) << "a 0.5 s rise, its first step at once";
    EXPECT_NEAR(leaveAt - onAt, 3.05, 0.11) << "a 3 s rest";
    EXPECT_NEAR(offAt - leaveAt, 0.45, 0.051);
    EXPECT_NEAR(secondRiseAt - offAt, 3.05, 0.11);
    EXPECT_EQ(shade->GetFloat("_SECONDARY_LIGHTMAP"), 1);
    EXPECT_FLOAT_EQ(shade->GetFloat("_lampmap_factor"), 0.8f);
}

TEST_F(LampLightControllerTest, ANewTargetStopsTheRunningTransitionFirst) {
    auto& c = Build();
    c.SetState(1, false);
    s.StepFrames(4);
    // LampState is the linear progress, 0.1 at once and 0.1 for each of four frames, about 0.5;
    // the smoothed value goes to the material.
    const float reached = c.LampState;
    ASSERT_GT(reached, 0.3f);
    c.SetState(0, false);
    s.StepFrames(1);
    // One transition steps: down by one frame's share, twice (first step at once and one frame).
    EXPECT_NEAR(c.LampState, reached - 0.2f, 1e-4f);
    s.StepFrames(20);
    EXPECT_EQ(c.LampState, 0);
    EXPECT_FALSE(c.Transitioning());
    // 80 frames are 4 s, longer than the 3 s period the other tests use.
    s.StepFrames(80);
    EXPECT_EQ(c.LampState, 0) << "no automatic switching without a period";
}

TEST_F(LampLightControllerTest, StoppingAutoSwitchingEndsItAfterTheRunningRest) {
    auto& c = Build();
    c.SetAutoSwitching(3);
    s.StepFrames(20);
    EXPECT_TRUE(c.LightIsOn());
    c.SetAutoSwitching(0);
    // 5 s covers what is left of the 3 s rest; with the period at 0 the lamp stays on when the
    // rest ends.
    s.StepFrames(100);
    EXPECT_TRUE(c.LightIsOn());
    EXPECT_EQ(Value(), 1);
    c.SetAutoSwitching(2);
    EXPECT_FALSE(c.LightIsOn()) << "no transition runs: switches at once";
}

TEST(LampLightsTest, TheFirstRendererWithAMaterialDecides) {
    SteppedScene s;
    engine::Shader::Register(std::make_shared<engine::Shader>("Lamp", std::vector<std::string>{"_SECONDARY_LIGHTMAP"}));
    auto& lamp = s.Create("Lamp");
    s.Create("bare", &lamp).AddComponent<engine::MeshRenderer>();
    // The bare renderer before it is passed over, and this 0 settles the answer, although the
    // shade that follows has 1.
    s.Create("foot", &lamp).AddComponent<engine::MeshRenderer>()->sharedMaterials = {LampMaterial(0)};
    s.Create("shade", &lamp).AddComponent<engine::MeshRenderer>()->sharedMaterials = {LampMaterial(1)};
    auto& other = s.Create("Other");
    s.Create("shade", &other).AddComponent<engine::MeshRenderer>()->sharedMaterials = {LampMaterial(1)};
    auto& none = s.Create("None");
    s.Create("bare", &none).AddComponent<engine::MeshRenderer>();
    s.Load();
    EXPECT_FALSE(LampLightController::HasLights(lamp));
    EXPECT_TRUE(LampLightController::HasLights(other));
    EXPECT_FALSE(LampLightController::HasLights(none));
    EXPECT_NE(LampLightController::_SECONDARY_LIGHTMAPID, -1);
}

TEST(LampLightsTest, ALampWithoutMaterialsRemovesItsController) {
    SteppedScene s;
    LogCapture log;
    auto& lamp = s.Create("Lamp");
    s.Create("bare", &lamp).AddComponent<engine::MeshRenderer>();
    s.Load();
    lamp.AddComponent<LampLightController>()->InitFromMaterials();
    // The check for the removed component comes one frame after the call that finds no materials.
    s.StepFrames(1);
    EXPECT_EQ(lamp.GetComponent<LampLightController>(), nullptr);
    EXPECT_EQ(log.Count("Unable to find materials on this model. Component will be removed"), 1u);
}

}  // namespace
}  // namespace zelto::test
