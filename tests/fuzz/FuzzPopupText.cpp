// A popup's text (from the translations, with the user's name or a product's in it) as a chat bubble
// shows it: line breaks added, set on a rich-text label and laid out, its links found.

#include "engagement/ChatController.h"
#include "engine/Scene.h"
#include "tests/fuzz/FuzzWorld.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = zelto::fuzz::FuzzWorld::Get();
    if (size == 0) return 0;
    std::string text(zelto::fuzz::AsText(data + 1, size - 1));
    auto& scene = world.engine().scene();
    auto& go = scene.CreateGameObject<ui::RectTransform>("Bubble");
    auto* rect = go.GetComponent<ui::RectTransform>();
    rect->SetSizeDelta({40.f + static_cast<float>(data[0]) * 4.f, 200.f});
    auto* label = go.AddComponent<ui::Text>();
    label->isRightToLeftText = (data[0] & 1) != 0;
    label->SetText(zelto::ChatController::AddBreakline(text));
    for (const auto& link : label->Links())
        (void)label->FindIntersectingLink(link.boxes.empty() ? glm::vec2(0) : glm::vec2(link.boxes[0]));
    scene.Destroy(go);
    world.engine().StepFrames(1);
    return 0;
}
