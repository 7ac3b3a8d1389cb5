/*
 * Drives a hinged door through opening and closing in a stepped scene and checks its progress,
 * direction, end poses, trigger visibility, easing curve, hidden shelf and button placement. The
 * fixture builds the cabinet and loads the scene; the door cases then call Toggle, step frames and
 * read animationProgress and animationDelta back. The curve type is set through a static call, so
 * the case that changes it must restore it or later cases would run on the wrong curve. The last
 * case tests a world button's billboard matrix without any door.
 */
#include "placement/ObjectAnimationController.h"
#include "engine/Camera.h"
#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "engine/RenderTexture.h"
#include "engine/Time.h"
#include "placement/ExternalAssetController.h"
#include "placement/WorldButton.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace zelto::test {
namespace {

// A 0.2 m square in the xy plane, centred on the origin, made of two triangles that share the
// diagonal from vertex 0 to vertex 2. The bounds are recomputed because the vertices are written
// straight into the mesh.
std::shared_ptr<engine::Mesh> Quad() {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->vertices = {{-0.1f, -0.1f, 0}, {0.1f, -0.1f, 0}, {0.1f, 0.1f, 0}, {-0.1f, 0.1f, 0}};
    mesh->subMeshes = {{0, 1, 2, 0, 2, 3}};
    mesh->RecalculateBounds();
    return mesh;
}

// The renderer holds the same material pointer the caller passes in, so a test can keep its own
// copy of the pointer and read back what the running components set on the material.
engine::MeshRenderer& Renderer(engine::GameObject& go, std::shared_ptr<engine::Material> m) {
    go.AddComponent<engine::MeshFilter>()->sharedMesh = Quad();
    auto* r = go.AddComponent<engine::MeshRenderer>();
    r->sharedMaterials = {std::move(m)};
    return *r;
}

// A door on a hinge that turns by 90 degrees and moves 1 m along x, with its two triggers and a shelf
// hidden behind it until it opens.
class DoorTest : public ::testing::Test {
protected:
    SteppedScene s;
    ObjectAnimationController* door = nullptr;
    engine::GameObject *a = nullptr, *b = nullptr, *shelf = nullptr;
    engine::Transform* hinge = nullptr;

    // Loads the scene as its last step, so whatever must exist at load time, such as the prepared
    // chair or the button template, has to be created before this call. The end pose is a sibling
    // of the hinge and stays put while the hinge moves, whereas both triggers are its children and
    // travel with it.
    void Build(bool hidden = false) {
        auto& model = s.Create("Cabinet");
        hinge = &s.Create("Hinge", &model).transform();
        auto& end = s.Create("End", &model);
        end.transform().SetPosition({1, 0, 0});
        end.transform().SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));
        a = &s.Create("A", &hinge->gameObject());
        b = &s.Create("B", &hinge->gameObject());
        door = model.AddComponent<ObjectAnimationController>();
        door->TriggerA = a;
        door->TriggerB = b;
        door->AnimatedObjectAtStart = hinge;
        door->AnimationEnd = &end.transform();
        if (hidden) {
            shelf = &s.Create("Shelf", &model);
            // The board starts with an empty map slot, so a map found there later can only have
            // been copied in while the door was running.
            Renderer(s.Create("board", shelf), std::make_shared<engine::Material>("Unknown"))
                .sharedMaterials[0]
                ->SetTexture("_RSRM", nullptr);
            door->RootObjectHiddenAtStart = shelf;
        }
        s.Load();
        s.StepFrames(1);
    }
    // Steps until the progress passes `at` and returns the frames it took.
    int StepsUntil(float at) {
        int n = 0;
        // The cap of 1000 frames turns a door that never arrives into a failed expectation instead
        // of an endless loop.
        while (door->animationProgress < at && n < 1000) {
            s.StepFrames(1);
            ++n;
        }
        return n;
    }
};

