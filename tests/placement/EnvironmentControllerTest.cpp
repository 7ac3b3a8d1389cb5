/*
 * Checks how the environment map reaches materials and how the map itself is made. The first group
 * passes models to ExternalAssetController::ApplyEnvironmentMap and looks at the shader, map and
 * feature floats left on their materials, and at the controller a lamp model receives. The tint
 * test calls the static gradient helpers directly. The last group runs EnvironmentController in a
 * scan scene, feeds it light estimates and counts its renders. Shaders are registered before
 * materials are prepared, since the variant chosen depends on them.
 */
#include "placement/EnvironmentController.h"
#include "engine/Mesh.h"
#include "engine/Shader.h"
#include "placement/ExternalAssetController.h"
#include "placement/LampLightController.h"
#include "placement/MaterialPreparation.h"
#include "tests/ar/ScanFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

using engine::Material;
using engine::Shader;

// A family with its "_h" variant, one without, and the shadow shader; "_RSRM" declared by the lit ones.
void RegisterShaders() {
    const std::vector<std::string> lit{"_Color", "_RSRM", "_AlbedoMap"};
    Shader::Register(std::make_shared<Shader>("Fam/Lit", lit));
    Shader::Register(std::make_shared<Shader>("Fam/Lit_h", lit));
    // Fam/Other declares no "_RSRM" but its variant does, so a material that receives the map here
    // must have been switched first.
    Shader::Register(std::make_shared<Shader>("Fam/Other", std::vector<std::string>{"_Color"}));
    Shader::Register(std::make_shared<Shader>("Fam/Other_h", lit));
    Shader::Register(std::make_shared<Shader>("Fam/Plain", std::vector<std::string>{"_Color"}));
    Shader::Register(std::make_shared<Shader>("Fam/Shadow", std::vector<std::string>{"_AlphaMult"}));
    Shader::Register(
        std::make_shared<Shader>("Fam/ShadowT", std::vector<std::string>{"_AlphaMult", "_AlphaThreshold"}));
    Shader::Register(std::make_shared<Shader>(std::string(kShadowShader), std::vector<std::string>{"_AlphaMult"}));
}

engine::MeshRenderer& AddRenderer(engine::GameObject& go, std::vector<std::shared_ptr<Material>> materials) {
    auto* renderer = go.AddComponent<engine::MeshRenderer>();
    renderer->sharedMaterials = std::move(materials);
    return *renderer;
}

TEST(EnvironmentMaterialsTest, PreparationSwitchesShadersSetsFeaturesAndHandsTheMapWhereDeclared) {
    SteppedScene s;
    RegisterShaders();
    auto map = std::make_shared<engine::Texture2D>(4, 4);
    struct Case {
        const char* name;
        std::string shader;
        std::vector<std::string> keywords;
        bool albedo;
        std::string expectedShader;
        bool getsMap;
    };
    // In the second row the material starts as Fam/Plain, which has no variant; the keyword
    // SHADER_Fam/Other redirects it to Fam/Other_h, and that shader declares "_RSRM", so the map
    // arrives. In the third row no keyword names a family, so the shader stays and gets no map.
    // The shadow shader is replaced by kShadowShader, but the one that declares "_AlphaThreshold"
    // is kept.
    const std::vector<Case> cases{
        {"own family", "Fam/Lit", {}, false, "Fam/Lit_h", true},
        {"keyword names another family", "Fam/Plain", {"SHADER_Fam/Other"}, true, "Fam/Other_h", true},
        {"family without variant", "Fam/Plain", {"MPB_NORMAL_MAPPED"}, false, "Fam/Plain", false},
        {"shadow without threshold", "Fam/Shadow", {}, false, std::string(kShadowShader), false},
        {"shadow with threshold", "Fam/ShadowT", {}, false, "Fam/ShadowT", false},
    };
    auto& root = s.Create("Model");
    std::vector<std::shared_ptr<Material>> materials;
    for (const auto& c : cases) {
        auto m = std::make_shared<Material>(c.shader, c.name);
        for (const auto& k : c.keywords) m->EnableKeyword(k);
        if (c.albedo) m->SetTexture("_AlbedoMap", map);
        materials.push_back(m);
        AddRenderer(s.Create(c.name, &root), {m});
    }
    s.Load();
    // The list holds a null root after the model, which the call has to tolerate.
    ExternalAssetController::ApplyEnvironmentMap(map, true, {&root, nullptr});
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Material& m = *materials[i];
        EXPECT_EQ(m.shader, cases[i].expectedShader);
        EXPECT_EQ(m.GetTexture("_RSRM") == map, cases[i].getsMap);
        EXPECT_EQ(m.GetFloat("_USE_RSRM"), 1);
        EXPECT_EQ(m.GetFloat("_ALBEDO_MAPPED"), cases[i].albedo ? 1 : 0);
    }
    EXPECT_EQ(materials[2]->GetFloat("_NORMAL_MAPPED"), 1);
    EXPECT_EQ(materials[2]->GetFloat("_ROUGHNESS_MAPPED"), 0);
}

