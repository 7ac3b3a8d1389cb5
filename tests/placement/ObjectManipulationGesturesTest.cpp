/*
 * Plays finger gestures against a scanned room and checks selecting, dragging, turning, long
 * presses, re-orienting and gliding to a new floor height. Most cases call Ready, add products,
 * step a frame so that these are live, and then use Tap or Press and Release from the shared
 * scene. Two-finger cases set the touches by hand and must do what Press does in the same order:
 * begin the touches, step, unlock the click, call ValidRay and step again for the answer. Timing
 * matters throughout, since half a second separates a quick press from a held one.
 */
#include "placement/ObjectManipulationController.h"

#include "placement/ExternalAssetController.h"
#include "catalogue/ProductModel.h"
#include "core/TilkController.h"
#include "tests/placement/ManipulationFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <cmath>

namespace zelto::test {
namespace {

// Heading around the vertical axis in degrees, from -180 to 180. Zero looks along +z and positive
// values turn towards +x, so a forward of (1, 0, 0) gives 90.
float Yaw(const ProductObjectContainer& c) {
    glm::vec3 forward = c.transform().forward();
    return glm::degrees(std::atan2(forward.x, forward.z));
}

TEST(ObjectManipulationGesturesTest, ATouchOnAnotherProductGroundsTheActiveOneAndLiftsIt) {
    ManipulationScene w;
    w.Ready();
    auto& first = w.Product("First", -0.6f, 3);
    auto& second = w.Product("Second", 0.6f, 3);
    w.s.StepFrames(1);
    w.Tap(first);
    ASSERT_EQ(w.hub->ActiveProductObjectContainer(), &first);
    EXPECT_FALSE(first.OnGround());
    EXPECT_TRUE(w.MainIs("FloatView"));

    w.Tap(second);
    EXPECT_TRUE(first.OnGround());
    EXPECT_FALSE(second.OnGround());
    EXPECT_EQ(w.hub->ActiveProductObjectContainer(), &second);
    EXPECT_TRUE(w.MainIs("FloatView"));
    // The value is 1 after a one-finger gesture; the two-finger turn below leaves 2.
    EXPECT_EQ(w.manipulation->PreviousManipulation(), 1);
}

TEST(ObjectManipulationGesturesTest, APressBeforeTheScanOrOnEmptyFloorSelectsNothing) {
    {
        ManipulationScene w;
        // Load alone, without the scan that Ready adds, leaves the floor unaccepted. The enclosing
        // block destroys this scene before the next one is built, because managers are reached
        // through static instances.
        w.Load();
        auto& product = w.Product("Product", 0, 3);
        w.s.StepFrames(1);
        w.Press(w.ScreenOf(product));
        w.Release();
        EXPECT_EQ(w.hub->ActiveProductObjectContainer(), nullptr) << "the floor scan is not accepted yet";
    }
    ManipulationScene w;
    w.Ready();
    w.Product("Product", 0, 3);
    w.s.StepFrames(1);
    // The box spans x from -0.3 to 0.3, so a point at 2.5 lies well clear of it.
    w.Press(w.ScreenOf(glm::vec3(2.5f, -1.2f, 3)));
    w.Release();
    EXPECT_EQ(w.hub->ActiveProductObjectContainer(), nullptr);
    EXPECT_FALSE(w.MainIs("FloatView"));
}

TEST(ObjectManipulationGesturesTest, OneFingerDragsOnlyAfterHalfASecondAndStaysWithinTheLimit) {
    ManipulationScene w;
    w.Ready();
    auto& product = w.Product("Product", 0, 3);
    w.s.StepFrames(1);
    // The product is selected first, so the presses that follow act on one that is already active.
    w.Tap(product);
    const glm::vec3 start = product.transform().position();

    // Held 0.4 s, then moved: still under the delay.
    w.Press(w.ScreenOf(product));
    w.s.Advance(0.4);
    // A shift of 200 pixels would move the product clearly if the delay had already passed.
    engine::Input::MoveTouch(0, w.ScreenOf(product) + glm::vec2(200, 0));
    w.s.StepFrames(1);
    EXPECT_EQ(product.transform().position(), start);
    w.Release();

    // Held past the delay: the product follows the finger and keeps its floor height.
    w.Press(w.ScreenOf(product));
    w.s.Advance(0.6);
    // The target is at the height of the box's centre, -1.25 + 0.3. For a camera at x 0 and z 0,
    // the finger's ray meets the front face at z 2.7, nine tenths of the way to z 3, so aiming at
    // x 0.8 moves the product by 0.8 * 0.9 = 0.72.
    const glm::vec2 to = w.ScreenOf(glm::vec3(0.8f, -0.95f, 3));
    engine::Input::MoveTouch(0, to);
    w.s.StepFrames(1);
    glm::vec3 moved = product.transform().position();
    // The grab point, on the box's front face 0.3 nearer and lower, stays under the finger: the drag
    // plane lies at its height.
    EXPECT_NEAR(moved.x, 0.72f, 0.02f);
    EXPECT_NEAR(moved.z, 3, 0.02f);
    EXPECT_FLOAT_EQ(moved.y, start.y);
    EXPECT_EQ(w.manipulation->PreviousManipulation(), 1);

    // Far towards the horizon: pulled back to the limit from the point at height 0 under the camera.
    w.manipulation->MaxDistance = 4;
    engine::Input::MoveTouch(0, w.ScreenOf(glm::vec3(0, -1.25f, 60)));
    w.s.StepFrames(1);
    glm::vec3 c = w.hub->ARCamera()->transform().position();
    // The limit is measured in space from height 0, not along the floor. With the product at
    // -1.25, a limit of 4 leaves a horizontal reach of about 3.8, the root of 16 - 1.5625.
    c.y = 0;
    EXPECT_NEAR(glm::length(product.transform().position() - c), 4, 1e-3);
    w.Release();
}

TEST(ObjectManipulationGesturesTest, TwoFingersTurnTheActiveProductByThePinchRatioOutsideTheDeadZone) {
    struct Case {
        const char* name;
        float fingerDegrees;
        std::string ruderoverTag;
        float expectedYaw;
    };
    // A finger turn of 10 degrees becomes 31.4 degrees of yaw, a factor of about 3.14, and a
    // non-empty tag flips its sign. A turn of 0.4 degrees stays in the dead zone and changes
    // nothing.
    const std::vector<Case> cases = {
        {"within the dead zone", 0.4f, "", 0},
        {"a normal product", 10, "", -31.4f},
        {"a room-design product", 10, "sofa", 31.4f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ManipulationScene w;
        w.Ready();
        auto& product = w.Product("Product", 0, 3, k.ruderoverTag);
        w.s.StepFrames(1);
        w.Tap(product);
        // Two fingers away from the product, so that no press is recorded on it.
        const glm::vec2 centre(540, 1700);
        // The fingers sit on opposite sides of the centre, 200 pixels from it. Turning both by the
        // same angle keeps their midpoint and distance, so the angle is all that changes.
        auto at = [&](float side, float degrees) {
            float a = glm::radians(degrees);
            return centre + side * 200.f * glm::vec2(std::cos(a), std::sin(a));
        };
        // The touches are set by hand because Press puts down a single finger.
        engine::Input::BeginTouch(0, at(-1, 0));
        engine::Input::BeginTouch(1, at(1, 0));
        w.s.StepFrames(1);
        PressManager::instance->UnlockClick();
        w.manipulation->ValidRay();
        w.s.StepFrames(1);
        engine::Input::MoveTouch(0, at(-1, k.fingerDegrees));
        engine::Input::MoveTouch(1, at(1, k.fingerDegrees));
        w.s.StepFrames(1);
        EXPECT_NEAR(Yaw(product), k.expectedYaw, 0.05f);
        EXPECT_EQ(w.manipulation->PreviousManipulation(), 2);
        w.Release(2);
        // The release is as quick as in the next case, but these fingers were not on the product,
        // so the view must stay.
        EXPECT_TRUE(w.MainIs("FloatView")) << "no press on the product was recorded";
    }
}

TEST(ObjectManipulationGesturesTest, AQuickReleaseOfARecordedPressReturnsToTheLiveView) {
    ManipulationScene w;
    w.Ready();
    auto& product = w.Product("Product", 0, 3);
    w.s.StepFrames(1);
    w.Tap(product);
    ASSERT_TRUE(w.MainIs("FloatView"));
    // Two fingers, the first on the product: the press recorder notes the time.
    engine::Input::BeginTouch(0, w.ScreenOf(product));
    engine::Input::BeginTouch(1, w.ScreenOf(product) + glm::vec2(300, 0));
    w.s.StepFrames(1);
    PressManager::instance->UnlockClick();
    w.manipulation->ValidRay();
    w.s.StepFrames(1);
    // Only a few frames have passed since the press was recorded, so this counts as a quick
    // release: the view closes and the product goes back to the ground.
    w.Release(2);
    EXPECT_TRUE(w.MainIs("LiveView"));
    EXPECT_TRUE(product.OnGround());
}

TEST(ObjectManipulationGesturesTest, ATwoFingerPressBecomesALongPressOnlyAfterHalfASecond) {
    // The two durations lie on either side of the half-second threshold.
    for (auto [held, longPress] : std::vector<std::pair<double, bool>>{{0.4, false}, {0.6, true}}) {
        SCOPED_TRACE(held);
        ManipulationScene w;
        w.Ready();
        auto& product = w.Product("Product", 0, 3);
        w.s.StepFrames(1);
        engine::Input::BeginTouch(0, w.ScreenOf(product));
        engine::Input::BeginTouch(1, w.ScreenOf(product) + glm::vec2(300, 0));
        w.s.StepFrames(1);
        PressManager::instance->UnlockClick();
        w.manipulation->ValidRay();
        w.s.Advance(held);
        // The flag is read while both fingers are still down.
        EXPECT_EQ(w.manipulation->IsLongPress(), longPress);
        w.Release(2);
    }
}

TEST(ObjectManipulationGesturesTest, AGyroReposeFirstBringsTheTakenProductBackOnThePlaneWithinReach) {
    ManipulationScene w;
    w.Ready();
    auto& product = w.Product("POC(Clone)", 0, 3);
    w.Product("Other", -1, 3);
    w.s.StepFrames(1);
    // Without a release the product stays the manipulated object, which the repose below has to
    // handle.
    w.Press(w.ScreenOf(product));  // held
    ASSERT_EQ(w.manipulation->ManipulatedObject(), &product.transform());
    auto* placement = ExternalAssetController::instance;
    ASSERT_NE(placement, nullptr);
    placement->_markerlessRoot = w.models;
    w.hub->SetCurrentMode(TilkController::Mode::GYRO);
    // The hub gets a plain product model if none is active, so that the repose runs with an active
    // product.
    if (!w.hub->ActiveProduct()) w.hub->SetActiveProduct(std::make_shared<ProductModel>());
    // 40 m is far out of reach, so the product can pass the check below only if the repose moves
    // it.
    product.transform().SetPosition({0, -1.25f, 40});
    placement->ReposeObject();
    const glm::vec3 camera = w.hub->ARCamera()->transform().position();
    const glm::vec3 at = product.transform().position();
    // Only the horizontal distance counts here, with 1 cm of slack for rounding.
    EXPECT_LE(glm::length(glm::vec2(at.x - camera.x, at.z - camera.z)), w.manipulation->MaxDistance + 0.01f);
    w.Release();
}

TEST(ObjectManipulationGesturesTest, DeselectAfterASelectingPressDoesNothing) {
    ManipulationScene w;
    w.Ready();
    auto& product = w.Product("Product", 0, 3);
    w.s.StepFrames(1);
    w.Tap(product);
    // The last press was the one that selected the product, so it must not also serve to deselect
    // it.
    w.manipulation->Deselect();
    EXPECT_EQ(w.hub->ActiveProductObjectContainer(), &product);
}

TEST(ObjectManipulationGesturesTest, TheSelectionCircleFollowsTheActiveProductOnTheGround) {
    ManipulationScene w;
    // The circle shares the products' parent, so the local positions of both can be compared
    // directly.
    auto& circle = w.s.Create("Circle", &w.models->gameObject());
    w.manipulation->SelectionCircle = &circle;
    w.Ready();
    auto& product = w.Product("Product", 0.5f, 3);
    w.s.StepFrames(1);
    w.Tap(product);
    product.transform().SetLocalEulerAngles({0, 30, 0});
    w.s.StepFrames(1);
    EXPECT_TRUE(circle.activeSelf());
    glm::vec3 p = circle.transform().localPosition();
    EXPECT_NEAR(p.x, product.transform().localPosition().x, 1e-4);
    EXPECT_NEAR(p.z, product.transform().localPosition().z, 1e-4);
    // The active product floats, yet the circle takes its height from the ground.
    EXPECT_NEAR(p.y, w.ground->transform().position().y, 1e-4);
    // The circle's turn follows the product's 30 degrees with a fixed offset of -135, which gives
    // -105.
    glm::quat expected = engine::EulerToQuat({90, 30 - 135, 180});
    EXPECT_NEAR(std::abs(glm::dot(circle.transform().localRotation(), expected)), 1, 1e-4);
}

TEST(ObjectManipulationGesturesTest, OrientationGathersTheRoomUnderOneGroupAndFinishPutsItBack) {
    ManipulationScene w;
    // The products have to be in the room before the scan is accepted; those added after Ready in
    // the other cases are not gathered into a group.
    auto& a = w.Product("A", -0.8f, 3);
    auto& b = w.Product("B", 0, 3.5f);
    auto& c = w.Product("C", 0.8f, 3);
    // The scan accepted with products in the room passes through "OrientationView".
    w.Ready();
    ASSERT_TRUE(w.MainIs("FloatView"));
    ASSERT_TRUE(w.hub->OrientPOC);
    auto* orient = w.hub->OrientPOC->GetComponent<OrientPOC>();
    for (auto* p : {&a, &b, &c}) {
        EXPECT_EQ(p->transform().parent(), orient->UOR.get()) << p->gameObject().name();
        EXPECT_FALSE(p->OnGround());
    }
    EXPECT_NEAR(glm::length(w.hub->OrientPOC->transform().position() - a.transform().position()), 0, 1e-4)
        << "the first product is the pivot";
    EXPECT_TRUE(w.hub->RescanActive);

    // A pick on any product answers the group's root.
    auto* picking = w.hub->ARCamera()->GetComponent<PixelSelection>();
    std::vector<UniqueObjectRoot*> answers;
    engine::Input::BeginTouch(0, w.ScreenOf(c));
    w.s.StepFrames(1);
    // The answer comes through the callback during a later frame, hence the step before the list
    // is read. The list is captured by reference and must outlive that frame.
    picking->FindCurrentSelection([&](UniqueObjectRoot* r) { answers.push_back(r); });
    w.s.StepFrames(1);
    // The assertion stops the case here if no answer came, since the next line reads the first
    // element.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], orient->root->GetComponent<UniqueObjectRoot>());
    // A quick release in orientation mode keeps it.
    PressManager::instance->UnlockClick();
    w.manipulation->ValidRay();
    w.Release();
    EXPECT_TRUE(w.MainIs("FloatView"));

    // The room confirmed: it drops, and every product is back under its parent, on the floor; the record
    // whose container was deleted meanwhile is skipped.
    w.s.scene().Destroy(b.gameObject());
    // The step lets the destruction take effect before the room is confirmed.
    w.s.StepFrames(1);
    w.mainFSM->SwitchState("LiveView");
    // One second gives the room time to drop to the floor.
    w.s.Advance(1);
    // The container b was destroyed above and its reference is no longer valid, so the loop names
    // a and c alone.
    for (auto* p : {&a, &c}) {
        EXPECT_EQ(p->transform().parent(), w.models) << p->gameObject().name();
        EXPECT_TRUE(p->OnGround());
        EXPECT_NEAR(p->transform().position().y, -1.25f, 1e-3);
    }
    EXPECT_FALSE(w.hub->OrientPOC);
}

TEST(ObjectManipulationGesturesTest, ANewFloorHeightUnderADraggedProductGlidesItThereWithoutSideways) {
    // The floor scanned at -1.5, more than 0.4 from where the first glide is measured from (-1); the
    // product stands 0.25 higher, and the finger's point hits the floor.
    ManipulationScene w;
    // The scan is done by hand instead of through Ready because the floor must lie at -1.5.
    w.Load();
    w.StartScan();
    w.Track({FloorPlane(1, -1.5f)});
    w.s.StepFrames(2);
    // The rest of the case depends on this height, so it stops here if the scan gave another one.
    ASSERT_FLOAT_EQ(w.scan->GetLowestY(), -1.5f);
    auto& product = w.Product("Product", 0, 3);
    w.s.StepFrames(1);
    w.Tap(product);
    platform::ARHit hit;
    hit.pose.position = {0.2f, -1.5f, 3};
    hit.type = platform::ARHitFlags::PlaneWithinBounds;
    // The hit answers for the floor under the finger at -1.5, while the product was placed at
    // -1.25.
    w.service.SetHits({hit});

    w.Press(w.ScreenOf(product));
    w.s.Advance(0.6);
    // Taken after the hold and before the first move, this is the reference for both sideways
    // checks below.
    const glm::vec3 before = product.transform().position();
    engine::Input::MoveTouch(0, w.ScreenOf(product) + glm::vec2(150, 0));
    w.s.StepFrames(1);
    EXPECT_TRUE(w.manipulation->IsGliding());
    engine::Input::MoveTouch(0, w.ScreenOf(product) + glm::vec2(300, 0));
    w.s.StepFrames(5);
    EXPECT_FLOAT_EQ(product.transform().position().x, before.x) << "no sideways move while it glides";
    // The remaining time lets the glide finish, having lowered the product by 0.25.
    w.s.Advance(0.4);
    EXPECT_FALSE(w.manipulation->IsGliding());
    EXPECT_NEAR(product.transform().position().y, -1.5f, 1e-3);
    // The stored plane location has to follow the glide as well, not just the visible position.
    EXPECT_NEAR(product.LocationOnPreviousPlane().y, -1.5f, 1e-3);

    // The same floor again starts no second glide: the finger moves it once more.
    engine::Input::MoveTouch(0, w.ScreenOf(product) + glm::vec2(-200, 0));
    w.s.StepFrames(1);
    EXPECT_FALSE(w.manipulation->IsGliding());
    // The finger now lies 200 pixels to the left, and a smaller x shows that dragging works again
    // after the glide.
    EXPECT_LT(product.transform().position().x, before.x);
    w.Release();
}

}  // namespace
}  // namespace zelto::test
