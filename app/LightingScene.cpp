/*
 * Builds the lighting side of the scene and reports its changes. Shaders are registered first,
 * because the environment controller and the button's material refer to them by name; objects are
 * then created and linked by pointer. The pixel functions compute colours on the processor from
 * material properties and one global tint. The trace object runs once per canvas frame, compares
 * controllers with the values it last wrote and emits a line only on a change. Setup has to come
 * before the trace is constructed, since the trace looks up the stillness detector only once.
 */
#include "app/LightingScene.h"

#include "app/SceneItems.h"
#include "ar/MoveController.h"
#include "ar/Travlox.h"
#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/Gradient.h"
#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "engine/Rasterizer.h"
#include "engine/Shader.h"
#include "engine/Texture2D.h"
#include "placement/DeviceStillDetection.h"
#include "placement/EnvironmentController.h"
#include "placement/ExternalAssetController.h"
#include "placement/LampLightController.h"
#include "placement/MaterialPreparation.h"
#include "placement/ObjectAnimationController.h"
#include "placement/WorldButton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace zelto::app {
namespace {

constexpr const char* kStandard = "Dravlo/MobilePB/Standard";
constexpr const char* kLamp = "Dravlo/MobilePB/Lamp";
constexpr const char* kMapShader = "Dravlo/MobilePB/RSRMFromTexture";
constexpr const char* kBillboard = "Dravlo/Billboard";
// Rows of the weight picture stand for heights, so this is also the number of height steps in the
// sky.
constexpr int kWeightSize = 16;
// Warm colour that a fully lit lamp surface takes on.
const glm::vec3 kLampGlow{1.f, 0.86f, 0.55f};

// The shared list grows by the property behind each environment keyword, so a change in that table
// reaches every lit shader. The caller's own names come last.
std::vector<std::string> LitProperties(std::vector<std::string> more = {}) {
    std::vector<std::string> p{"_Color", "_AlbedoMap", "_RSRM", "_USE_RSRM", "_Metallic", "_Glossiness"};
    for (const auto& [keyword, property] : EnvironmentController::KeywordProperties()) p.emplace_back(property);
    p.insert(p.end(), more.begin(), more.end());
    return p;
}

// A prepared material is lit by the fixed light and coloured by the reflection map's hue.
glm::vec4 Lit(const engine::PixelInput& in) {
    // Without a material the base colour is white, so the surface still shows plain shading.
    glm::vec4 base = in.material ? in.material->color() : glm::vec4(1.f);
    glm::vec3 c = glm::vec3(base) * engine::FlatLight(in.normal);
    if (in.material && in.material->GetTexture("_RSRM")) {
        // The tint counts only when its alpha is above zero, and only for materials that carry a
        // reflection map. Others keep the plain shaded colour.
        glm::vec4 tint = engine::Shader::GetGlobalColor(EnvironmentController::kTintProperty);
        if (tint.a > 0) c *= glm::vec3(tint);
    }
    return {glm::clamp(c, 0.f, 1.f), base.a};
}

glm::vec4 LitLamp(const engine::PixelInput& in) {
    glm::vec4 c = Lit(in);
    // A material without a positive secondary lightmap value has no lamp part and is returned as
    // ordinary lit colour.
    if (!in.material || in.material->GetFloat("_SECONDARY_LIGHTMAP") <= 0) return c;
    // Both factors must be above zero for a glow. State 0.5 with a glow of 1 blends halfway to the
    // lamp colour; a product above 1 is cut to 1.
    const float glow = in.material->GetFloat("_lamp_state") * in.material->GetFloat("_LampGlow");
    return {glm::mix(glm::vec3(c), kLampGlow, std::clamp(glow, 0.f, 1.f)), c.a};
}

// Nearest-pixel lookup without blending. A missing or empty picture gives zero weights, so its
// four colours add nothing.
glm::vec4 Sampled(const std::shared_ptr<engine::Texture2D>& t, glm::vec2 uv) {
    if (!t || t->width() == 0 || t->height() == 0) return glm::vec4(0.f);
    int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(t->width())), 0, t->width() - 1);
    // Pixel rows count from the top while v counts from the bottom, hence the flip. With 16 rows,
    // v = 1 gives row 0, and v = 0 gives 16, which the clamp brings back to 15.
    int y = std::clamp(static_cast<int>((1.f - uv.y) * static_cast<float>(t->height())), 0, t->height() - 1);
    engine::Color32 c = t->GetPixel(x, y);
    return glm::vec4(c.r, c.g, c.b, c.a) / 255.f;
}