TEST(EnvironmentMaterialsTest, WithoutOverrideOnlyTheMapIsHandedAndMissingMaterialsAreReported) {
    SteppedScene s;
    RegisterShaders();
    LogCapture log;
    auto& root = s.Create("Chair");
    auto lit = std::make_shared<Material>("Fam/Lit");
    AddRenderer(s.Create("seat", &root), {lit});
    AddRenderer(s.Create("empty", &root), {});
    auto& hidden = s.Create("hidden", &root);
    auto hiddenMaterial = std::make_shared<Material>("Fam/Lit");
    AddRenderer(hidden, {hiddenMaterial});
    hidden.SetActive(false);
    s.Load();
    auto map = std::make_shared<engine::Texture2D>(2, 2);
    // With false as second argument the shader and "_USE_RSRM" stay as they were, and the map
    // still arrives because Fam/Lit itself declares "_RSRM".
    ExternalAssetController::ApplyEnvironmentMap(map, false, {&root});
    EXPECT_EQ(lit->shader, "Fam/Lit");
    EXPECT_EQ(lit->GetTexture("_RSRM"), map);
    EXPECT_EQ(lit->GetFloat("_USE_RSRM"), 0);
    EXPECT_EQ(hiddenMaterial->GetTexture("_RSRM"), nullptr) << "inactive renderers are left out";
    // The message carries the name of the root, Chair, and not that of the bare renderer; one bare
    // renderer gives one message.
    EXPECT_EQ(log.Count("Mesh found with missing material (Chair)"), 1u);
}

TEST(EnvironmentMaterialsTest, ALampModelGetsOneSwitchingLampController) {
    SteppedScene s;
    Shader::Register(std::make_shared<Shader>("Fam/Lamp", std::vector<std::string>{"_SECONDARY_LIGHTMAP"}));
    auto& lamp = s.Create("Lamp");
    auto shade = std::make_shared<Material>("Fam/Lamp");
    shade->SetFloat("_SECONDARY_LIGHTMAP", 1);
    shade->SetFloat("_lampmap_factor", 0.7f);
    AddRenderer(s.Create("shade", &lamp), {shade});
    auto& chair = s.Create("Chair");
    // Same shader as the lamp but without the "_SECONDARY_LIGHTMAP" float set to 1: the value on
    // the material, not the declared property, makes a model a lamp.
    AddRenderer(s.Create("seat", &chair), {std::make_shared<Material>("Fam/Lamp")});
    s.Load();
    ExternalAssetController::ApplyEnvironmentMap(nullptr, true, {&lamp, &chair});
    // The second call on the same lamp must find the controller already there; adding another
    // would leave two switching the same materials.
    ExternalAssetController::ApplyEnvironmentMap(nullptr, true, {&lamp});
    auto controllers = lamp.GetComponents<LampLightController>();
    ASSERT_EQ(controllers.size(), 1u);
    EXPECT_EQ(controllers[0]->AutoSwitchPeriod, 3);
    EXPECT_TRUE(controllers[0]->SecondaryLightmap);
    EXPECT_TRUE(controllers[0]->LightIsOn()) << "switched towards on at once";
    EXPECT_EQ(chair.GetComponent<LampLightController>(), nullptr);
}

TEST(EnvironmentTintTest, TintsOnlyTheKeysThatExistAndNeverDividesByZero) {
    using Key = engine::GradientColorKey;
    const glm::vec4 grey(0.5f);
    std::vector<Key> current(8, Key{glm::vec4(0.1f), 0.f});
    std::vector<Key> base(5, Key{grey, 0.f});
    auto keys = EnvironmentController::TintedKeys(current, base, glm::vec4(2.f));
    // Keys 0, 1 and 4 take the base colour times the tint, 0.5 * 2 = 1. Keys 2 and 3 keep their
    // current 0.1 although the base has them, and 5 to 7 lie beyond the five base keys.
    for (size_t i : {0u, 1u, 4u}) EXPECT_EQ(keys[i].color, glm::vec4(1.f)) << i;
    for (size_t i : {2u, 3u, 5u, 6u, 7u}) EXPECT_EQ(keys[i].color, glm::vec4(0.1f)) << i;

    engine::Gradient black;
    black.SetKeys({{glm::vec4(0, 0, 0, 1), 0.f}, {glm::vec4(0, 0, 0, 1), 1.f}}, {});
    // A black gradient offers nothing to scale by, so the neutral tint of 1 comes back.
    EXPECT_EQ(EnvironmentController::TintOf(black, 6500), glm::vec4(1.f));
    engine::Gradient warm;
    warm.SetKeys({{glm::vec4(1.f, 0.5f, 0.f, 1.f), 0.f}, {glm::vec4(0.f, 0.5f, 1.f, 1.f), 1.f}}, {});
    // 500 is raised to 1000, the start of the gradient; its colour (1, 0.5, 0, 1) comes back
    // doubled, alpha included, which gives (2, 1, 0, 2).
    EXPECT_EQ(EnvironmentController::TintOf(warm, 500), glm::vec4(2.f, 1.f, 0.f, 2.f)) << "clamped to 1000 K";
}