TEST_F(DoorTest, OpensPacedByTheFixedStepWithTheTriggersAtTheirEnds) {
    Build();
    EXPECT_TRUE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    door->Toggle();
    StepsUntil(0.1f);
    EXPECT_FALSE(a->activeSelf()) << "trigger A hides once the door reaches 0.1";
    EXPECT_FALSE(b->activeSelf());
    door->Toggle();  // neither trigger shows: nothing
    EXPECT_EQ(door->animationDelta, 1);
    // With steps of 0.02 the loop stops at 0.88, or one step later if the float sum falls just
    // short, so trigger B is checked right below its threshold. The next wait ends at about 0.92,
    // just past it.
    StepsUntil(0.88f);
    EXPECT_FALSE(b->activeSelf()) << "not yet above 0.9";
    StepsUntil(0.91f);
    EXPECT_TRUE(b->activeSelf());
    door->Toggle();  // on the way open above 0.9: turns back
    EXPECT_EQ(door->animationDelta, -1);
    // A second toggle while the door is already turning back does not reverse it again.
    door->Toggle();
    EXPECT_EQ(door->animationDelta, -1);
    // The direction is set by hand because the toggle above left it at -1. From about 0.92 the
    // remaining way takes some four steps, well within the second that follows.
    door->animationDelta = 1;
    s.Advance(1);
    EXPECT_EQ(door->animationProgress, 1);
    EXPECT_EQ(door->animationDelta, 0);
    EXPECT_NEAR(glm::distance(hinge->position(), glm::vec3(1, 0, 0)), 0, 1e-5f);
    // The absolute value is needed because a quaternion and its negative describe the same
    // rotation, and their dot product is then -1.
    EXPECT_NEAR(std::abs(glm::dot(hinge->rotation(), glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)))), 1,
                1e-5f);
    // 50 fixed steps of 0.02 at speed 1 (one more for the float sum), whatever the frame time.
    door->Toggle();
    int frames = 0;
    while (door->animationDelta != 0 && frames < 1000) {
        s.StepFrames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 50, 1);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_NEAR(glm::length(hinge->position()), 0, 1e-5f);
}

TEST_F(DoorTest, TheSineCurveMovesFastestInTheMiddle) {
    Build();
    ObjectAnimationController::SetCurveType(ObjectAnimationController::AnimationCurveType::Sine);
    door->Toggle();
    std::vector<float> xs;
    // 52 samples cover the 50 steps of a full swing with a little to spare, so the indices up to
    // 49 used below fall within the motion.
    for (int i = 0; i < 52; ++i) {
        s.StepFrames(1);
        xs.push_back(hinge->position().x);
    }
    // The curve type outlives this scene, so it is put back before the checks.
    ObjectAnimationController::SetCurveType(ObjectAnimationController::AnimationCurveType::Linear);
    // The hinge travels exactly 1 m along x, so its x position equals the curve value and the
    // difference of two neighbouring samples is the speed per step.
    const float first = xs[1] - xs[0], middle = xs[25] - xs[24], last = xs[49] - xs[48];
    EXPECT_GT(middle, first * 5);
    EXPECT_GT(middle, last * 5);
    EXPECT_NEAR(ObjectAnimationController::CurveValue(0.5f), 0.5f, 1e-6f);
    // A half cosine wave from 0 to 1 has the slope pi/2 at its centre, so one step of 0.02 moves
    // the door about 0.0314 there, against 0.02 on the linear curve.
    EXPECT_NEAR(middle, 0.02f * std::numbers::pi_v<float> / 2, 1e-3f);
}

