/*
 * Renders a few boxes through a camera into a small target and reads pixels back, and checks the
 * shader, layer, material, blit, curve and gradient code around that. The drawing tests share one
 * pattern: the fixture builds an engine and a camera, a test adds boxes and picks a culling mask,
 * calls a render on the camera, then compares pixels. The flat shader takes its colour from a
 * global, so that global has to be set before a box is drawn, either ahead of the render or in the
 * box's will-render notification. The curve and gradient tests at the end are plain value checks
 * and need no engine.
 */
#include "engine/AnimationCurve.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Gradient.h"
#include "engine/Graphics.h"
#include "engine/LayerMask.h"
#include "engine/Mesh.h"
#include "engine/RenderTexture.h"
#include "engine/Shader.h"
#include "tests/support/Boxes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Color32;

// Four different channel values, alpha included, so a swapped or dropped channel in the clear
// would fail the comparison.
constexpr Color32 kBackground{1, 2, 3, 4};

using zelto::test::BoxMesh;
using zelto::test::ToColor;

// An engine of its own (a fresh shader registry and layer names), with a camera rendered by hand into a
// 64 x 48 target and a flat-colour shader drawing the global "pixelselect_objectcolor".
class RenderByHandTest : public ::testing::Test {
protected:
    // Declared first, so it exists before the constructor body uses its scene and layer names, and
    // it is destroyed after the other members.
    engine::Engine engine{engine::EngineConfig{}};
    // Points into the engine's scene, which holds the component, so nothing here deletes it.
    engine::Camera* camera = nullptr;
    std::shared_ptr<engine::RenderTexture> target = std::make_shared<engine::RenderTexture>(64, 48);
    // The global is read on each call and the pixel input is ignored, so one object comes out in
    // one flat colour and a change of the global between two objects shows up in the second.
    std::shared_ptr<engine::Shader> flat = std::make_shared<engine::Shader>(
        "Hidden/FlatColor", std::vector<std::string>{},
        [](const engine::PixelInput&) { return engine::Shader::GetGlobalColor("pixelselect_objectcolor"); });
    int pickLayer = 9;

    // The target must be set for the pixel checks to work, since At reads it directly. The layer
    // is named here so that tests can look it up by name as well as by number.
    RenderByHandTest() {
        auto& go = engine.scene().CreateGameObject("ManualCam");
        camera = go.AddComponent<engine::Camera>();
        camera->targetTexture = target;
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        camera->backgroundColor = kBackground;
        engine::LayerMask::SetLayerName(pickLayer, "PixelSelect");
    }

    // Adds a box centred on the position, with size as its full edge lengths: a size of 1 at z = 5
    // has its front face at 4.5. Its own material is a default one, so a colour seen under the
    // flat shader cannot have come from it.
    engine::GameObject& Box(const std::string& name, glm::vec3 position, int layer, glm::vec3 size = glm::vec3(1)) {
        auto& go = engine.scene().CreateGameObject(name);
        go.transform().SetPosition(position);
        go.layer = layer;
        go.AddComponent<engine::MeshFilter>()->sharedMesh = BoxMesh(size);
        go.AddComponent<engine::MeshRenderer>()->sharedMaterials.push_back(std::make_shared<engine::Material>());
        return go;
    }
    // Pixel from the bottom-left corner.
    Color32 At(int x, int y) const { return target->color().GetPixel(x, target->height() - 1 - y); }
};

