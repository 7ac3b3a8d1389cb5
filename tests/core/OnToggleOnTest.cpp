/*
 * Checks two relays beside a toggle: one raises its event when the toggle turns on, the other on
 * every change, and neither reports the state at start.
 */
#include "core/OnToggleOn.h"
#include "tests/support/SteppedScene.h"
#include "ui/Toggle.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

TEST(OnToggleOnTest, FirstRaisesOnlyOnTurningOnSecondOnEveryChange) {
    SteppedScene s;
    auto& go = s.Create("Switch");
    auto* toggle = go.AddComponent<ui::Toggle>();
    toggle->isOn = true;  // already on at start: no event for that
    auto* onlyOn = go.AddComponent<OnToggleOn>();
    auto* every = go.AddComponent<OnToggleOn2>();
    std::vector<bool> ons;
    int changes = 0;
    auto a = onlyOn->onValueChanged.Subscribe([&](bool v) { ons.push_back(v); });
    auto b = every->onValueChanged.Subscribe([&] { ++changes; });
    s.Load();
    s.StepFrames(1);
    EXPECT_TRUE(ons.empty());

    // Starting from on, these are four real changes; two of them turn the toggle on, which gives
    // two entries and a count of four.
    for (bool value : {false, true, false, true}) {
        toggle->SetIsOn(value);
        s.StepFrames(1);
    }
    EXPECT_EQ(ons, (std::vector<bool>{true, true}));
    EXPECT_EQ(changes, 4);
}

}  // namespace
}  // namespace zelto::test
