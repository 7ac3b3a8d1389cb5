/*
 * Checks the boot scene, which turns the screen to portrait and then hands over to the main scene,
 * and a controller that logs changes of orientation. The timing is counted in frames, so the tests
 * step one or a few at a time and look between the steps. Screen orientation and the scene
 * registry are static and have to be put back after use.
 */
#include "core/BootRotation.h"
#include "core/DevelopmentOnly.h"
#include "core/ScreenOrientationController.h"
#include "engine/Application.h"
#include "engine/SceneManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"
#include "ui/CanvasScaler.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

class BootRotationTest : public ::testing::Test {
protected:
    // The registered scene builder captures a local variable of its test by reference, so it must
    // not stay registered once that test has ended. The orientation would likewise carry over into
    // the next test.
    ~BootRotationTest() override {
        engine::SceneManager::UnregisterScene("AR");
        engine::Screen::orientation = engine::ScreenOrientation::Portrait;
    }
    BootRotation* Boot() {
        auto& fake = s.Create("Fake Canvas");
        auto* scaler = fake.AddComponent<ui::CanvasScaler>();
        // Starts switched off, so finding it active after Load shows that the boot component did
        // it.
        fake.SetActive(false);
        auto* boot = s.Create("Boot").AddComponent<BootRotation>();
        boot->fakeCanvas = scaler;
        return boot;
    }
    SteppedScene s;
};

TEST_F(BootRotationTest, ForcesPortraitAndLoadsTheMainSceneAtTheThirdFrame) {
    int built = 0;
    engine::SceneManager::RegisterScene("AR", [&built](engine::Engine& e) {
        ++built;
        e.NewScene("AR").CreateGameObject("Main");
        e.LoadScene();
    });
    engine::Screen::orientation = engine::ScreenOrientation::LandscapeLeft;
    auto* boot = Boot();
    s.Load();
    // Checked before any frame is stepped, as the turn has to happen during loading.
    EXPECT_EQ(engine::Screen::orientation, engine::ScreenOrientation::Portrait);
    EXPECT_TRUE(boot->fakeCanvas->gameObject().activeSelf());

    s.StepFrames(2);
    EXPECT_EQ(boot->isLoaded, 0);
    EXPECT_EQ(built, 0);
    s.StepFrames(1);  // the third frame asks for the main scene; it replaces the boot scene at the next
    s.StepFrames(1);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(s.scene().name(), "AR");
    EXPECT_NE(s.scene().Find("Main"), nullptr);
    // More frames must not ask for the scene again.
    s.StepFrames(3);
    EXPECT_EQ(built, 1);
}

TEST_F(BootRotationTest, MissingMainSceneIsReportedOnce) {
    Boot();
    s.Load();
    LogCapture log;
    // Ten frames go well past the third, so a request repeated on each frame would be logged more
    // than once.
    s.StepFrames(10);
    EXPECT_EQ(log.Count(engine::LogType::Error, "Scene 'AR' couldn't be loaded"), 1u);
}

TEST(ScreenOrientationControllerTest, LogsEveryChangeStartingFromUnknown) {
    SteppedScene s;
    s.Create("Orientation").AddComponent<ScreenOrientationController>();
    auto* development = s.Create("Dev Panel").AddComponent<DevelopmentOnly>();
    LogCapture log;
    s.Load();
    s.StepFrames(2);
    EXPECT_EQ(log.Count("Orientation changed from Unknown to Portrait"), 1u);
    engine::Screen::orientation = engine::ScreenOrientation::LandscapeLeft;
    s.StepFrames(2);
    // Puts the static value back for later tests. No frame follows, so this change is not logged
    // and the total stays at two.
    engine::Screen::orientation = engine::ScreenOrientation::Portrait;
    EXPECT_EQ(log.Count("Orientation changed from Portrait to LandscapeLeft"), 1u);
    EXPECT_EQ(log.Count("Orientation changed"), 2u);
    EXPECT_TRUE(development->gameObject().activeSelf());  // tests run a debug build
}

}  // namespace
}  // namespace zelto::test