TEST_F(DoorTest, TheHiddenShelfShowsWhileOpenAndTakesTheScenesMapOnce) {
    auto map = std::make_shared<engine::Texture2D>(2, 2);
    auto prepared = std::make_shared<engine::Material>("Unknown");
    prepared->SetTexture("_RSRM", map);
    // The chair is the source of the map and has to be in the scene before the door first opens.
    Renderer(s.Create("Chair"), prepared);
    Build(true);
    // The search must include inactive objects, since the shelf is still hidden at this point.
    auto board = shelf->GetComponentInChildren<engine::MeshRenderer>(true)->sharedMaterials[0];
    EXPECT_FALSE(shelf->activeSelf());
    door->Toggle();
    s.StepFrames(1);
    EXPECT_TRUE(shelf->activeSelf());
    EXPECT_EQ(board->GetTexture("_RSRM"), map);
    // A full swing lasts about one second, so 1.2 seconds let it finish before the next toggle.
    s.Advance(1.2);
    door->Toggle();
    s.Advance(1.2);
    EXPECT_FALSE(shelf->activeSelf());
    // Emptying the slot makes a second copy visible: if opening again repeated the search, the
    // chair's map would be back.
    board->SetTexture("_RSRM", nullptr);
    door->Toggle();
    s.StepFrames(1);
    EXPECT_TRUE(shelf->activeSelf());
    EXPECT_EQ(board->GetTexture("_RSRM"), nullptr) << "copied the first time only";
}

// The board is the one renderer in this scene and its own map is empty, so there is nothing to
// copy from. The shelf must still appear, with a single warning.
TEST_F(DoorTest, WithoutAPreparedModelInTheSceneTheShelfKeepsItsMaterialsAndWarns) {
    LogCapture log;
    Build(true);
    door->Toggle();
    s.StepFrames(1);
    EXPECT_TRUE(shelf->activeSelf());
    EXPECT_EQ(log.Count("Failed to apply environment map from elsewhere in the scene"), 1u);
}

TEST_F(DoorTest, TheBuiltModelGetsAButtonOnTheCurrentTrigger) {
    auto& holder = s.Create("Holder");
    // The inactive holder keeps the template from running while the template itself stays active.
    holder.SetActive(false);
    auto& button = s.Create("Button", &holder);
    button.AddComponent<WorldButton>();
    auto* placement = s.Create("Placement").AddComponent<ExternalAssetController>();
    placement->_worldButtonTemplate = &button;
    Build();
    placement->PlaceWorldButtons(door->gameObject());
    // The door is closed after Build, so A is the trigger that shows and the one to receive the
    // button.
    ASSERT_EQ(a->transform().childCount(), 1);
    EXPECT_EQ(b->transform().childCount(), 0);
    auto* placed = a->transform().GetChild(0)->gameObject().GetComponent<WorldButton>();
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->parentController.get(), door);
}

TEST(WorldButtonTest, TheBillboardTakesTheFirstCamerasOrientationOncePerFrame) {
    SteppedScene s;
    auto material = std::make_shared<engine::Material>("Billboard");
    auto& buttonObject = s.Create("Button");
    // The offset makes the later reset to the trigger's origin observable.
    buttonObject.transform().SetLocalPosition({3, 0, 0});
    Renderer(buttonObject, material);
    auto* button = buttonObject.AddComponent<WorldButton>();
    auto camera = [&](const char* name, float yaw, float depth) {
        auto& go = s.Create(name);
        go.transform().SetPosition({0, 0, -5});
        go.transform().SetRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
        auto* c = go.AddComponent<engine::Camera>();
        c->depth = depth;
        // Rendering into a small texture lets the cameras draw without a screen.
        c->targetTexture = std::make_shared<engine::RenderTexture>(8, 8);
        return c;
    };
    auto* first = camera("First", 10, 0);
    // The second camera has the higher depth and therefore renders later. Its different yaw would
    // show in the matrix if it overwrote what the first one set in the same frame.
    camera("Second", -40, 1);
    s.Load();
    s.StepFrames(1);
    EXPECT_EQ(buttonObject.transform().localPosition(), glm::vec3(0.f)) << "sits on its trigger";
    EXPECT_EQ(button->lastFrame, engine::Time::frameCount());
    glm::mat4 expected = first->cameraToWorldMatrix();
    // Clearing the translation column leaves the orientation alone, so the camera's position at z
    // -5 must not appear in the material.
    expected[3] = glm::vec4(0, 0, 0, 1);
    EXPECT_EQ(material->GetMatrix("_Billboard_Matrix"), expected);
}

}  // namespace
}  // namespace zelto::test
