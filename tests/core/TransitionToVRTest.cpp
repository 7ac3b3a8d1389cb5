/*
 * Checks that the mode switches from TwoD to Immsersive between 0.5 and 1.1 seconds after loading,
 * and that the camera then takes its local position and rotation from the centre eye.
 */
#include "ar/Travlox.h"
#include "core/TransitionToVR.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

TEST(TransitionToVRTest, PassesToImmersiveOnceAndThenFollowsTheCentreEye) {
    SteppedScene s;
    auto& ar = s.Create("Travlox");
    ar.AddComponent<Travlox>()->startOnAwake = false;
    auto* camera = s.Create("AR Camera", &ar).AddComponent<engine::Camera>();
    auto* vr = s.Create("TransitionToVR").AddComponent<TransitionToVR>();
    const glm::quat eye = engine::EulerToQuat({10, 40, 0});
    engine::Input::SetCenterEye({0, 1.6f, 0}, eye);
    s.Load();
    s.Advance(0.5);
    EXPECT_EQ(vr->mode, TransitionToVR::Mode::TwoD);
    EXPECT_EQ(camera->transform().localPosition(), glm::vec3(0.f));

    s.Advance(0.6);
    EXPECT_EQ(vr->mode, TransitionToVR::Mode::Immsersive);
    EXPECT_FALSE(vr->once);
    // The camera is read one frame after the switch.
    s.StepFrames(1);
    EXPECT_EQ(camera->transform().localPosition(), glm::vec3(0, 1.6f, 0));
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(glm::abs(glm::dot(camera->transform().localRotation(), eye)), 1, 1e-5);

    s.Advance(3);  // stays immersive
    EXPECT_EQ(vr->mode, TransitionToVR::Mode::Immsersive);
}

}  // namespace
}  // namespace zelto::test
