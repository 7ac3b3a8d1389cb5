/*
 * Scales the box and sizes its three canvases in thousandths of a metre, then chooses each frame
 * on which sides the label holders stand. SetSizes keeps the scale in _scale, and Update derives
 * its offsets from it, so a new size moves the holders at the next update. Start sets sizes of its
 * own, which replace those set before it runs.
 */
#include "core/SizesBehaviour.h"

#include "ar/Travlox.h"
#include "engine/Camera.h"
#include "engine/Transform.h"

namespace zelto {
namespace {

void SizeCanvas(ui::RectTransform* canvas, glm::vec2 size, glm::vec3 scale) {
    if (!canvas) return;
    canvas->SetSizeDelta(size);
    canvas->SetLocalScale(scale);
}

void PlaceContainer(ui::RectTransform* container, glm::vec3 position, float yaw) {
    if (!container) return;
    container->SetLocalPosition(position);
    container->SetAnchoredPosition(glm::vec2(0.f));
    container->SetLocalEulerAngles({0, yaw, 0});
}

// Whether the angle between the two vectors exceeds 90 degrees; a null vector makes no angle.
bool Beyond90(glm::vec3 a, glm::vec3 b) {
    if (glm::length(a) < 1e-6f || glm::length(b) < 1e-6f) return false;
    return glm::dot(a, b) < 0;
}

}  // namespace

void SizesBehaviour::Start() {
    SetSizes({1.5f, 1.f, 1.1f}, {"110 cm", "100 cm", "10 cm"}, {"47\u00bc \"", "31\u00bd \"", "15\u00be \""});
}

void SizesBehaviour::SetSizes(glm::vec3 scale, const std::array<std::string, 3>& metric,
                              const std::array<std::string, 3>&) {
    _scale = scale;
    transform().SetLocalScale(scale);
    const glm::vec3 mm = scale * 1000.f;
    // The inverse scale cancels the box's own: at a width of 1.5 the canvas is 1500 units wide and
    // scaled by 1/1500, which leaves 1/1000 per unit.
    SizeCanvas(_widthCanvas.get(), {mm.x, mm.y}, {1 / mm.x, 1 / mm.y, 1 / mm.z});
    SizeCanvas(_depthCanvas.get(), {mm.z, mm.y}, {1 / mm.z, 1 / mm.y, 1 / mm.x});
    if (_heightCanvas) {
        _heightCanvas->SetSizeDelta({mm.y, mm.x});
        auto width = [](const engine::Ref<ui::RectTransform>& c) { return c ? c->sizeDelta().x : 0.f; };
        // Reads back the widths set just above, so all three canvases must be sized before this.
        _heightCanvas->SetLocalScale({1 / width(_heightCanvas), 1 / width(_widthCanvas), 1 / width(_depthCanvas)});
    }
    if (_widthLabel) _widthLabel->SetText(metric[0]);
    if (_heightLabel) _heightLabel->SetText(metric[1]);
    if (_depthLabel) _depthLabel->SetText(metric[2]);
}

void SizesBehaviour::Update() {
    engine::Camera* camera = Travlox::Instance ? Travlox::Instance->Camera : nullptr;
    if (!camera) return;
    const glm::vec3 c = camera->transform().position();
    const glm::vec3 b = transform().position();
    // Height is dropped, so only the viewer's bearing counts; straight above the box both tests
    // below are false.
    const glm::vec3 v(c.x - b.x, 0, c.z - b.z);
    // Half the box at 1000 units per metre plus a margin of 64: a depth of 1.1 gives 614.
    const float alongZ = _scale.z * 500 + 64;
    const float alongX = _scale.x * 500 + 64;

    float g = 1, h = 1;
    if (Beyond90(v, transform().forward())) {
        PlaceContainer(_widthContainer.get(), {0, 0, -alongZ}, 0);
        g = -1;
    } else {
        PlaceContainer(_widthContainer.get(), {0, 0, alongZ}, 180);
    }
    if (Beyond90(v, transform().right())) {
        PlaceContainer(_depthContainer.get(), {0, 0, alongX}, 180);
        h = -1;
    } else {
        PlaceContainer(_depthContainer.get(), {0, 0, -alongX}, 0);
    }
    if (_heightContainer) _heightContainer->SetLocalPosition({0, g * alongX, h * alongZ});
}

}  // namespace zelto
