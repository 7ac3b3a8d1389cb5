/*
 * Checks the parts that take their size or direction from the camera: the size box with its
 * labels, the backdrop quad, billboards and dimension lines. The base fixture builds the camera
 * but does not load the scene. A test adds its objects, calls Load(), and then moves the camera
 * with PlaceCamera(), which runs the frame in which the parts follow it. FitToRatio is pure
 * arithmetic and is tested without a scene.
 */
#include "ar/Travlox.h"
#include "core/Billboard.h"
#include "core/SizeFix.h"
#include "core/SizesBehaviour.h"
#include "core/SizesLineBehaviour.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "tests/support/SteppedScene.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelto::test {
namespace {

// A scene with the AR wrapper (no service) whose camera is the main camera.
class CameraFacingTest : public ::testing::Test {
protected:
    // Does the setup in the constructor, so a derived fixture can add its own objects to the same
    // scene in its constructor and load them together.
    CameraFacingTest() {
        auto& ar = s.Create("Travlox");
        auto* travlox = ar.AddComponent<Travlox>();
        travlox->startOnAwake = false;
        camera = s.Create("AR Camera", &ar).AddComponent<engine::Camera>();
    }
    // The object is created with a RectTransform as its transform, which is what makes the
    // static_cast valid.
    ui::RectTransform* Rect(const std::string& name, engine::GameObject& parent) {
        auto& go = s.scene().CreateGameObject<ui::RectTransform>(name, &parent.transform());
        return static_cast<ui::RectTransform*>(&go.transform());
    }
    void Load() {
        s.Load();
        s.StepFrames(1);
    }
    // Moves the camera without turning it, so a part that changes afterwards reacts to the
    // position alone. The frame is needed because the parts update while frames run, not when the
    // camera is set.
    void PlaceCamera(glm::vec3 position) {
        camera->transform().SetPosition(position);
        s.StepFrames(1);
    }