TEST_F(RenderByHandTest, ShaderFindAnswersRegisteredNamesAndDeclaredPropertiesDecideHasProperty) {
    EXPECT_EQ(engine::Shader::Find("Dravlo/MobilePB/ShadowEx"), nullptr);
    engine::Shader::Register(
        std::make_shared<engine::Shader>("Dravlo/MobilePB/ShadowEx", std::vector<std::string>{"_AlphaMult", "_Color"}));
    auto shader = engine::Shader::Find("Dravlo/MobilePB/ShadowEx");
    ASSERT_NE(shader, nullptr);

    engine::Material material("Dravlo/MobilePB/ShadowEx");
    // The value is stored on the material all the same; for a registered shader the declared list
    // decides what HasProperty answers.
    material.SetFloat("_AlphaThreshold", 0.5f);  // set, but the shader has no such property
    EXPECT_TRUE(material.HasProperty("_AlphaMult"));
    EXPECT_FALSE(material.HasProperty("_AlphaThreshold"));
    // A shader nobody registered (a bundle's own) has what its materials were given.
    engine::Material custom("Custom/Fabric");
    // With no declared list to consult, having been set is what makes a property exist, so
    // "_AlphaMult", which was not set on this material, is absent.
    custom.SetFloat("_Bump", 1);
    EXPECT_TRUE(custom.HasProperty("_Bump"));
    EXPECT_FALSE(custom.HasProperty("_AlphaMult"));

    engine::Shader::Unregister("Dravlo/MobilePB/ShadowEx");
    EXPECT_EQ(engine::Shader::Find("Dravlo/MobilePB/ShadowEx"), nullptr);
}

