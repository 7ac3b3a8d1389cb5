/*
 * Drives a MoveController with simulated touches in a small stepped scene and checks what it does
 * to the camera, the body and animated parts. A test calls Build, switches the controller to
 * interactable where input should count, then puts fingers down and lifts them with Down and Up,
 * which also step the frames in which the controller sees the change. Results are read from the
 * controller's offsets, the finger ids in its touch helper, the rig's velocity and the camera's
 * transform. The input state is static and shared between tests, so the fixture sets the gyroscope
 * flag before building and resets it at the end.
 */
#include "ar/MoveController.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "placement/ObjectAnimationController.h"
#include "placement/WorldButton.h"
#include "tests/support/SteppedScene.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

using engine::Input;

// Screen 1080 x 1920: the translation stick covers (0..400, 0..400), the rotation stick (680..1080,
// 0..400) and the scene everything from y 500 up.
class MoveControllerTest : public ::testing::Test {
protected:
    // The gyroscope flag is set before the controller exists because it decides the attitude
    // source: a TouchSource without a gyroscope, a GyroSource with one.
    void Build(bool gyroscope = false) {
        Input::SetGyroscopeSupported(gyroscope);
        auto& canvas = s.scene().CreateGameObject<ui::RectTransform>("Canvas");
        canvas.AddComponent<ui::Canvas>();
        // The anchor doubles as the pivot, so each rectangle lies against its own screen edge or
        // corner. Anchor (1, 0) with size 400 x 400 covers x 680..1080 and y 0..400; anchor (0.5,
        // 1) with height 1420 reaches from y 1920 down to 500.
        auto region = [&](const char* name, glm::vec2 anchor, glm::vec2 size) {
            auto& go = s.scene().CreateGameObject<ui::RectTransform>(name, &canvas.transform());
            auto* rt = static_cast<ui::RectTransform*>(&go.transform());
            rt->SetAnchors(anchor, anchor);
            rt->SetPivot(anchor);
            rt->SetSizeDelta(size);
            rt->SetAnchoredPosition({0, 0});
            return rt;
        };
        auto& rig = s.Create("Rig");
        body = rig.AddComponent<engine::Rigidbody>();
        auto* sphere = rig.AddComponent<engine::SphereCollider>();
        sphere->radius = 0.2f;
        // The camera is a child of the rig, so whatever moves the body carries the view along.
        camera = s.Create("View Camera", &rig).AddComponent<engine::Camera>();

        move = s.Create("MoveController").AddComponent<MoveController>();
        move->ViewCamera = camera;
        move->CameraCollider = sphere;
        move->StickRotateSpeed = 2;
        move->TranslationStickRegion = region("Translation", {0, 0}, {400, 400});
        move->RotationStickRegion = region("Rotation", {1, 0}, {400, 400});
        move->SceneTouchRegion = region("Scene", {0.5f, 1}, {1080, 1420});
        s.Load();
        s.StepFrames(1);
    }
    // A drawer whose part opens while trigger A shows and closes while trigger B shows.
    ObjectAnimationController* Drawer() {
        // Starts closed: trigger A is showing and B is switched off. In the tests animationDelta
        // is 1 while opening, -1 while closing and 0 at rest, and animationProgress runs from 0
        // (closed) to 1 (open).
        auto& part = s.Create("Drawer");
        auto* animation = part.AddComponent<ObjectAnimationController>();
        auto& a = s.Create("Open Trigger", &part);
        auto& b = s.Create("Close Trigger", &part);
        b.SetActive(false);
        animation->TriggerA = &a;
        animation->TriggerB = &b;
        return animation;
    }
    // The finger stays down until Up is called with the same id; the one frame stepped here lets
    // the controller see the touch begin before the test reads anything.
    void Down(int finger, glm::vec2 at) {
        Input::BeginTouch(finger, at);
        s.StepFrames(1);
    }
    void Up(int finger) {
        Input::EndTouch(finger);
        s.StepFrames(2);  // ended, then gone
    }
    // The flag outlives the scene, so a test built without a gyroscope must not leave it off for
    // the next one.
    ~MoveControllerTest() override { Input::SetGyroscopeSupported(true); }

    // The pointers below belong to this scene and stay null until Build has run.
    SteppedScene s;
    MoveController* move = nullptr;
    engine::Camera* camera = nullptr;
    engine::Rigidbody* body = nullptr;
};

