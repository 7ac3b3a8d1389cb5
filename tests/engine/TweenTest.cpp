/*
 * Checks easing curves as plain functions, then tweens driven by the simulated clock. A tween
 * hands its current value to a setter on each advance, and the tests read what the setter stored.
 * Tolerances during a run allow for about one frame of movement, while end values must be hit
 * exactly or nearly so.
 */
#include "engine/Tween.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

TEST(EasingTest, CurvesKeepTheirEndsAndNamesResolveInBothSpellings) {
    // The loop counts up to Spring, so it relies on Spring being the last value of the enum; an
    // ease added after it would go unchecked.
    for (int i = 0; i <= static_cast<int>(engine::Ease::Spring); ++i) {
        auto ease = static_cast<engine::Ease>(i);
        EXPECT_FLOAT_EQ(engine::Evaluate(ease, 0), 0) << engine::EaseName(ease);
        EXPECT_FLOAT_EQ(engine::Evaluate(ease, 1), 1) << engine::EaseName(ease);
        EXPECT_EQ(engine::EaseFromName(engine::EaseName(ease)), ease);
    }
    // Names resolve with or without the ease prefix and regardless of case, and an unknown name
    // gives an empty optional.
    EXPECT_EQ(engine::EaseFromName("easeOutExpo"), engine::Ease::OutExpo);
    EXPECT_EQ(engine::EaseFromName("OUTBACK"), engine::Ease::OutBack);
    EXPECT_EQ(engine::EaseFromName("wobble"), std::nullopt);
    EXPECT_FLOAT_EQ(engine::Evaluate(engine::Ease::Linear, 0.25f), 0.25f);
    EXPECT_GT(engine::Evaluate(engine::Ease::OutQuad, 0.5f), 0.5f);
    EXPECT_LT(engine::Evaluate(engine::Ease::InQuad, 0.5f), 0.5f);
    EXPECT_GT(engine::Evaluate(engine::Ease::OutBack, 0.8f), 1.0f);  // overshoots
}

// Loads the scene before each test. The setters write to value by reference, so each test starts
// again from 0.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override { s.Load(); }
    SteppedScene s;
    float value = 0;
};

TEST_F(TweenTest, FloatTweenRunsAfterItsDelayAndCompletesOnce) {
    int completed = 0;
    engine::Tweens::Float([&](float v) { value = v; }, 0, 10, 1.0)
        .SetEase(engine::Ease::Linear)
        .SetDelay(0.5)
        .OnComplete([&] { ++completed; });
    s.Advance(0.5);
    // The delay has just run out. One frame of this tween moves 10 / 60 = 0.17, which the
    // tolerance of 0.2 covers.
    EXPECT_NEAR(value, 0, 0.2);
    s.Advance(0.5);
    // Half of the 1 s duration has passed since the delay ended, so a linear tween stands at 5.
    EXPECT_NEAR(value, 5, 0.2);
    s.Advance(1.0);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, PingPongLoopsComeBackToTheStart) {
    int completed = 0;
    engine::Tweens::Float([&](float v) { value = v; }, 0, 1, 0.5)
        .SetEase(engine::Ease::Linear)
        .SetLoops(2, engine::LoopType::Yoyo)
        .OnComplete([&] { ++completed; });
    s.Advance(0.5);
    EXPECT_NEAR(value, 1, 0.05);
    // Two loops of 0.5 s, out and back, end at 1.0 s. This reaches 1.1 s, and OnComplete counts
    // the whole tween, not each loop.
    s.Advance(0.6);
    EXPECT_FLOAT_EQ(value, 0);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillByIdOrTargetStopsWithOrWithoutCompleting) {
    auto& target = s.Create("Panel");
    int completed = 0;
    engine::Tweens::Float([&](float v) { value = v; }, 0, 1, 1).SetId("fade").OnComplete([&] { ++completed; });
    EXPECT_TRUE(engine::Tweens::IsTweening("fade"));
    // With true, the tween jumps to its end value and runs OnComplete before it goes; the result
    // is the number of tweens killed.
    EXPECT_EQ(engine::Tweens::Kill("fade", true), 1);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_EQ(completed, 1);

    float other = 0;
    engine::Tweens::Vector3([&](glm::vec3 v) { other = v.x; }, {0, 0, 0}, {1, 0, 0}, 1).SetTarget(target);
    s.Advance(0.1);
    EXPECT_EQ(engine::Tweens::Kill(target), 1);
    // Killed without completing, the tween leaves its value where the last frame put it, and
    // further time must not move it.
    float frozen = other;
    s.Advance(0.5);
    EXPECT_FLOAT_EQ(other, frozen);
}

TEST_F(TweenTest, TweenDiesQuietlyWithItsTarget) {
    auto& target = s.Create("Card");
    int completed = 0;
    engine::Tweens::Float([&](float v) { value = v; }, 0, 1, 1).SetTarget(target).OnComplete([&] { ++completed; });
    // Destroying the target ends the tween without OnComplete, so a callback cannot act for an
    // object that has gone.
    s.scene().Destroy(target);
    s.Advance(2);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(engine::Tweens::IsTweening("anything"));
}

TEST_F(TweenTest, PathMovesAtConstantSpeedThroughItsPoints) {
    glm::vec3 at{};
    engine::Tweens::Path([&](glm::vec3 p) { at = p; }, {{0, 0, 0}, {1, 0, 0}, {1, 0, 3}}, 4.0)
        .SetEase(engine::Ease::Linear);
    s.Advance(1.0);  // a quarter of the 4 m: the first corner
    // Progress follows length, not point count. Giving both segments equal time would put x at 0.5
    // here instead of 1.
    EXPECT_NEAR(at.x, 1, 0.05);
    EXPECT_NEAR(at.z, 0, 0.05);
    s.Advance(3.1);
    EXPECT_NEAR(at.z, 3, 1e-5);
}

}  // namespace
}  // namespace zelto::test