// Each map pixel mixes the eight gradient colours by the two pictures' weights (four per picture).
glm::vec4 MapPixel(const engine::PixelInput& in) {
    if (!in.material) return glm::vec4(0.f);
    const auto& colors = in.material->GetColorArray("_Colors");
    glm::vec4 w0 = Sampled(in.material->GetTexture("_Texture0"), in.uv);
    glm::vec4 w1 = Sampled(in.material->GetTexture("_Texture1"), in.uv);
    glm::vec4 out(0.f);
    // Colours 0 to 3 use the channels of the first picture and 4 to 7 those of the second, so
    // colour 5 is weighted by the second picture's green. Fewer than eight colours are fine, and
    // extra ones are ignored.
    for (size_t i = 0; i < colors.size() && i < 8; ++i) out += colors[i] * (i < 4 ? w0[int(i)] : w1[int(i - 4)]);
    return {glm::clamp(glm::vec3(out), 0.f, 1.f), 1.f};
}

// The sky weights by height in the map: the gradient's keys from the ground (bottom) to the zenith (top).
std::vector<uint8_t> SkyWeights(int picture) {
    // Each picture stores four of the eight weights in its RGBA channels; both are computed from
    // the same heights, so they must be used as a pair.
    engine::Texture2D t(kWeightSize, kWeightSize);
    for (int y = 0; y < kWeightSize; ++y) {
        const float height = 1.f - (static_cast<float>(y) + 0.5f) / kWeightSize;
        float w[8] = {};
        float sum = 0;
        for (int i = 0; i < 7; ++i) {
            // A triangle around each of seven evenly spaced keys, so a height between two keys
            // shares its weight between them. In the top row height is 0.96875, times 6 is 5.8125:
            // key 5 gets 0.1875 and key 6 gets 0.8125. The eighth weight stays 0.
            w[i] = std::max(0.f, 1.f - std::abs(height * 6.f - static_cast<float>(i)));
            sum += w[i];
        }
        // Dividing by the sum keeps the weights a share of 1. In the top row keys 5 and 6 become
        // bytes 48 and 207.
        auto byte = [&](int i) { return static_cast<uint8_t>(std::lround(w[i] / sum * 255.f)); };
        const int o = picture * 4;
        for (int x = 0; x < kWeightSize; ++x) t.SetPixel(x, y, {byte(o), byte(o + 1), byte(o + 2), byte(o + 3)});
    }
    auto png = t.EncodeToPNG();
    // A failed encoding gives an empty byte list instead of an error.
    return png ? png.value() : std::vector<uint8_t>{};
}

// Spreads the colours evenly over 0 to 1 with full opacity: of seven colours the third sits at
// 2/6, about 0.33. At least two colours are needed, since the position divides by the count minus
// one.
engine::Gradient MakeGradient(std::vector<glm::vec3> colours) {
    engine::Gradient g;
    std::vector<engine::GradientColorKey> keys;
    for (size_t i = 0; i < colours.size(); ++i)
        keys.push_back({glm::vec4(colours[i], 1.f), static_cast<float>(i) / static_cast<float>(colours.size() - 1)});
    g.SetKeys(keys, {{1.f, 0.f}, {1.f, 1.f}});
    return g;
}

// A square of 0.12 a side centred on its origin, made of two triangles that share the diagonal
// from corner 0 to corner 2. Its size has to agree with the template's collider.
std::shared_ptr<engine::Mesh> ButtonMesh() {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "WorldButton";
    const float r = 0.06f;
    mesh->vertices = {{-r, -r, 0}, {r, -r, 0}, {r, r, 0}, {-r, r, 0}};
    mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh->subMeshes = {{0, 1, 2, 0, 2, 3}};
    mesh->RecalculateBounds();
    return mesh;
}

// Fixed decimals keep trace lines comparable: 0.456 is written as "0.46". Text beyond 31
// characters is cut off.
std::string Fixed(double v, const char* format = "%.2f") {
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

}  // namespace

void RegisterModelShaders() {
    using engine::Shader;
    // Each model shader is registered twice: under its plain name with properties only, and with
    // the suffix "_h" together with the pixel function that colours it.
    Shader::Register(std::make_shared<Shader>(kStandard, LitProperties()));
    Shader::Register(std::make_shared<Shader>(std::string(kStandard) + "_h", LitProperties(), Lit));
    const std::vector<std::string> lamp{"_lamp_state", "_lightmap_factor", "_lampmap_factor", "_SECONDARY_LIGHTMAP",
                                        "_LampGlow"};
    Shader::Register(std::make_shared<Shader>(kLamp, LitProperties(lamp)));
    Shader::Register(std::make_shared<Shader>(std::string(kLamp) + "_h", LitProperties(lamp), LitLamp));
    Shader::Register(std::make_shared<Shader>(std::string(kShadowShader),
                                              std::vector<std::string>{"_Color", "_AlphaMult", "_RSRM"}));
    Shader::Register(
        std::make_shared<Shader>(kMapShader, std::vector<std::string>{"_Texture0", "_Texture1", "_Colors"}, MapPixel));
    Shader::Register(std::make_shared<Shader>(kBillboard, std::vector<std::string>{"_Color", "_Billboard_Matrix"}));
}