class EnvironmentControllerTest : public ::testing::Test {
protected:
    ScanScene w{false};
    EnvironmentController* env = nullptr;

    // The shader, the gradients and the backup map are set before w.Load(), and the session starts
    // last; the tests then change the light estimate and step frames.
    void Build(std::shared_ptr<engine::Texture2D> backup = nullptr) {
        // Each map pixel is the first gradient colour.
        Shader::Register(std::make_shared<Shader>(
            "Map", std::vector<std::string>{"_Colors"},
            [](const engine::PixelInput& in) { return in.material->GetColorArray("_Colors").at(0); }));
        env = w.s.Create("Environment").AddComponent<EnvironmentController>();
        env->_rsrmFromTexture = Shader::Find("Map");
        std::vector<engine::GradientColorKey> keys;
        for (int i = 0; i < 7; ++i) keys.push_back({glm::vec4(0.5f, 0.5f, 0.5f, 1.f), static_cast<float>(i) / 6.f});
        env->_baseGradient.SetKeys(keys, {});
        // Orange at the low end of the range and white at the high end, so an estimate of 1000
        // shifts the map towards red and away from blue.
        env->_skyTemperatureOffsets.SetKeys({{glm::vec4(1.f, 0.5f, 0.f, 1.f), 0.f}, {glm::vec4(1.f), 1.f}}, {});
        env->_backup_rsrm = std::move(backup);
        w.Load();
        w.ar->StartSession();
    }
};

TEST_F(EnvironmentControllerTest, RendersTheMapOnceAtTheDefaultTemperatureAndAgainOnAChange) {
    Build();
    w.s.StepFrames(30);
    EXPECT_EQ(env->renderCount(), 1);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_precisionLimit"), 0.0005f);
    // Fetched once and kept: another call to RSRM() while enabled would raise the render count
    // again.
    auto map = env->RSRM();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->width(), 256);
    EXPECT_EQ(env->renderCount(), 2) << "the getter renders again while enabled";
    // A copy of the pixel, because the later render writes into this same texture.
    const engine::Color32 before = map->GetPixel(10, 10);

    w.service.SetLightEstimate({true, 0.5f, 1000});
    w.s.StepFrames(5);
    EXPECT_EQ(env->renderCount(), 3);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_RSRM_intensity"), w.ar->SkyIntensity());
    const engine::Color32 after = map->GetPixel(10, 10);
    EXPECT_GT(after.r, before.r) << "the map the materials hold turns warm";
    EXPECT_LT(after.b, before.b);
    w.s.StepFrames(5);
    EXPECT_EQ(env->renderCount(), 3);
}

TEST_F(EnvironmentControllerTest, ABackupMapIsHandedOutAndNothingIsRenderedForIt) {
    auto backup = std::make_shared<engine::Texture2D>(8, 8);
    Build(backup);
    w.service.SetLightEstimate({true, 0.5f, 3000});
    w.s.StepFrames(10);
    EXPECT_EQ(env->RSRM(), backup);
    // The temperature still tints the gradient; no map is rendered that nothing would use.
    EXPECT_EQ(env->renderCount(), 0);
    EXPECT_NE(env->_gradient.colorKeys()[0].color, env->_baseGradient.colorKeys()[0].color);
    EXPECT_EQ(backup->GetPixel(0, 0), (engine::Color32{0, 0, 0, 0}));
}

TEST_F(EnvironmentControllerTest, RefreshOnObjectReachesInactiveRenderersButOnlyTheirFirstMaterial) {
    Build();
    Shader::Register(std::make_shared<Shader>("Fam/Lit", std::vector<std::string>{"_Color"}));
    Shader::Register(std::make_shared<Shader>("Fam/Lit_h", std::vector<std::string>{"_Color", "_RSRM"}));
    auto& model = w.s.Create("Model");
    auto first = std::make_shared<Material>("Fam/Lit");
    // ApplyEnvironmentMap would follow this keyword; RefreshOnObject goes by the material's own
    // shader, Fam/Lit, and switches to its "_h" variant.
    first->EnableKeyword("SHADER_Fam/Other");
    auto second = std::make_shared<Material>("Fam/Lit");
    auto& part = w.s.Create("part", &model);
    AddRenderer(part, {first, second});
    // ApplyEnvironmentMap leaves inactive renderers out, RefreshOnObject does not.
    part.SetActive(false);
    env->RefreshOnObject(&model, true);
    EXPECT_EQ(first->shader, "Fam/Lit_h") << "the keyword does not name the family here";
    EXPECT_TRUE(first->GetTexture("_RSRM"));
    EXPECT_EQ(second->shader, "Fam/Lit");
    EXPECT_FALSE(second->GetTexture("_RSRM"));
}

}  // namespace
}  // namespace zelto::test