TEST_F(MoveControllerTest, StickReadsTheFingersPlaceInItsRegion) {
    Build();
    move->SetInteractable(true);
    struct Case {
        glm::vec2 at;
        glm::vec2 expected;
    };
    // The offset is the distance from the region's centre divided by its half size: (200, 100)
    // gives (100 - 200) / 200 = -0.5 in y. The corner gives (1, 1), of length 1.414, which is
    // scaled back to 0.7071 on each axis.
    const Case cases[] = {
        {{200, 200}, {0, 0}},              // centre
        {{400, 200}, {1, 0}},              // right edge
        {{0, 200}, {-1, 0}},               // left edge
        {{200, 100}, {0, -0.5f}},          // lower half
        {{400, 400}, {0.7071f, 0.7071f}},  // a corner: clamped to length 1
    };
    for (const auto& c : cases) {
        Down(0, c.at);
        const glm::vec2 got = move->TranslationOffset();
        EXPECT_NEAR(got.x, c.expected.x, 1e-3) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(got.y, c.expected.y, 1e-3) << c.at.x << "," << c.at.y;
        Up(0);
    }
    // With the finger lifted the stick springs back to exactly zero instead of keeping the last
    // case's value.
    EXPECT_EQ(move->TranslationOffset(), glm::vec2(0.f));
}

// A finger is given to a region when it touches down, not by where it moves later. The same finger
// at the same place counts once it has been lifted and put down again.
TEST_F(MoveControllerTest, FingerOutsideEveryRegionIsIgnoredUntilLifted) {
    Build();
    move->SetInteractable(true);
    Down(0, {540, 450});              // between the sticks and the scene
    Input::MoveTouch(0, {400, 200});  // later over the translation stick
    s.StepFrames(1);
    EXPECT_EQ(move->TranslationOffset(), glm::vec2(0.f));
    EXPECT_EQ(move->touchHelper->selectionFingerId, TouchMovementHelper::UNKNOWN_ID);
    Up(0);
    Down(0, {400, 200});
    EXPECT_NEAR(move->TranslationOffset().x, 1, 1e-3);
}

TEST_F(MoveControllerTest, SecondFingerOnTheStickIsTakenOnlyByAnotherRegion) {
    Build();
    move->SetInteractable(true);
    Down(0, {400, 200});
    Down(1, {200, 400});  // also on the translation stick: no region left for it
    // Had the second finger taken over the stick, x would be 0 here, since (200, 400) is straight
    // above the centre.
    EXPECT_NEAR(move->TranslationOffset().x, 1, 1e-3);
    EXPECT_EQ(move->touchHelper->translationFingerId, 0);
    EXPECT_EQ(move->RotationOffset(), glm::vec2(0.f));
    Down(2, {1080, 200});  // the rotation stick's right edge
    EXPECT_NEAR(move->RotationOffset().x, 1, 1e-3);
}

// The toggle comes with the touch's first frame, not with the lift, so animationDelta is checked
// right after Down.
TEST_F(MoveControllerTest, TapOnAnAnimatedPartTogglesItOncePerTap) {
    Build();
    auto* animation = Drawer();
    auto& handle = s.Create("Handle");
    handle.transform().SetPosition({0, 0, 3});
    handle.AddComponent<engine::BoxCollider>();
    handle.AddComponent<WorldButton>()->parentController = animation;
    auto& wall = s.Create("Wall");  // behind the handle: the nearer hit counts
    wall.transform().SetPosition({0, 0, 6});
    wall.AddComponent<engine::BoxCollider>()->size = {5, 5, 0.1f};
    s.StepFrames(1);
    move->SetInteractable(true);

    const glm::vec2 centre{540, 960};
    Down(0, centre);
    EXPECT_EQ(animation->animationDelta, 1);
    // Two seconds outlast the opening, so progress stands at 1 and trigger B has replaced A; that
    // is what makes the next tap close the part.
    s.Advance(2);  // holding does not toggle again
    EXPECT_EQ(animation->animationProgress, 1);
    EXPECT_TRUE(animation->TriggerB->activeSelf());
    Up(0);
    Down(0, centre);
    EXPECT_EQ(animation->animationDelta, -1);
    Up(0);
    Down(0, {100, 1800});  // beside the handle: nothing
    // The wait lets the closing begun by the second tap run out. Progress 0 with delta 0 then
    // shows that the touch beside the handle started nothing.
    s.Advance(2);
    EXPECT_EQ(animation->animationProgress, 0);
    EXPECT_EQ(animation->animationDelta, 0);
}

