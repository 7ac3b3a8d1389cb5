#pragma once

// The room's light on placed models: keeps the sky gradient, tints it by the AR light estimate's colour
// temperature, renders the small reflection map "_RSRM" from it through the map shader and two sky-weight
// pictures, and publishes the global shader values "_precisionLimit" and "_RSRM_intensity" (the AR sky
// intensity, every frame). Scene component; the last one created is Instance. Main thread.

#include "engine/Component.h"
#include "engine/Gradient.h"
#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/RenderTexture.h"
#include "engine/Shader.h"
#include "engine/Texture2D.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {
class Text;
}

namespace engine {
class GameObject;
}

namespace zelto {

class EnvironmentController : public engine::Behaviour {
    ENGINE_COMPONENT(EnvironmentController)

public:
    static inline EnvironmentController* Instance = nullptr;
    static constexpr int kMapSize = 256;
    static constexpr int kColorCount = 8;
    static constexpr float kPrecisionLimit = 0.0005f;
    // The global colour the lit shaders multiply by: the reflection map's mean hue.
    static constexpr std::string_view kTintProperty = "_RSRM_tint";

    // Material keywords and the float each one switches on; the properties always switched on. The
    // material preparation of the placement uses the same tables.
    static const std::array<std::pair<std::string_view, std::string_view>, 8>& KeywordProperties();
    static const std::array<std::string_view, 1>& AlwaysOnProperties();
    static constexpr std::string_view kShaderFamilyPrefix = "SHADER_";

    // Scene settings.
    engine::Ref<ui::Text> _debugText;
    std::shared_ptr<const engine::Shader> _rsrmFromTexture;
    std::vector<uint8_t> _skyWeights0, _skyWeights1;  // raw PNG pictures
    engine::Gradient _baseGradient;                   // at least 7 colour keys
    engine::Gradient _skyTemperatureOffsets;          // over the temperature mapped to 0..1
    engine::Gradient _gradient;
    std::shared_ptr<engine::Texture2D> _backup_rsrm;

    // The fixed map when one is set; otherwise the rendered one, rendered again first while enabled.
    std::shared_ptr<engine::Texture2D> RSRM();
    void SetGradient(const engine::Gradient& gradient);
    // The material preparation for one object, with this controller's map and shader switching.
    void RefreshOnObject(engine::GameObject* object, bool alwaysOverrideShader);

    // Times the map was rendered (for the trace and tests).
    int renderCount() const { return renderCount_; }
    float lastTemperature() const { return _lastTemperature; }
    // The tint the last temperature change applied.
    glm::vec4 tint() const { return tint_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    // The gradient keys tinted as a temperature change tints them: the keys at 0, 1, 4, 5 and 6 become
    // the base's key times the tint, the others stay; a base without a key at a position leaves it.
    static std::vector<engine::GradientColorKey> TintedKeys(const std::vector<engine::GradientColorKey>& current,
                                                            const std::vector<engine::GradientColorKey>& base,
                                                            glm::vec4 tint);
    // The colour-temperature gradient at that temperature, divided by its colour's mean; white when the
    // mean is 0.
    static glm::vec4 TintOf(const engine::Gradient& offsets, float kelvin);

private:
    void ApplyTemperature(float kelvin);
    void RenderRSRM();
    std::shared_ptr<engine::Texture2D> RenderedMap() const;
    static void PublishTint(const engine::Texture2D& map);

    std::shared_ptr<engine::Texture2D> weights0_, weights1_;
    float _lastTemperature = -1;
    std::shared_ptr<engine::RenderTexture> _rsrm;
    std::shared_ptr<engine::Material> material_;
    glm::vec4 tint_{1.f};
    int renderCount_ = 0;
};

}  // namespace zelto