// Both registrations come first, because the map shader is looked up by name right after and the
// button material names the billboard shader.
void AddLighting(engine::Scene& scene, engine::Transform& canvas) {
    RegisterModelShaders();
    ObjectAnimationController::RegisterBundleComponent();

    auto& env = scene.CreateGameObject("EnvironmentController");
    auto* environment = env.AddComponent<EnvironmentController>();
    environment->_rsrmFromTexture = engine::Shader::Find(kMapShader);
    environment->_skyWeights0 = SkyWeights(0);
    environment->_skyWeights1 = SkyWeights(1);
    // From the floor up: warm ground, a bright horizon, a pale sky.
    environment->_baseGradient = MakeGradient({{0.45f, 0.42f, 0.38f},
                                               {0.62f, 0.6f, 0.56f},
                                               {0.85f, 0.85f, 0.84f},
                                               {0.92f, 0.92f, 0.92f},
                                               {0.82f, 0.84f, 0.88f},
                                               {0.74f, 0.78f, 0.86f},
                                               {0.68f, 0.74f, 0.86f}});
    // Over 1000..10000 K: candle light, tungsten, daylight (6500 K), an overcast blue.
    environment->_skyTemperatureOffsets.SetKeys({{glm::vec4(1.f, 0.45f, 0.1f, 1.f), 0.f},
                                                 {glm::vec4(1.f, 0.78f, 0.52f, 1.f), 0.25f},
                                                 {glm::vec4(1.f, 1.f, 1.f, 1.f), 5.5f / 9.f},
                                                 {glm::vec4(0.72f, 0.82f, 1.f, 1.f), 1.f}},
                                                {{1.f, 0.f}, {1.f, 1.f}});

    env.AddComponent<DeviceStillDetection>();

    // The button template: active under an inactive holder, so that its copies wake on their trigger.
    engine::Scene& assets = engine::Assets::Of(scene);
    auto& holder = assets.CreateGameObject("WorldButtons");
    // The holder is switched off before the button is put under it, so the template is not active
    // in the hierarchy at any point.
    holder.SetActive(false);
    auto& button = assets.CreateGameObject("WorldButton", &holder.transform());
    button.AddComponent<engine::MeshFilter>()->sharedMesh = ButtonMesh();
    auto* renderer = button.AddComponent<engine::MeshRenderer>();
    auto material = std::make_shared<engine::Material>(kBillboard, "WorldButton");
    material->SetMainColor({1.f, 1.f, 1.f, 1.f});
    renderer->sharedMaterials = {material};
    renderer->castShadows = false;
    // Same width and height as the drawn square, with a little depth, so a ray meets the button
    // where it is seen.
    button.AddComponent<engine::BoxCollider>()->size = {0.12f, 0.12f, 0.02f};
    button.AddComponent<WorldButton>();
    // Uses the registered placement controller when there is one and otherwise searches the scene.
    // With neither, the template is built but not linked to anything.
    if (auto* placement = ExternalAssetController::instance ? ExternalAssetController::instance
                                                            : scene.FindObjectOfType<ExternalAssetController>(true))
        placement->_worldButtonTemplate = &button;

    // The free-look camera's tap region covers the screen; its camera rides on the AR camera.
    auto& region = AddItem(scene, "FreeLookTouch", canvas);
    // Anchors in opposite corners with no size difference make the region follow the canvas at any
    // size.
    region.SetAnchors({0, 0}, {1, 1});
    region.SetSizeDelta({0, 0});
    auto& freeLook = scene.CreateGameObject("FreeLook");
    auto* move = freeLook.AddComponent<MoveController>();
    move->SceneTouchRegion = &region;
    // Without an object of this name the free-look controller gets no view camera.
    if (auto* ar = scene.Find("AR Camera")) {
        auto& view = scene.CreateGameObject("FreeLook Camera", &ar->transform());
        auto* camera = view.AddComponent<engine::Camera>();
        camera->SetEnabled(false);  // it only casts the tap's ray; the AR camera draws
        move->ViewCamera = camera;
    }
}

