/*
 * Checks how dragging a window's corner handle over a wall resizes the pane and the record behind
 * it. The fixture builds a wall with a thin collider in front of the camera and lays a window on
 * the collider's face. A test first starts the drag with a function that supplies the screen
 * point, then steps one frame, in which the hit on the wall moves the handle and the handle sizes
 * the pane.
 */
#include "roomdesign/FurnishObj.h"

#include "ar/Travlox.h"
#include "engine/LayerMask.h"
#include "engine/Physics.h"
#include "roomdesign/RuderovER.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

// A wall 4 m wide and 3 m high straight ahead of the AR camera, 2 m away, and a window on it whose
// top-right handle the screen centre drags.
class WindowPlacementTest : public ::testing::Test {
protected:
    WindowPlacementTest() {
        // Layer names outlive a single scene, so the destructor resets them. The wall objects
        // below are put on this same layer 14.
        engine::LayerMask::SetLayerName(14, "RuderovER");
        auto& arObject = s.Create("Travlox");
        ar = arObject.AddComponent<Travlox>();
        ar->startOnAwake = false;
        ar->Camera = s.Create("AR Camera", &arObject).AddComponent<engine::Camera>();
        room = s.Create("RuderovER").AddComponent<RuderovER>();

        wall = std::make_shared<Archilogic::FloorWall>();
        wall->x = -2;
        wall->y = -1;
        wall->z = 2;
        wall->l = 4;
        auto& marker = s.Create("Wall");
        marker.AddComponent<FurnishObj>()->parentWall = wall;
        marker.transform().SetPosition({-2, -1, 2});
        // The scale turns the unit box below into the wall's real size, spanning x from -2 to 2
        // and y from -1 to 2.
        marker.transform().SetLocalScale({4, 3, 1});
        auto& front = s.Create("Front", &marker);
        auto* box = front.AddComponent<engine::BoxCollider>();
        // The box reaches from -0.021 to -0.001 in z. With the wall at z = 2, its near face lies
        // at 1.979, which is where the centre ray must hit.
        box->center = {0.5f, 0.5f, -0.011f};
        box->size = {1, 1, 0.02f};
        marker.layer = front.layer = 14;

        auto& w = s.Create("Window");
        windowMarker = w.AddComponent<FurnishObj>();
        windowMarker->obj = std::make_shared<Archilogic::Window>();
        windowMarker->parentWall = wall;
        drag = w.AddComponent<Draggable>();
        quad = &s.Create("Quad", &w).transform();
        handle = &s.Create("Handle", &w).transform();
        corner = &s.Create("Corner", &handle->gameObject()).transform();
        corner->SetLocalPosition({0.2222222f, 0.2222222f, 0});
        // This lies on the collider's near face, so the centre hit at (0, 0, 1.979) is 0.5 m from
        // the window's origin in both x and y.
        w.transform().SetPosition({-0.5f, -0.5f, 1.979f});
        s.Load();
    }
    ~WindowPlacementTest() override { engine::LayerMask::ResetNames(); }

    SteppedScene s;
    Travlox* ar = nullptr;
    RuderovER* room = nullptr;
    std::shared_ptr<Archilogic::FloorWall> wall;
    FurnishObj* windowMarker = nullptr;
    Draggable* drag = nullptr;
    engine::Transform* quad = nullptr;
    engine::Transform* handle = nullptr;
    engine::Transform* corner = nullptr;
};

TEST_F(WindowPlacementTest, ScalingSizesThePaneAndTheRecordFromTheHandle) {
    RuderovER::WallHit hit;
    ASSERT_TRUE(room->HitWallPoint(RuderovER::centerOfTheScreen(), hit));
    EXPECT_EQ(hit.wall, wall);
    EXPECT_NEAR(hit.point.z, 1.979f, 1e-3);

    drag->StartMoveOnBounds([] { return RuderovER::centerOfTheScreen(); }, false, &handle->gameObject(), 0.5f, 0.5f);
    s.StepFrames(1);
    glm::vec3 scale = quad->localScale();
    // The pane reaches a quarter metre beyond the handle on both axes and is held at zero from
    // below.
    glm::vec3 expected = glm::max(handle->localPosition() + glm::vec3(0.25f, 0.25f, 0), glm::vec3(0.f));
    EXPECT_NEAR(scale.x, expected.x, 1e-5);
    EXPECT_NEAR(scale.y, expected.y, 1e-5);
    EXPECT_NEAR(windowMarker->obj->l, scale.x, 1e-5);
    EXPECT_NEAR(windowMarker->obj->h, scale.y, 1e-5);
    // The quad is centred on its own position, so half the width keeps its left edge at the
    // window's origin while it grows.
    EXPECT_NEAR(quad->localPosition().x, scale.x / 2, 1e-5);
    // The centre hit lies 0.5 m right of and 0.5 m above the window's origin: the pane is about 0.6 m.
    EXPECT_NEAR(scale.x, 0.25f + 0.5f - 0.125f, 1e-3);
    EXPECT_NEAR(scale.y, 0.25f + 0.5f - 0.125f, 1e-3);
}

TEST_F(WindowPlacementTest, TheHandleStopsAtAPaneOfNoSize) {
    // The window's origin right of and above the centre: the handle would turn the pane inside out.
    drag->transform().SetPosition({1, 1, 1.979f});
    // The hit now lies 1 m left of and below the origin, so the size would be negative. It is held
    // at 0, which leaves the handle at 0 - 0.25 = -0.25.
    drag->StartMoveOnBounds([] { return RuderovER::centerOfTheScreen(); }, false, &handle->gameObject(), 0.5f, 0.5f);
    s.StepFrames(1);
    EXPECT_EQ(quad->localScale().x, 0.f);
    EXPECT_EQ(quad->localScale().y, 0.f);
    EXPECT_FLOAT_EQ(handle->localPosition().x, -0.25f);
    EXPECT_FLOAT_EQ(handle->localPosition().y, -0.25f);
}

}  // namespace
}  // namespace zelto::test
