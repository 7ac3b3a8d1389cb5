/*
 * Steps a scene frame by frame and checks how a wall pin eases towards scripted ground hits, how
 * its two guide lines follow it, and how the hint animation runs to its end. The fixture wires a
 * real AR component to a scripted service, so a test moves the pin by replacing the hits and then
 * stepping frames. The animation tests need no AR service and build their own small scenes.
 */
#include "roomdesign/WallPinAnim.h"
#include "roomdesign/WallPinMover.h"

#include "ar/Travlox.h"
#include "platform/ScriptedARService.h"
#include "roomdesign/RuderovER.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

class WallPinTest : public ::testing::Test {
protected:
    WallPinTest() : s(0.0625) {  // a frame is a quarter of the pin's easing time
        auto& arObject = s.Create("Travlox");
        ar = arObject.AddComponent<Travlox>();
        ar->Service = &service;
        ar->config = std::make_shared<TravloxConfig>();
        // The session must not start by itself, because the constructor starts it by hand once the
        // scene has loaded and only then reports tracking.
        ar->startOnAwake = false;
        room = s.Create("RuderovER").AddComponent<RuderovER>();
        auto& pinObject = s.Create("Pin");
        pin = pinObject.AddComponent<WallPinMover>();
        pin->dottedLine = pinObject.AddComponent<engine::LineRenderer>();
        pin->dottedLine2 = s.Create("Guide2").AddComponent<engine::LineRenderer>();
        s.Load();
        ar->StartSession();
        service.SetStatus(platform::ARSessionStatus::Tracking);
    }
    void Ground(glm::vec3 at) {
        platform::ARHit hit;
        hit.pose.position = at;
        hit.type = platform::ARHitFlags::PlaneWithinInfinity;
        service.SetHits({hit});
    }

    SteppedScene s;
    platform::ScriptedARService service;
    Travlox* ar = nullptr;
    RuderovER* room = nullptr;
    WallPinMover* pin = nullptr;
};

// With the ground at x = 4, a frame covers a quarter of the remaining way: 0 + 4/4 = 1, then 1 +
// 3/4 = 1.75. A constant speed would give 2 on the second frame.
TEST_F(WallPinTest, PinCoversTheFrameShareOfTheWayAndStaysWithoutGround) {
    Ground({4, 0, 0});
    s.StepFrames(1);
    EXPECT_NEAR(pin->transform().position().x, 1.f, 1e-4);
    s.StepFrames(1);
    EXPECT_NEAR(pin->transform().position().x, 1.75f, 1e-4);
    service.SetHits({});
    s.StepFrames(3);
    EXPECT_NEAR(pin->transform().position().x, 1.75f, 1e-4);
}

TEST_F(WallPinTest, GuidesRunFromTheNewestAndTheFirstCornerToThePin) {
    // Without ground hits the pin stays where the test puts it, so the guide ends can be compared
    // exactly.
    service.SetHits({});
    glm::vec3 first{1, 0, 1}, second{3, 0, 1};
    pin->AddLinePoint(first, first);
    EXPECT_EQ(pin->dottedLine->positionCount(), 2);
    // The second guide has just its starting corner until the next frame adds the pin as its other
    // end.
    EXPECT_EQ(pin->dottedLine2->positionCount(), 1);
    pin->transform().SetPosition({2, 0, 2});
    s.StepFrames(1);
    EXPECT_EQ(pin->dottedLine2->positionCount(), 2);
    EXPECT_EQ(pin->dottedLine2->GetPosition(0), first);
    EXPECT_EQ(pin->dottedLine2->GetPosition(1), glm::vec3(2, 0, 2));
    EXPECT_EQ(pin->dottedLine->GetPosition(1), glm::vec3(2, 0, 2));

    pin->transform().SetPosition(second);
    s.StepFrames(1);
    // No frame follows this call, so the checks below see what it sets at once. The second guide
    // still ends at the pin's place from the frame before.
    pin->AddLinePoint(second, first);
    EXPECT_EQ(pin->dottedLine->GetPosition(0), second);
    EXPECT_EQ(pin->dottedLine2->GetPosition(0), first);
    EXPECT_EQ(pin->dottedLine2->GetPosition(1), second);
}

// The width is the x difference of 100, not the length of about 141, while the slope gives 45
// degrees. The pivot at the left edge makes the line turn about its start.
TEST(WallPinAnimTest, DrawUILineTakesTheHorizontalDifferenceAndTheDirection) {
    SteppedScene s;
    auto* line = s.scene().CreateGameObject<ui::RectTransform>("Line").GetComponent<ui::RectTransform>();
    WallPinAnim::DrawUILine({0, 0, 0}, {100, 100, 0}, *line);
    EXPECT_EQ(line->sizeDelta(), glm::vec2(100, 10));
    EXPECT_EQ(line->pivot(), glm::vec2(0, 0.5f));
    EXPECT_NEAR(engine::QuatToEuler(line->localRotation()).z, 45.f, 1e-3);
}

TEST(WallPinAnimTest, TheHintPassesItsThreeStopsAndHandsOverToOutlining) {
    SteppedScene s;
    auto* room = s.Create("RuderovER").AddComponent<RuderovER>();
    auto& hint = s.Create("Hint");
    auto* p1 = &s.Create("P1", &hint).transform();
    auto* p2 = &s.Create("P2", &hint).transform();
    auto* p3 = &s.Create("P3", &hint).transform();
    p2->SetPosition({100, 0, 0});
    p3->SetPosition({100, 100, 0});
    auto& figure = s.Create("Figure", &hint);
    // The figure stays inactive until its fields are wired, since activating it is what starts the
    // hint.
    figure.SetActive(false);
    auto* anim = figure.AddComponent<WallPinAnim>();
    anim->parent = &hint;
    anim->Point1 = p1;
    anim->Point2 = p2;
    anim->Point3 = p3;
    auto* line1 = s.scene().CreateGameObject<ui::RectTransform>("Line1").GetComponent<ui::RectTransform>();
    anim->line1 = line1;
    s.Load();
    figure.SetActive(true);
    EXPECT_TRUE(room->hasPlayedWallPinAnim);
    ASSERT_TRUE(s.RunUntil([&] { return room->autofurnishModeActive; }, 10));
    EXPECT_EQ(room->StepNumber, 1);
    EXPECT_FALSE(hint.activeSelf());
    EXPECT_EQ(anim->CurrentTarget, 1);
    // The first leg runs from x = 0 to x = 100, so the line must have grown along nearly all of
    // it.
    EXPECT_GT(line1->sizeDelta().x, 90.f);
}

}  // namespace
}  // namespace zelto::test