void FinishLighting(engine::Scene& scene) {
    // Does nothing when the scene has no free-look controller. Touch control is enabled last,
    // after the attitude source has been replaced.
    auto* move = scene.FindObjectOfType<MoveController>();
    if (!move) return;
    // The AR camera already turns with the phone; the free-look camera stays aligned with it.
    move->attitudeSource = std::make_unique<TouchSource>();
    move->SetInteractable(true);
}

// The connection set holds the subscriptions, whose callbacks use this object and the trace, so
// both have to outlive it. A detector created later is not heard.
LightingTrace::LightingTrace(engine::Engine& engine, sim::Trace& trace) : engine_(engine), trace_(trace) {
    connections_ += engine_.willRenderCanvases.Subscribe([this] { OnFrame(); });
    if (auto* still = engine_.scene().FindObjectOfType<DeviceStillDetection>()) {
        connections_ += still->OnDeviceStill.Subscribe([this] { trace_.Emit("still", {{"event", "still"}}); });
        connections_ += still->OnDeviceMoving.Subscribe([this] { trace_.Emit("still", {{"event", "moving"}}); });
    }
}

void LightingTrace::OnFrame() {
    // Compares counts, so several renders between two frames give one line with the latest count.
    if (auto* env = EnvironmentController::Instance; env && env->renderCount() != renders_) {
        renders_ = env->renderCount();
        glm::vec4 t = env->tint();
        trace_.Emit("light", {{"event", std::string("map rendered")},
                              {"temperature", static_cast<int64_t>(std::lround(env->lastTemperature()))},
                              {"tint", Fixed(t.r) + " " + Fixed(t.g) + " " + Fixed(t.b)},
                              {"renders", static_cast<int64_t>(renders_)}});
    }
    for (auto* part : engine_.scene().FindObjectsOfType<ObjectAnimationController>()) {
        // Progress is traced in quarters: 0.49 is quarter 1. The small addition keeps a value just
        // under a border from dropping back, as 0.74999 times 4 is 2.99996 and still counts as 3.
        const int quarter = static_cast<int>(std::floor(part->animationProgress * 4.f + 1e-4f));
        // Inserts the current values when the part is new and otherwise leaves the stored ones
        // alone, so the flags tell a first sighting from a later one.
        auto [step, fresh] = partSteps_.try_emplace(part->GetInstanceID(), quarter);
        auto [delta, freshDelta] = partDelta_.try_emplace(part->GetInstanceID(), part->animationDelta);
        // A known part is skipped while both its quarter and its delta are unchanged. One opening
        // from 0 to 0.3 is written when it starts and again on passing 0.25.
        if (!freshDelta && delta->second == part->animationDelta && step->second == quarter) continue;
        // A part first seen at rest is remembered without a line; one first seen in motion is
        // written at once.
        if (fresh && freshDelta && part->animationDelta == 0) continue;
        step->second = quarter;
        delta->second = part->animationDelta;
        const char* motion = part->animationDelta > 0 ? "opening" : part->animationDelta < 0 ? "closing" : "at rest";
        // Trigger A is tested first, so it is the one named if both are active.
        const char* shown = part->TriggerA && part->TriggerA->activeSelf()   ? "A"
                            : part->TriggerB && part->TriggerB->activeSelf() ? "B"
                                                                             : "none";
        trace_.Emit("part", {{"event", std::string(motion)},
                             {"part", part->gameObject().name()},
                             {"progress", Fixed(part->animationProgress)},
                             {"trigger", std::string(shown)}});
    }
    for (auto* lamp : engine_.scene().FindObjectsOfType<LampLightController>()) {
        // A lamp whose state equals its target is settled, on or off. Otherwise it is under way,
        // and whether its light is on tells rising from falling.
        const int phase =
            lamp->LampState == lamp->TargetState ? (lamp->LightIsOn() ? 2 : 0) : (lamp->LightIsOn() ? 1 : 3);
        // The start value -1 matches no phase, so every lamp gets a line when first seen, even one
        // that is off.
        auto [it, fresh] = lampPhase_.try_emplace(lamp->GetInstanceID(), -1);
        if (it->second == phase) continue;
        it->second = phase;
        static const char* const names[] = {"off", "switching on", "on", "switching off"};
        const auto& materials = lamp->Materials();
        // The first material speaks for the whole lamp; a lamp without materials is written as 0.
        const float value = materials.empty() ? 0.f : materials.front()->GetFloat("_lamp_state");
        trace_.Emit("lamp", {{"event", std::string(names[phase])}, {"lamp_state", Fixed(value)}});
    }
}

}  // namespace zelto::app