    SteppedScene s;
    engine::Camera* camera = nullptr;
};

class SizesBehaviourTest : public CameraFacingTest {
protected:
    // The tuples hold the addresses of the component's fields, so writing through them wires up
    // SizesBehaviour. Load() comes last because the component's start already sizes the canvases
    // and fills the labels.
    SizesBehaviourTest() {
        auto& box = s.Create("SizeBox");
        sizes = box.AddComponent<SizesBehaviour>();
        for (auto [canvas, container, label] :
             {std::tuple{&sizes->_widthCanvas, &sizes->_widthContainer, &sizes->_widthLabel},
              std::tuple{&sizes->_depthCanvas, &sizes->_depthContainer, &sizes->_depthLabel},
              std::tuple{&sizes->_heightCanvas, &sizes->_heightContainer, &sizes->_heightLabel}}) {
            *container = Rect("Container", box);
            *canvas = Rect("Canvas", (*container)->gameObject());
            *label = (*canvas)->gameObject().AddComponent<ui::Text>();
        }
        Load();
    }
    SizesBehaviour* sizes = nullptr;
};

// Lengths become canvas units at 1000 per metre, so the 1.5 wide box gets a canvas 1500 wide. The
// scale of 1/1500 cancels the canvas size, and the box's own scale then stretches the result to
// 1.5 again. The height canvas has the height as its first side and the width as its second: 1000
// by 1500.
TEST_F(SizesBehaviourTest, StartShowsTheSampleBoxWithOneCanvasUnitPerMillimetre) {
    EXPECT_EQ(sizes->transform().localScale(), glm::vec3(1.5f, 1.f, 1.1f));
    EXPECT_EQ(sizes->_widthCanvas->sizeDelta(), glm::vec2(1500, 1000));
    EXPECT_EQ(sizes->_depthCanvas->sizeDelta(), glm::vec2(1100, 1000));
    EXPECT_EQ(sizes->_heightCanvas->sizeDelta(), glm::vec2(1000, 1500));
    const glm::vec3 widthScale = sizes->_widthCanvas->localScale();
    EXPECT_FLOAT_EQ(widthScale.x, 1 / 1500.f);
    EXPECT_FLOAT_EQ(widthScale.z, 1 / 1100.f);
    const glm::vec3 heightScale = sizes->_heightCanvas->localScale();
    EXPECT_FLOAT_EQ(heightScale.x, 1 / 1000.f);  // its own width
    EXPECT_FLOAT_EQ(heightScale.y, 1 / 1500.f);  // the width canvas's
    EXPECT_FLOAT_EQ(heightScale.z, 1 / 1100.f);  // the depth canvas's
    // Metric texts come in as width, height, depth.
    EXPECT_EQ(sizes->_widthLabel->text, "110 cm");
    EXPECT_EQ(sizes->_heightLabel->text, "100 cm");
    EXPECT_EQ(sizes->_depthLabel->text, "10 cm");
}

// The width label takes the z side the camera is on. The depth label goes by the camera's x: at 0
// it stays at -814 and at -5 it changes to +814 with a yaw of 180. The height label uses both, its
// y sign following the camera's z and its z sign following the camera's x.
TEST_F(SizesBehaviourTest, LabelsMoveToTheSidesFacingTheViewer) {
    struct Case {
        glm::vec3 camera;
        float widthZ, widthYaw, depthZ, depthYaw;
        glm::vec3 height;
    };
    // Box 1.5 x 1 x 1.1: x * 500 + 64 = 814, z * 500 + 64 = 614.
    const Case cases[] = {
        {{0, 1, 5}, 614, 180, -814, 0, {0, 814, 614}},     // in front
        {{0, 1, -5}, -614, 0, -814, 0, {0, -814, 614}},    // behind
        {{-5, 1, 0}, 614, 180, 814, 180, {0, 814, -614}},  // on the left
        {{-5, 1, -5}, -614, 0, 814, 180, {0, -814, -614}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "camera " << c.camera.x << "," << c.camera.z);
        // All cases move the camera around one loaded box, so each also shows that the labels
        // leave the sides chosen for the case before.
        PlaceCamera(c.camera);
        EXPECT_NEAR(sizes->_widthContainer->localPosition().z, c.widthZ, 1e-3);
        EXPECT_NEAR(sizes->_widthContainer->localEulerAngles().y, c.widthYaw, 1e-3);
        EXPECT_NEAR(sizes->_depthContainer->localPosition().z, c.depthZ, 1e-3);
        EXPECT_NEAR(sizes->_depthContainer->localEulerAngles().y, c.depthYaw, 1e-3);
        EXPECT_NEAR(glm::length(sizes->_heightContainer->localPosition() - c.height), 0, 1e-3);
    }
}

// The ratio is width divided by height. One side grows and neither shrinks, so the result still
// covers the view: {2, 1} at ratio 1 becomes 2 high instead of 1 wide. A ratio of 0 has to be
// caught, as it would otherwise end up as a divisor.
TEST(SizeFixRatioTest, GrowsTheShortSideToTheRatio) {
    struct Case {
        glm::vec2 view;
        float ratio;
        glm::vec2 expected;
    };
    const Case cases[] = {
        {{1, 1}, 16.f / 9.f, {16.f / 9.f, 1}},  // a square view with a wide screen: wider
        {{2, 1}, 1, {2, 2}},                    // a view wider than the screen: taller
        {{1.6f, 0.9f}, 1.6f / 0.9f, {1.6f, 0.9f}},
        {{3, 2}, 0, {3, 2}},  // no ratio yet: unchanged
    };
    for (const auto& c : cases) {
        const glm::vec2 got = SizeFix::FitToRatio(c.view, c.ratio);
        EXPECT_NEAR(got.x, c.expected.x, 1e-4);
        EXPECT_NEAR(got.y, c.expected.y, 1e-4);
    }
}

TEST_F(CameraFacingTest, SizeFixCoversTheViewAtItsDepthWithTheScreensProportions) {
    // Set on the main camera only. The backdrop camera is expected to have the same angle after
    // loading, which shows that SizeFix copies it.
    camera->fieldOfView = 50;
    auto& backdrop = s.Create("Backdrop Camera");
    auto* cam = backdrop.AddComponent<engine::Camera>();
    cam->farClipPlane = 100;
    auto* fix = s.Create("Quad", &backdrop).AddComponent<SizeFix>();
    fix->cam = cam;
    fix->dist = 10;
    Load();
    EXPECT_FLOAT_EQ(cam->fieldOfView, 50);
    EXPECT_FLOAT_EQ(fix->targetRatio, 1080.f / 1920.f);

    // The quad sits dist in front of the far plane, at 100 - 10 = 90. Half of the 50 degree
    // vertical angle gives 2 * 90 * tan(25°), about 83.9 high, and the portrait ratio of 0.5625
    // makes it about 47.2 wide.
    const float h = 2 * 90 * std::tan(glm::radians(25.f));
    EXPECT_NEAR(glm::length(fix->transform().localPosition() - glm::vec3(0, 0, 90)), 0, 1e-3);
    EXPECT_NEAR(fix->transform().localScale().y, h, 1e-3);
    EXPECT_NEAR(fix->transform().localScale().x, h * 1080 / 1920, 1e-3);

    fix->targetRatio = 1;  // a square target widens the quad
    s.StepFrames(1);
    EXPECT_NEAR(fix->transform().localScale().x, h, 1e-3);
}

// Both labels stand away from the camera's axis on purpose. A label aimed at the camera's position
// would get a different direction at each place, while one that copies the camera's rotation has
// the same forward everywhere. The flipped one points exactly the other way, so the two vectors
// add up to zero.
TEST_F(CameraFacingTest, BillboardStaysParallelToTheScreenAndFlipTurnsItRound) {
    auto* plain = s.Create("Label").AddComponent<Billboard>();
    auto* flipped = s.Create("Back Label").AddComponent<Billboard>();
    flipped->flip = true;
    plain->transform().SetPosition({1, 0, 3});
    flipped->transform().SetPosition({-2, 1, 4});
    camera->transform().SetRotation(engine::EulerToQuat({20, 35, 0}));
    Load();
    const glm::vec3 forward = camera->transform().forward();
    EXPECT_NEAR(glm::length(plain->transform().forward() - forward), 0, 1e-4);
    EXPECT_NEAR(glm::length(plain->transform().up() - camera->transform().up()), 0, 1e-4);
    EXPECT_NEAR(glm::length(flipped->transform().forward() + forward), 0, 1e-4);
}

TEST_F(CameraFacingTest, DimensionLinesTurnTowardsTheViewer) {
    auto* flat = s.Create("Width Line").AddComponent<SizesLineBehaviour>();
    flat->transform().SetLocalEulerAngles({0, 30, 10});
    auto* upright = s.Create("Height Line").AddComponent<SizesLineBehaviour>();
    upright->_height = true;
    Load();

    // With the viewer 5 up and 5 in front, the tilt is atan(5 / 5) = 45 degrees. The starting yaw
    // of 30 and roll of 10 are there to show that only x is written.
    PlaceCamera({0, 5, 5});  // above and in front: the width line tilts, keeping its yaw and roll
    const glm::vec3 e = flat->transform().localEulerAngles();
    EXPECT_NEAR(e.x, 45, 1e-2);
    EXPECT_NEAR(e.y, 30, 1e-2);
    EXPECT_NEAR(e.z, 10, 1e-2);

    PlaceCamera({0, 0, 5});
    EXPECT_NEAR(glm::length(upright->transform().localEulerAngles()), 0, 1e-2);
    // Half turns about y and z together equal one half turn about x, so the line keeps its own x
    // direction while its face and its upper end are turned over.
    PlaceCamera({0, 0, -5});  // from behind the height line turns its face round
    EXPECT_NEAR(upright->transform().localEulerAngles().y, 180, 1e-2);
    EXPECT_NEAR(upright->transform().localEulerAngles().z, 180, 1e-2);
}

}  // namespace
}  // namespace zelto::test