// Only the ten nearest hits are looked through, so a button behind more than nine others answers nothing;
// nor does one whose collider is switched off.
TEST_F(MoveControllerTest, AButtonAnswersOnlyAmongTheTenNearestHitsAndWithItsColliderOn) {
    Build();
    auto* animation = Drawer();
    // A button sits on a trigger, at its place.
    auto& trigger = s.Create("Trigger");
    trigger.transform().SetPosition({0, 0, 3});
    auto& handle = s.Create("Handle", &trigger);
    auto* handleCollider = handle.AddComponent<engine::BoxCollider>();
    handle.AddComponent<WorldButton>()->parentController = animation;
    const glm::vec2 centre{540, 960};
    // The handle's index among the hits along the tap's ray, or -1 if the ray misses it. Index 9
    // is the tenth hit. The buffer holds 20, more than the ten that count, so the handle can still
    // be found once it is too far back to answer.
    auto handleHit = [&] {
        std::vector<engine::RaycastHit> hits(20);
        const int count = engine::Physics::RaycastNonAlloc(camera->ScreenPointToRay(centre), hits);
        for (int i = 0; i < count; ++i)
            if (hits[i].collider == handleCollider) return i;
        return -1;
    };
    // Panes stand at z 1, 1.1, 1.2 and so on, thin and in front of the handle at z 3, so each one
    // pushes the handle one hit further back.
    auto addPane = [&](int i) {
        auto& pane = s.Create("Pane " + std::to_string(i));
        pane.transform().SetPosition({0, 0, 1 + 0.1f * static_cast<float>(i)});
        pane.AddComponent<engine::BoxCollider>()->size = {5, 5, 0.01f};
    };
    // Panes are added until the query itself reports the wanted index, so the test need not assume
    // what else lies on the ray. The counter runs on into the second loop, which keeps names and
    // depths distinct.
    int panes = 0;
    while (handleHit() < 9) addPane(panes++);
    ASSERT_EQ(handleHit(), 9);
    s.StepFrames(1);
    move->SetInteractable(true);
    Down(0, centre);
    EXPECT_EQ(animation->animationDelta, 1) << "the tenth hit";
    Up(0);
    // The part must be at rest before the next tap; otherwise a delta left from the opening could
    // not be told from one the tap caused.
    s.Advance(2);
    ASSERT_EQ(animation->animationProgress, 1);
    ASSERT_EQ(animation->animationDelta, 0);
    // Opened: a tap that reaches the button now closes it.
    while (handleHit() < 10) addPane(panes++);
    ASSERT_EQ(handleHit(), 10);
    Down(0, centre);
    EXPECT_EQ(animation->animationDelta, 0) << "the eleventh hit: nothing";
    Up(0);
    // Without two panes the handle moves from index 10 to 8, well within reach, so only the
    // disabled collider can explain why the next tap does nothing.
    for (int i = 0; i < 2; ++i) s.scene().Destroy(*s.scene().Find("Pane " + std::to_string(i)));
    handleCollider->SetEnabled(false);
    s.StepFrames(1);
    Down(0, centre);
    EXPECT_EQ(animation->animationDelta, 0) << "its collider off";
    Up(0);
    handleCollider->SetEnabled(true);
    ASSERT_EQ(handleHit(), 8);
    Down(0, centre);
    EXPECT_EQ(animation->animationDelta, -1) << "its collider on again";
}

// SetInteractable is not called, so the controller is tested in the state it starts in.
TEST_F(MoveControllerTest, NotInteractableKeepsTurningToTheSourceButAddsNoForce) {
    Build();
    move->lerp = false;
    move->SetYawBase(30);
    Down(0, {200, 400});   // full forward on the translation stick
    Down(1, {1080, 200});  // full right on the rotation stick
    s.Advance(0.5);
    EXPECT_EQ(body->velocity, glm::vec3(0.f));
    // The yaw is still the base of 30 although the rotation stick is held fully right: the camera
    // follows the source, but the stick does not turn it.
    EXPECT_NEAR(camera->transform().localEulerAngles().y, 30, 1e-3);
}

TEST_F(MoveControllerTest, WithoutGyroscopeTheStickTurnsYawAndPitch) {
    Build(false);
    auto* source = dynamic_cast<TouchSource*>(move->attitudeSource.get());
    ASSERT_NE(source, nullptr);
    move->SetInteractable(true);
    Down(1, {1080, 400});  // up and to the right
    const float yaw = source->yaw, pitch = source->pitch;
    EXPECT_GT(yaw, 0);
    EXPECT_LT(pitch, 0);  // pushing up lowers the pitch angle
    s.StepFrames(1);      // a frame reads twice
    // The corner gives 0.7071 on each axis; two reads a frame at StickRotateSpeed 2 add 2 x 2 x
    // 0.7071 = 2.83 to the yaw. The first frame, stepped inside Down, is already in the stored
    // value.
    EXPECT_NEAR(source->yaw - yaw, 2 * 2 * 0.7071f, 1e-3);
}

// The view is not turned, so forward is +z: the body gains speed along z and practically none
// along x, and the camera moves with it.
TEST_F(MoveControllerTest, TranslationPushesTheBodyAlongTheView) {
    Build(true);
    ASSERT_NE(dynamic_cast<GyroSource*>(move->attitudeSource.get()), nullptr);
    move->SetInteractable(true);
    Down(0, {200, 400});  // full forward
    s.Advance(0.5);
    EXPECT_GT(body->velocity.z, 0);
    EXPECT_GT(camera->transform().position().z, 0);
    EXPECT_NEAR(body->velocity.x, 0, 1e-4);
}

}  // namespace
}  // namespace zelto::test
