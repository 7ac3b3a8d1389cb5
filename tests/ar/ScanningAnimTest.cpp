/*
 * Runs the scan hint animation on simulated time and checks which waypoint it heads for, how it
 * fades and what is left once it stops. AnimScene puts five waypoints on the x axis and sets short
 * timings, so each expected target follows from the seconds advanced. Activating the hint object
 * starts the loop, deactivating it ends the loop, and DeActivate fades the hint before hiding it.
 * The last test covers the two multi-user variants, which stop without a fade.
 */
#include "ar/ScanningAnim.h"
#include "ar/ScanningAnimMultizeltoGuest.h"
#include "ar/ScanningAnimMultizeltoHost.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "tests/support/SteppedScene.h"
#include "ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zelto::test {
namespace {

struct AnimScene {
    SteppedScene s;
    engine::GameObject* parent = nullptr;
    engine::GameObject* hint = nullptr;
    ScanningAnim* anim = nullptr;
    ui::Image* image = nullptr;

    AnimScene() {
        parent = &s.Create("ScanAnimRoot");
        hint = &s.Create("ScanAnim", parent);
        // The hint is inactive while the scene loads, so the loop begins at the moment a test
        // activates it and the times below count from there.
        hint->SetActive(false);
        image = hint->AddComponent<ui::Image>();
        anim = hint->AddComponent<ScanningAnim>();
        anim->_buttonImage = image;
        // The first step comes after 0.5 + 1 = 1.5 s and later ones follow every second, at 2.5 s,
        // 3.5 s and so on. Changing these values shifts the expected targets in the tests.
        anim->timeOnTarget = 1;
        anim->timeBeforeLoop = 0.5f;
        anim->MoveTime = anim->ScaleTime = 0.2f;
        anim->FadeInTime = anim->FadeOutTime = 0.5f;
        // The order of this list ties a target number to its place: number n lies at x = 10 n, so
        // target 4 is at x = 40.
        engine::Ref<engine::Transform>* points[] = {&anim->PointStart, &anim->Point1, &anim->Point2, &anim->Point3,
                                                    &anim->Point4};
        for (int i = 0; i < 5; ++i) {
            auto& p = s.Create("Point" + std::to_string(i));
            p.transform().SetPosition({float(i) * 10, 0, 0});
            *points[i] = &p.transform();
        }
        s.Load();
    }
};

TEST(ScanningAnimTest, TheHintVisitsStartThenFourOneTwoThreeAndRepeats) {
    AnimScene w;
    w.hint->SetActive(true);
    EXPECT_TRUE(w.anim->started);
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i) {
        // The samples fall at 0.1 s, 1.6 s, 2.6 s and so on, each later one 0.1 s after a step.
        // Seven of them reach past the wrap from 3 to 4 and show that the start point is not
        // visited again.
        w.s.Advance(i == 0 ? 0.1 : i == 1 ? 1.5 : 1);  // the first step comes after 0.5 + 1 s
        seen.push_back(w.anim->CurrentTarget);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 4, 1, 2, 3, 4, 1}));
    // Restarted every frame, the move tween closes in on the waypoint.
    float before = w.hint->transform().position().x;
    // This brings the time to 7.1 s, short of the next step at 7.5 s, so the target is still
    // number 1 at x = 10.
    w.s.Advance(0.5);
    EXPECT_LT(std::abs(w.hint->transform().position().x - 10), std::abs(before - 10));
    EXPECT_NEAR(w.image->color.a, 1, 1e-4);
}

TEST(ScanningAnimTest, HidingMidWaitEndsTheLoopAndShowingAgainRestartsAtTheStartWithScaleZero) {
    AnimScene w;
    w.hint->SetActive(true);
    // At 2.1 s the step at 1.5 s has happened and the next is due at 2.5 s, so the hint is hidden
    // in the middle of a wait.
    w.s.Advance(2.1);
    EXPECT_EQ(w.anim->CurrentTarget, 4);
    w.hint->SetActive(false);
    w.s.Advance(3);
    EXPECT_EQ(w.anim->CurrentTarget, 4);
    w.hint->SetActive(true);
    EXPECT_EQ(w.anim->CurrentTarget, 0);
    EXPECT_EQ(w.hint->transform().localScale(), glm::vec3(0));
    // After 1.4 s nothing has moved and after 1.6 s the first step is done, so showing the hint
    // again starts the full 1.5 s wait afresh.
    w.s.Advance(1.4);
    EXPECT_EQ(w.anim->CurrentTarget, 0);
    w.s.Advance(0.2);
    EXPECT_EQ(w.anim->CurrentTarget, 4);
}

TEST(ScanningAnimTest, DeActivateFadesWhileVisibleThenHidesAtTheStartPoint) {
    AnimScene w;
    w.hint->SetActive(true);
    w.s.Advance(2.1);
    w.anim->DeActivate();
    EXPECT_FALSE(w.anim->started);
    // The fade takes 0.5 s, so at 0.3 s the hint is half-transparent and still active, and at 0.6
    // s it is gone.
    w.s.Advance(0.3);
    EXPECT_TRUE(w.hint->activeSelf());
    EXPECT_GT(w.image->color.a, 0.f);
    EXPECT_LT(w.image->color.a, 1.f);
    int target = w.anim->CurrentTarget;
    w.s.Advance(0.3);
    EXPECT_FALSE(w.hint->activeSelf());
    EXPECT_NEAR(w.image->color.a, 0, 1e-4);
    EXPECT_NEAR(w.hint->transform().position().x, 0, 1e-4);
    EXPECT_EQ(w.hint->transform().localScale(), glm::vec3(0));
    EXPECT_EQ(w.anim->CurrentTarget, target);  // no step after started was cleared
}

TEST(ScanningAnimTest, TheMultiUserVariantsStopAtOnceAndHideTheirParent) {
    for (bool host : {false, true}) {
        SteppedScene s;
        auto& parent = s.Create("Root");
        auto& hint = s.Create("Hint", &parent);
        auto& start = s.Create("Start");
        start.transform().SetPosition({5, 5, 0});
        auto& rotate = s.Create("RotateAnim");
        rotate.SetActive(false);
        ScanningAnimSequence* anim = nullptr;
        if (host) {
            auto* h = hint.AddComponent<ScanningAnimMultizeltoHost>();
            h->PointStart = &start.transform();
            h->RotateAnim = &rotate;
            anim = h;
        } else {
            auto* g = hint.AddComponent<ScanningAnimMultizeltoGuest>();
            g->PointStart = &start.transform();
            anim = g;
        }
        s.Load();
        s.Advance(2);
        // Only the host variant is given the rotate object and shows it while running; for the
        // guest it stays inactive from start to end.
        EXPECT_EQ(rotate.activeSelf(), host);
        // Each cast goes back to the type created above for the same value of host. No time is
        // advanced before the checks that follow, so the stop has to take effect within the call
        // itself.
        host ? static_cast<ScanningAnimMultizeltoHost*>(anim)->DeActivate()
             : static_cast<ScanningAnimMultizeltoGuest*>(anim)->DeActivate();
        EXPECT_FALSE(anim->started);
        EXPECT_FALSE(hint.activeSelf());
        EXPECT_FALSE(parent.activeSelf());
        EXPECT_FALSE(rotate.activeSelf());
        EXPECT_EQ(hint.transform().position(), glm::vec3(5, 5, 0)) << host;
    }
}

}  // namespace
}  // namespace zelto::test
