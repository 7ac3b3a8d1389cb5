/*
 * Checks that static engine fields changed under one engine do not leak into the next.
 */
#include "engine/Application.h"
#include "engine/StaticResets.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

TEST(StaticResetsTest, ANewEngineStartsFromTheStartValuesOfStaticFields) {
    {
        // The first scene must be gone before the second is built, since the values are expected
        // to be back once a new engine starts.
        SteppedScene earlier;
        engine::Screen::width = 10;
        engine::Screen::orientation = engine::ScreenOrientation::LandscapeLeft;
        engine::Application::targetFrameRate = 30;
    }
    SteppedScene s;
    EXPECT_EQ(engine::Screen::width, 1080);
    EXPECT_EQ(engine::Screen::orientation, engine::ScreenOrientation::Portrait);
    EXPECT_EQ(engine::Application::targetFrameRate, -1);
}

}  // namespace
}  // namespace zelto::test
