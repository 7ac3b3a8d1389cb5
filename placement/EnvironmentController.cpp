/*
 * Keeps the reflection map and the light's tint in step with the AR estimate of the room.
 * FixedUpdate notices a new colour temperature, ApplyTemperature tints the gradient with it, and
 * RenderRSRM draws the map from that gradient and publishes the map's mean hue as a global shader
 * colour. RSRM() is the way other code gets the map, and a call to it can itself cause a render. A
 * fixed map in _backup_rsrm takes the place of the rendered one throughout.
 */
#include "placement/EnvironmentController.h"

#include "ar/Travlox.h"
#include "core/Debug.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "placement/MaterialPreparation.h"
#include "ui/Text.h"

#include <algorithm>
#include <cstdio>

namespace zelto {
namespace {

constexpr float kColdestKelvin = 1000;
constexpr float kWarmestKelvin = 10000;
constexpr size_t kTintedKeys[] = {0, 1, 4, 5, 6};

// A picture that does not load gives a warning but still a texture object, so the result is never
// null.
std::shared_ptr<engine::Texture2D> Decoded(const std::vector<uint8_t>& png, const char* which) {
    auto texture = std::make_shared<engine::Texture2D>();
    if (auto loaded = texture->LoadImage(png); !loaded)
        Debug::LogWarning()(std::string("Sky weights ") + which + " could not be read: " + loaded.error().message);
    return texture;
}

std::string ColorText(glm::vec4 c) {
    char text[96];
    std::snprintf(text, sizeof text, "RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
    return text;
}

}  // namespace

const std::array<std::pair<std::string_view, std::string_view>, 8>& EnvironmentController::KeywordProperties() {
    static const std::array<std::pair<std::string_view, std::string_view>, 8> table{{
        {"MPB_DUAL_UV", "_DUAL_UV_MAP"},
        {"MPB_ALBEDO_IS_GAMMA", "_ALBEDO_GAMMA"},
        {"MPB_ALBEDO_MAPPED", "_ALBEDO_MAPPED"},
        {"MPB_LIGHT_MAPPED", "_LIGHT_MAPPED"},
        {"MPB_NORMAL_MAPPED", "_NORMAL_MAPPED"},
        {"MPB_NORMAL_MAP_VIA_VORNA", "_NORMAL_MAP_VIA_VORNA"},
        {"MPB_ROUGHNESS_MAPPED", "_ROUGHNESS_MAPPED"},
        {"MPB_INVERTED_ROUGHNESS", "_INVERTED_ROUGHNESS"},
    }};
    return table;
}

const std::array<std::string_view, 1>& EnvironmentController::AlwaysOnProperties() {
    static const std::array<std::string_view, 1> list{"_USE_RSRM"};
    return list;
}

void EnvironmentController::Awake() {
    Instance = this;
    // The working gradient starts with the base's keys; a _gradient set in the scene loses its own
    // keys here.
    _gradient.SetKeys(_baseGradient.colorKeys(), _baseGradient.alphaKeys());
}

void EnvironmentController::OnDestroy() {
    // A controller created later may have taken over Instance, and must keep it when this one
    // goes.
    if (Instance == this) Instance = nullptr;
}

void EnvironmentController::Start() {
    engine::Shader::SetGlobalFloat("_precisionLimit", kPrecisionLimit);
}

void EnvironmentController::Update() {
    if (auto* ar = Travlox::Instance) engine::Shader::SetGlobalFloat("_RSRM_intensity", ar->SkyIntensity());
}

void EnvironmentController::FixedUpdate() {
    auto* ar = Travlox::Instance;
    if (!ar) return;
    const float kelvin = ar->SkyTemperature();
    // Rendering is costly, so it happens only on a change; _lastTemperature starts at -1, which
    // lets the first estimate through.
    if (kelvin == _lastTemperature) return;
    ApplyTemperature(kelvin);
}

glm::vec4 EnvironmentController::TintOf(const engine::Gradient& offsets, float kelvin) {
    // Maps 1000..10000 K to 0..1, so 5500 K reads the middle of the gradient; temperatures outside
    // take the nearer end.
    const float t = std::clamp((kelvin - kColdestKelvin) / (kWarmestKelvin - kColdestKelvin), 0.f, 1.f);
    const glm::vec4 c = offsets.Evaluate(t);
    const float mean = (c.r + c.g + c.b) / 3.f;
    // A black offset would divide by zero: it leaves the gradient as it is.
    if (mean <= 0.f) return glm::vec4(1.f);
    // Dividing by the mean keeps the hue and drops the brightness: (0.8, 0.6, 0.4) has the mean
    // 0.6 and becomes about (1.33, 1, 0.67).
    return c / mean;
}

std::vector<engine::GradientColorKey> EnvironmentController::TintedKeys(
    const std::vector<engine::GradientColorKey>& current, const std::vector<engine::GradientColorKey>& base,
    glm::vec4 tint) {
    std::vector<engine::GradientColorKey> keys = current;
    // The colour comes from the base and not from the current key, or the tints of successive
    // temperature changes would multiply up.
    for (size_t i : kTintedKeys)
        if (i < keys.size() && i < base.size()) keys[i].color = base[i].color * tint;
    return keys;
}

void EnvironmentController::ApplyTemperature(float kelvin) {
    _lastTemperature = kelvin;
    tint_ = TintOf(_skyTemperatureOffsets, kelvin);
    engine::Gradient tinted;
    tinted.mode = _gradient.mode;
    tinted.SetKeys(TintedKeys(_gradient.colorKeys(), _baseGradient.colorKeys(), tint_), _gradient.alphaKeys());
    _gradient = tinted;
    SetEnabled(true);
    if (_debugText) _debugText->text = std::to_string(static_cast<int>(kelvin)) + " - " + ColorText(tint_);
    // With a fixed map set, a rendered one would never be handed out.
    if (!_backup_rsrm) RenderRSRM();
}

// Renders nothing itself; the next RSRM() call does, as the controller is now enabled. The next
// temperature change sets the tinted keys from the base again, so only the mode, the alpha keys
// and the other colour keys of this gradient outlast it.
void EnvironmentController::SetGradient(const engine::Gradient& gradient) {
    _gradient = gradient;
    SetEnabled(true);
}

std::shared_ptr<engine::Texture2D> EnvironmentController::RSRM() {
    if (_backup_rsrm) {
        PublishTint(*_backup_rsrm);
        return _backup_rsrm;
    }
    // While disabled the last rendered map is handed out, which is null if there has been no
    // render yet.
    if (enabled()) RenderRSRM();
    return RenderedMap();
}

std::shared_ptr<engine::Texture2D> EnvironmentController::RenderedMap() const {
    // The materials hold the target's own picture, so a later render reaches them without a new assignment.
    if (!_rsrm) return nullptr;
    // Points at the colour picture but shares ownership of the whole render target, so the target
    // lives as long as a material holds the map.
    return std::shared_ptr<engine::Texture2D>(_rsrm, &_rsrm->color());
}

void EnvironmentController::RenderRSRM() {
    if (!_rsrm) _rsrm = std::make_shared<engine::RenderTexture>(kMapSize, kMapSize);
    // Built at the first render and kept: the sky weights and the shader must be set before then,
    // since later changes to them are not picked up.
    if (!material_) {
        weights0_ = Decoded(_skyWeights0, "0");
        weights1_ = Decoded(_skyWeights1, "1");
        material_ =
            std::make_shared<engine::Material>(_rsrmFromTexture ? _rsrmFromTexture->name() : std::string(), "RSRM");
        material_->SetTexture("_Texture0", weights0_);
        material_->SetTexture("_Texture1", weights1_);
    }
    // The shader gets exactly 8 colours: with 7 keys the last stays zero, and keys past the eighth
    // are left out.
    std::vector<glm::vec4> colors(kColorCount, glm::vec4(0.f));
    const auto& keys = _gradient.colorKeys();
    for (size_t i = 0; i < std::min<size_t>(kColorCount, keys.size()); ++i) colors[i] = keys[i].color;
    material_->SetColorArray("_Colors", std::move(colors));
    engine::Graphics::Blit(static_cast<const engine::Texture2D*>(nullptr), *_rsrm, material_.get());
    ++renderCount_;
    PublishTint(_rsrm->color());
}

void EnvironmentController::PublishTint(const engine::Texture2D& map) {
    // The rasteriser shades flat, so the lit shaders take the map's mean hue as the light's colour.
    glm::dvec3 sum(0.0);
    const auto& px = map.pixels();
    for (size_t i = 0; i + 3 < px.size(); i += 4) sum += glm::dvec3(px[i], px[i + 1], px[i + 2]);
    glm::vec3 mean = px.empty() ? glm::vec3(1.f) : glm::vec3(sum / (static_cast<double>(px.size() / 4) * 255.0));
    const float level = (mean.r + mean.g + mean.b) / 3.f;
    // A mean of (0.6, 0.5, 0.4) has the level 0.5 and gives (1.2, 1, 0.8). Pure red would give 3
    // and is held at 2; a black map gives white, so it does not darken the models.
    glm::vec3 tint = level > 0.f ? glm::clamp(mean / level, 0.f, 2.f) : glm::vec3(1.f);
    engine::Shader::SetGlobalColor(kTintProperty, glm::vec4(tint, 1.f));
}

void EnvironmentController::RefreshOnObject(engine::GameObject* object, bool alwaysOverrideShader) {
    if (!object) return;
    MaterialPreparation how;
    how.overrideShader = alwaysOverrideShader;
    how.familyFromKeyword = false;
    how.albedoAndShadow = false;
    how.rsrmWhereDeclared = false;
    // Fetched once for the whole object, because each RSRM() call may render the map again.
    how.rsrm = RSRM();
    for (auto* renderer : object->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        const auto& material = renderer->sharedMaterial();
        if (!material) {
            Debug::LogWarning()("Mesh found with missing material");
            continue;
        }
        if (!material->shader.empty()) PrepareMaterial(*material, how);
    }
}

}  // namespace zelto
