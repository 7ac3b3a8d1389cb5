/*
 * Checks the three ways a showroom lamp gets switched: by the visitor standing in its zone, by a
 * button and by a timed sequence on entry. ShowroomLamps supplies a portal, a visitor and lamps
 * wired by hand, and the tests raise the portal's events themselves, so no doorway has to be
 * crossed. Zones are evaluated on frames, so a test steps one after moving the visitor. The exit
 * event and the button act within Raise and are checked at once.
 */
#include "engine/Light.h"
#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "placement/showroom/Lamp.h"
#include "placement/showroom/LampController.h"
#include "placement/showroom/LampTurnOn.h"
#include "placement/showroom/PortalSwitcher.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"
#include "ui/Button.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zelto::test {
namespace {

TEST(LampZoneTest, APointIsInsideExactlyWhenTheRayToTheCentreMeetsNoFace) {
    SteppedScene s;
    auto& zone = s.Create("Zone");
    zone.transform().SetPosition({2, 0, 0});
    // Centred at x 2 with a size of 1 scaled to 2 x 1 x 1, the zone spans x from 1 to 3 and y from
    // -0.5 to 0.5. So 2.9 is inside, 3.1 is outside, and y 0.6 is out although its x is central.
    zone.transform().SetLocalScale({2, 1, 1});
    auto* box = zone.AddComponent<engine::BoxCollider>();
    box->size = {1, 1, 1};
    struct Case {
        glm::vec3 pos;
        bool inside;
    };
    for (auto c : std::vector<Case>{{{2, 0, 0}, true},  // the centre: a zero-length ray
                                    {{2.9f, 0.4f, 0}, true},
                                    {{3.1f, 0, 0}, false},
                                    {{2, 0.6f, 0}, false},
                                    {{-5, 0, 0}, false}})
        EXPECT_EQ(Lamp::ColliderContains(*box, c.pos), c.inside) << c.pos.x << " " << c.pos.y;
}

struct ShowroomLamps {
    SteppedScene s;
    PortalSwitcher* portal = nullptr;
    engine::Transform* visitor = nullptr;
    std::shared_ptr<engine::Material> on = std::make_shared<engine::Material>("Shade", "on");
    std::shared_ptr<engine::Material> off = std::make_shared<engine::Material>("Shade", "off");

    ShowroomLamps() {
        portal = s.Create("Portal").AddComponent<PortalSwitcher>();
        visitor = &s.Create("Visitor").transform();
    }
    // Adds a lamp in its dark state: the off material on the renderer and the light's object
    // inactive. Call it before the scene is loaded, as the tests do.
    Lamp& AddLamp(glm::vec3 at) {
        auto& go = s.Create("Lamp");
        go.transform().SetPosition(at);
        auto* lamp = go.AddComponent<Lamp>();
        auto* renderer = go.AddComponent<engine::MeshRenderer>();
        renderer->sharedMaterials = {off};
        lamp->_renderer = renderer;
        lamp->_lampOnMaterial = on;
        lamp->_lampOffMaterial = off;
        auto& light = s.Create("Light", &go);
        light.SetActive(false);
        lamp->_lightSource = light.AddComponent<engine::Light>();
        lamp->_collider = go.AddComponent<engine::BoxCollider>();
        // The zone reaches 1 unit from the lamp each way: a visitor 0.5 away is inside, one 5 away
        // is outside.
        lamp->_collider->size = {2, 2, 2};
        lamp->_baseValue = 0.5f;
        // A flat curve gives 0.25 at whatever time it is read, so the intensity is 0.5 + 0.25 =
        // 0.75 on any frame.
        lamp->_lightCurve = engine::AnimationCurve::Constant(0, 1, 0.25f);
        lamp->SetFollowPoint(visitor);
        return *lamp;
    }
    // Asks for all three signs together: the flag, the very same on material by pointer, and an
    // active light object.
    static bool Lit(const Lamp& lamp) {
        return lamp.IsOn() && lamp._renderer->sharedMaterials[0] == lamp._lampOnMaterial &&
               lamp._lightSource->gameObject().activeSelf();
    }
};

TEST(ShowroomLampTest, ALampLightsWhileTheVisitorStandsInItsZoneInsideTheShowroom) {
    ShowroomLamps w;
    Lamp& lamp = w.AddLamp({0, 0, 0});
    w.s.Load();
    lamp.SetPortalSwitcher(w.portal);
    // The visitor stands at the origin, within the zone from the start, so only the missing entry
    // keeps the lamp dark.
    w.s.StepFrames(2);
    EXPECT_FALSE(lamp.IsOn()) << "dark until the visitor has entered";
    w.portal->OnEnteredPortal.Raise();
    w.s.StepFrames(1);
    EXPECT_TRUE(ShowroomLamps::Lit(lamp));
    w.s.StepFrames(1);
    EXPECT_FLOAT_EQ(lamp._lightSource->intensity, 0.75f) << "the base value and the light's curve";
    w.visitor->SetPosition({5, 0, 0});
    w.s.StepFrames(1);
    EXPECT_FALSE(lamp.IsOn());
    EXPECT_EQ(lamp._renderer->sharedMaterials[0], w.off);
    w.visitor->SetPosition({0.5f, 0, 0});
    w.s.StepFrames(1);
    EXPECT_TRUE(lamp.IsOn());
    // The visitor is still at x 0.5, inside the zone. The lamp must go dark within Raise, and the
    // two frames afterwards show that the zone does not relight it.
    w.portal->OnExitedPortal.Raise();
    EXPECT_FALSE(lamp.IsOn()) << "leaving darkens whatever the zone says";
    w.s.StepFrames(2);
    EXPECT_FALSE(lamp.IsOn());
}

TEST(ShowroomLampTest, TheButtonLightsOneLampMorePerClickThenAllOff) {
    ShowroomLamps w;
    Lamp& first = w.AddLamp({10, 0, 0});
    Lamp& second = w.AddLamp({20, 0, 0});
    // The test hands the controller its lamps but no button; this one is left for it to pick up by
    // itself.
    auto& toggle = w.s.Create("LightsToggle");
    auto* button = toggle.AddComponent<ui::Button>();
    auto* controller = w.s.Create("Lamps").AddComponent<LampController>();
    controller->_lamps = {&first, &second};
    w.s.Load();
    // With the zone checks off, only the button can change the lamps.
    first.DisableColliderChecks();
    second.DisableColliderChecks();
    w.s.StepFrames(1);
    std::vector<std::pair<bool, bool>> seen;
    for (int i = 0; i < 4; ++i) {
        button->onClick.Raise();
        // Read right after the click with no frame between, so the click handler itself has done
        // the switching.
        seen.emplace_back(first.IsOn(), second.IsOn());
    }
    EXPECT_EQ(seen,
              (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}, {false, false}, {false, false}}));
}