TEST_F(RenderByHandTest, LayersByNameAndMasks) {
    EXPECT_EQ(engine::LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(engine::LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(engine::LayerMask::NameToLayer("PixelSelect"), pickLayer);
    EXPECT_EQ(engine::LayerMask::NameToLayer("Nowhere"), -1);
    EXPECT_EQ(engine::LayerMask::LayerToName(pickLayer), "PixelSelect");
    // The unknown name adds no bit instead of failing: layers 0 and 9 give 1 + 512 = 513.
    EXPECT_EQ(engine::LayerMask::GetMask({"Default", "PixelSelect", "Nowhere"}), (1 << 0) | (1 << pickLayer));
    EXPECT_FALSE(engine::LayerMask::SetLayerName(5, "Mine"));  // built-in
    // Layers are bits of a 32-bit mask, so 31 is the highest index.
    EXPECT_FALSE(engine::LayerMask::SetLayerName(32, "Mine"));
}

TEST_F(RenderByHandTest, ReplacementShaderDrawsTheLayersBoxesInTheGlobalColourNearerWins) {
    // With a 60 degree view, 48 rows put about 9.2 pixels to the metre at the near front face (4.5
    // m) and 7.6 at the far one (5.5 m). The near box then covers columns 24 to 32 and the far one
    // 31 to 38, which is why column 32 is the overlap and 25 and 37 belong to one box each.
    Box("Near", {-0.4f, 0, 5}, pickLayer);
    Box("Far", {0.4f, 0, 6}, pickLayer);
    Box("Other layer", {0, 1.5f, 5}, 0);
    camera->cullingMask = 1u << engine::LayerMask::NameToLayer("PixelSelect");

    // The alpha of 77 would change the red, green and blue written if the pass blended, so an
    // exact match rules blending out.
    const Color32 nearColor{200, 10, 20, 77}, farColor{5, 150, 250, 255};
    std::vector<Color32> seenBefore;
    auto& near = *engine.scene().Find("Near")->GetComponent<engine::MeshRenderer>();
    auto& far = *engine.scene().Find("Far")->GetComponent<engine::MeshRenderer>();
    // The colour is set per renderer just before it is drawn, as picking does per root.
    auto c1 = near.OnWillRenderObject.Subscribe(
        [&](engine::MeshRenderer&) { engine::Shader::SetGlobalColor("pixelselect_objectcolor", ToColor(nearColor)); });
    auto c2 = far.OnWillRenderObject.Subscribe(
        [&](engine::MeshRenderer&) { engine::Shader::SetGlobalColor("pixelselect_objectcolor", ToColor(farColor)); });
    // Each notification has to come right before its own renderer's draw. If both were sent ahead
    // of the first draw, both boxes would take whichever colour was set last.
    camera->RenderWithShader(flat, "");

    // Exact colours, alpha included: no lighting, no blending.
    EXPECT_EQ(At(32, 24), nearColor);  // the overlap: the nearer box
    EXPECT_EQ(At(25, 24), nearColor);
    EXPECT_EQ(At(37, 24), farColor);
    // That box spans 1 to 2 m above the centre, about rows 33 to 42, so this pixel would be
    // covered if the mask let it through.
    EXPECT_EQ(At(32, 40), kBackground);  // the box on the other layer is absent
    EXPECT_EQ(At(1, 1), kBackground);
    // Only the two colours and the background appear.
    for (int y = 0; y < target->height(); ++y)
        for (int x = 0; x < target->width(); ++x) {
            Color32 c = At(x, y);
            EXPECT_TRUE(c == nearColor || c == farColor || c == kBackground) << x << "," << y;
        }
}

TEST_F(RenderByHandTest, ARenderOfListedRenderersDrawsOnlyThoseTheMaskLetsThrough) {
    auto& listed = *Box("Listed", {-0.4f, 0, 5}, pickLayer).GetComponent<engine::MeshRenderer>();
    Box("Unlisted", {0.4f, 0, 5}, pickLayer);
    auto& otherLayer = *Box("Listed, other layer", {0, 1.5f, 5}, 0).GetComponent<engine::MeshRenderer>();
    camera->cullingMask = 1u << pickLayer;
    const Color32 colour{200, 10, 20, 255};
    // Set once before the render, as no listener changes it here; an unlisted box that was drawn
    // would show this same colour.
    engine::Shader::SetGlobalColor("pixelselect_objectcolor", ToColor(colour));
    int posts = 0;
    auto c = camera->OnPostRender.Subscribe([&](engine::Camera&) { ++posts; });
    // The list narrows the mask and does not replace it: a renderer has to pass both to be drawn.
    std::vector<engine::MeshRenderer*> list = {&listed, &otherLayer};
    camera->RenderWithShader(flat, "", list);
    EXPECT_EQ(At(25, 24), colour);
    // The unlisted box would cover about columns 31 to 40, so background here means it was
    // skipped.
    EXPECT_EQ(At(39, 24), kBackground);  // on the layer, but not listed
    EXPECT_EQ(At(32, 40), kBackground);  // listed, but not on the layer
    EXPECT_EQ(posts, 1);
}

TEST_F(RenderByHandTest, EmptyMaskOrZeroSizedTargetDrawsNothing) {
    Box("Box", {0, 0, 5}, pickLayer);
    // A colour unlike the background, so that finding the background afterwards proves the render
    // cleared the target even with nothing to draw.
    target->Clear(Color32{9, 9, 9, 9});
    camera->cullingMask = 0;
    int posts = 0;
    auto c = camera->OnPostRender.Subscribe([&](engine::Camera&) { ++posts; });
    camera->RenderWithShader(flat, "");
    EXPECT_EQ(At(32, 24), kBackground);  // cleared, nothing drawn
    EXPECT_EQ(posts, 1);

    camera->cullingMask = ~0u;
    // The camera now draws into a texture without pixels, then into none at all. Both renders must
    // return normally and still send the post-render notification, which brings the count from 1
    // to 3.
    camera->targetTexture = std::make_shared<engine::RenderTexture>(0, 0);
    camera->RenderWithShader(flat, "");
    camera->targetTexture = nullptr;
    camera->Render();
    EXPECT_EQ(posts, 3);
}

TEST_F(RenderByHandTest, CameraNotificationsComeBeforeAndAfterItsRenderAndEveryFrame) {
    Box("Box", {0, 0, 5}, 0);
    std::vector<std::string> order;
    auto pre = camera->OnPreRender.Subscribe([&](engine::Camera&) { order.push_back("pre"); });
    // Reading the target inside the listener shows that the notification comes once the pixels are
    // in place, not merely after the draw was requested.
    auto post = camera->OnPostRender.Subscribe([&](engine::Camera& c) {
        // After the render the target holds the picture.
        order.push_back(c.targetTexture->color().GetPixel(32, 24) == kBackground ? "post empty" : "post drawn");
    });
    auto will = engine.scene().Find("Box")->GetComponent<engine::MeshRenderer>()->OnWillRenderObject.Subscribe(
        [&](engine::MeshRenderer&) { order.push_back("will"); });
    camera->Render();
    EXPECT_EQ(order, (std::vector<std::string>{"pre", "will", "post drawn"}));

    // The screen camera (no target) is notified once a frame without drawing anything.
    auto& screenObject = engine.scene().CreateGameObject("AR Camera");
    auto* screen = screenObject.AddComponent<engine::Camera>();
    int screenPosts = 0, anyPosts = 0;
    auto s = screen->OnPostRender.Subscribe([&](engine::Camera&) { ++screenPosts; });
    auto a = engine::Camera::onPostRender().Subscribe([&](engine::Camera&) { ++anyPosts; });
    // Nothing is counted for the load itself: three frames give the screen camera 3 notifications,
    // and the static event 3 for each of two cameras, 6 in all.
    engine.LoadScene();
    engine.StepFrames(3);
    EXPECT_EQ(screenPosts, 3);
    EXPECT_EQ(anyPosts, 6);  // both cameras
    // A disabled camera drops out of the frame loop, so the count stays at 3 through one more
    // frame.
    screen->SetEnabled(false);
    engine.StepFrames(1);
    EXPECT_EQ(screenPosts, 3);
}

TEST_F(RenderByHandTest, CopyFromTakesEverySetting) {
    auto& go = engine.scene().CreateGameObject("Original");
    go.transform().SetPosition({1, 2, 3});
    auto* original = go.AddComponent<engine::Camera>();
    original->fieldOfView = 45;
    original->cullingMask = 0x30;
    original->nearClipPlane = 0.1f;
    // The copy includes the transform's position and the target. The original has no target, so
    // the fixture's camera loses its own and no longer draws into the texture that At reads.
    camera->CopyFrom(*original);
    EXPECT_EQ(camera->fieldOfView, 45);
    EXPECT_EQ(camera->cullingMask, 0x30u);
    EXPECT_FLOAT_EQ(camera->nearClipPlane, 0.1f);
    EXPECT_EQ(camera->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(camera->targetTexture, nullptr);
}

TEST_F(RenderByHandTest, OwnMaterialIsCopiedOnFirstAccessAndLeavesTheSharedOneAlone) {
    auto& a = Box("A", {0, 0, 5}, 0);
    auto& b = Box("B", {0, 0, 5}, 0);
    auto shared = std::make_shared<engine::Material>("Standard", "Oak");
    shared->SetMainColor({1, 0, 0, 1});
    auto* ra = a.GetComponent<engine::MeshRenderer>();
    auto* rb = b.GetComponent<engine::MeshRenderer>();
    // Replaces the default material that Box added, so both renderers start out pointing at the
    // same object.
    ra->sharedMaterials = {shared};
    rb->sharedMaterials = {shared};

    auto own = ra->material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_EQ(ra->material(), own);  // made once
    // The copy takes the shared one's place in this renderer's list, so later reads through either
    // accessor see it.
    EXPECT_EQ(ra->sharedMaterial(), own);
    EXPECT_EQ(own->name, "Oak (Instance)");
    own->SetMainColor({0, 1, 0, 1});
    EXPECT_EQ(shared->color(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(rb->sharedMaterial(), shared);

    // A new shared material is copied again on the next access.
    ra->sharedMaterials = {shared};
    // Assigning the list drops the earlier copy from the renderer, so the next access makes a
    // fresh one. A renderer without materials gets null, not a new default.
    EXPECT_NE(ra->material(), own);
    EXPECT_EQ(engine.scene().CreateGameObject("Bare").AddComponent<engine::MeshRenderer>()->material(), nullptr);
}

TEST_F(RenderByHandTest, BlitRunsTheMaterialsProgramOrCopiesTheSource) {
    engine::Shader::Register(std::make_shared<engine::Shader>(
        "Hidden/Tint", std::vector<std::string>{"_Colors"}, [](const engine::PixelInput& in) {
            // Both entries must be set before a blit, as at() throws when the index is past the
            // end of the array.
            const auto& colors = in.material->GetColorArray("_Colors");
            // Left half the first colour, right half the second, times the source.
            glm::vec4 c = colors.at(in.uv.x < 0.5f ? 0 : 1);
            // Source alpha tells the two uses apart: without a source the colour is written as it
            // is, otherwise it is multiplied in.
            return in.source.a > 0 ? c * in.source : c;
        }));
    engine::Material tint("Hidden/Tint");
    // On a target 8 wide, column 1 lies left of the middle and takes red, while column 6 lies
    // right of it and takes blue.
    tint.SetColorArray("_Colors", {{1, 0, 0, 1}, {0, 0, 1, 1}});
    engine::RenderTexture dest(8, 4);

    engine::Graphics::Blit(nullptr, dest, &tint);  // no source: one full-target pass of the program
    EXPECT_EQ(dest.color().GetPixel(1, 1), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(dest.color().GetPixel(6, 2), (Color32{0, 0, 255, 255}));

    engine::Texture2D grey(2, 2);
    grey.Fill(Color32{128, 128, 128, 255});
    // Red times grey: 1 x 128/255 is stored as 128 again, and the zero green and blue stay 0.
    engine::Graphics::Blit(&grey, dest, &tint);
    EXPECT_EQ(dest.color().GetPixel(0, 0), (Color32{128, 0, 0, 255}));

    engine::Graphics::Blit(&grey, dest);  // no material: a scaled copy
    EXPECT_EQ(dest.color().width(), 8);
    EXPECT_EQ(dest.color().GetPixel(7, 3), (Color32{128, 128, 128, 255}));

    // The blit must return without touching a pixel or resizing the target.
    engine::RenderTexture empty(0, 0);
    engine::Graphics::Blit(&grey, empty, &tint);  // nothing to draw into
    EXPECT_EQ(empty.width(), 0);
}

TEST(AnimationCurveTest, EvaluatesKeysWithTangentsAndClampsOutside) {
    auto line = engine::AnimationCurve::Linear(0, 0, 2, 4);
    auto ease = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    struct Case {
        // A reference, so the curves have to outlive the cases; both are locals declared before
        // the loop.
        const engine::AnimationCurve& curve;
        float t, expected;
    };
    // The line rises 2 per unit of time, so 1.5 gives 3, and times outside 0 to 2 hold the end
    // values 0 and 4. The ease has flat ends and follows 3t² - 2t³: at 0.25 that is 0.1875 -
    // 0.03125 = 0.15625.
    for (const Case& c : {Case{line, -1, 0}, Case{line, 0.5f, 1}, Case{line, 1.5f, 3}, Case{line, 9, 4},
                          Case{ease, 0.5f, 0.5f}, Case{ease, 0.25f, 0.15625f}, Case{ease, 1, 1}})
        EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5) << c.t;
    EXPECT_EQ(engine::AnimationCurve().Evaluate(3), 0);

    engine::AnimationCurve steps;
    steps.AddKey({1, 10});
    // AddKey returns the index where the key ended up: time 0 sorts ahead of the existing key at
    // time 1, so it is 0.
    EXPECT_EQ(steps.AddKey({0, 5}), 0);
    EXPECT_EQ(steps.keys().front().value, 5);  // kept in time order
    EXPECT_NEAR(steps.Evaluate(0.5f), 7.5f, 1e-5);
}

TEST(GradientTest, BlendsColourAndAlphaKeysSeparatelyOrHoldsThemInFixedMode) {
    engine::Gradient g;
    // Colour keys are a colour and a time, alpha keys an alpha and a time. Alpha falls from 1 to 0
    // by 0.5 while the colour is still halfway from red to blue; the alpha of 1 inside the colour
    // keys plays no part.
    g.SetKeys({{{1, 0, 0, 1}, 0.f}, {{0, 0, 1, 1}, 1.f}}, {{1.f, 0.f}, {0.f, 0.5f}});
    EXPECT_EQ(g.Evaluate(-1), glm::vec4(1, 0, 0, 1));
    glm::vec4 mid = g.Evaluate(0.5f);
    EXPECT_NEAR(mid.r, 0.5f, 1e-6);
    EXPECT_NEAR(mid.b, 0.5f, 1e-6);
    EXPECT_NEAR(mid.a, 0.f, 1e-6);
    EXPECT_NEAR(g.Evaluate(0.25f).a, 0.5f, 1e-6);
    EXPECT_EQ(g.Evaluate(2), glm::vec4(0, 0, 1, 0));

    g.mode = engine::GradientMode::Fixed;
    // Fixed mode takes the key at or after the time without blending: for 0.5 that is blue from
    // the key at 1 and alpha 0 from the key at 0.5.
    EXPECT_EQ(g.Evaluate(0.5f), glm::vec4(0, 0, 1, 0));
    EXPECT_EQ(engine::Gradient().Evaluate(0.3f), glm::vec4(1.f));
}

}  // namespace