TEST(ShowroomLampTest, TheEntrySequenceRunsOnceAndPutsOutTheEntryLightAfterTheThirdLamp) {
    ShowroomLamps w;
    LogCapture log;
    std::vector<Lamp*> lamps;
    // At x 10 to 40 the zones are far from the visitor at the origin and cannot light the lamps in
    // the sequence's place.
    for (int i = 0; i < 4; ++i) lamps.push_back(&w.AddLamp({10.f * static_cast<float>(i + 1), 0, 0}));
    auto& showroom = w.s.Create("Showroom");
    auto* entry = w.s.Create("EntryLight", &showroom).AddComponent<engine::Light>();
    auto* sequence = showroom.AddComponent<LampTurnOn>();
    for (auto* l : lamps) sequence->lamps.emplace_back(l);
    sequence->entryLight = entry;
    sequence->turnOnDelay = 1;
    sequence->portalSwitcher = w.portal;
    w.s.Load();
    w.s.StepFrames(1);
    EXPECT_FALSE(lamps[0]->IsOn());
    w.portal->OnEnteredPortal.Raise();
    EXPECT_EQ(log.Count("turning on lamps"), 1u);
    EXPECT_TRUE(lamps[0]->IsOn());
    EXPECT_FALSE(lamps[1]->IsOn());
    // With a delay of 1 the lamps follow at 0, 1, 2 and 3 s. The extra 0.02 s puts each check just
    // past its mark.
    w.s.Advance(1.02);
    EXPECT_TRUE(lamps[1]->IsOn());
    EXPECT_TRUE(entry->enabled());
    w.s.Advance(1.0);
    EXPECT_TRUE(lamps[2]->IsOn());
    EXPECT_FALSE(entry->enabled()) << "2 x the delay after the first lamp";
    w.s.Advance(1.0);
    EXPECT_TRUE(lamps[3]->IsOn());
    // Darkened by hand so that a replay would show; the 3 s wait is as long as the whole sequence.
    for (auto* l : lamps) l->TurnOff();
    w.portal->OnEnteredPortal.Raise();
    w.s.Advance(3);
    EXPECT_EQ(log.Count("turning on lamps"), 1u);
    EXPECT_FALSE(lamps[0]->IsOn()) << "a second entry does not replay it";
}

}  // namespace
}  // namespace zelto::test
