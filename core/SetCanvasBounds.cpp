/*
 * Writes the safe rectangle to the panel's anchors as fractions of the screen. Start takes the
 * active flag from the UIController, Update applies the area when it differs from the last one,
 * and a delayed DeactivateCheckSafe ends the checking. ApplySafeArea stores the area and raises
 * the offset event; GetSafeOffset reads what it stored.
 */
#include "core/SetCanvasBounds.h"

#include "core/Debug.h"
#include "core/UIController.h"
#include "engine/Application.h"

namespace zelto {
namespace {

bool Same(const ui::Rect& a, const ui::Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

void SetAnchorsFrom(ui::RectTransform& r, const ui::Rect& area, glm::vec2 factor) {
    glm::vec2 screen(engine::Screen::width, engine::Screen::height);
    // On a 1125 x 2436 screen, an area from y 118 with height 2200 gives vertical anchors of about
    // 0.048 and 0.952 at factor 1.
    r.SetAnchors(area.min() / screen * factor, area.max() / screen * factor);
}

}  // namespace

void SetCanvasBounds::Awake() {
    if (!instance && !IsInstance) instance = this;
}

void SetCanvasBounds::OnDestroy() {
    // Another copy's destruction must not clear the registered one.
    if (instance == this) instance = nullptr;
}

std::function<void()> SetCanvasBounds::ResolveMethod(std::string_view name) {
    // The key must match the name that Start passes to Invoke; names not in the table go to the
    // base class.
    static const engine::MethodTable<SetCanvasBounds> table{
        {"DeactivateCheckSafe", &SetCanvasBounds::DeactivateCheckSafe}};
    if (auto f = table.Bind(this, name)) return f;
    return Behaviour::ResolveMethod(name);
}

void SetCanvasBounds::Start() {
    IsSafeAreaActive = UIController::instance && UIController::instance->IsIphoneX;
    Debug::Log()("SafeArea is Active: " + MessageText(IsSafeAreaActive));
    Invoke("DeactivateCheckSafe", 5);
    // With the check off, Update never reaches ApplySafeArea, so the waiting object is shown here.
    if (!IsSafeAreaActive && activateThisAfterChange) activateThisAfterChange->SetActive(true);
}

void SetCanvasBounds::Update() {
    if (!IsSafeAreaActive) return;
    ui::Rect area = GetSafeArea();
    if (!Same(area, lastSafeArea)) ApplySafeArea(area);
}

ui::Rect SetCanvasBounds::GetSafeArea() {
    return {0, 0, static_cast<float>(engine::Screen::width), static_cast<float>(engine::Screen::height)};
}

void SetCanvasBounds::ApplySafeArea(ui::Rect area) {
    if (panel) SetAnchorsFrom(*panel, area, FactorScale);
    lastSafeArea = area;
    OnGetSafeOffset.Raise(static_cast<float>(engine::Screen::height) - area.height);
    Debug::Log()("Safe area:" + MessageText(area.width) + ", " + MessageText(area.height));
    if (activateThisAfterChange) activateThisAfterChange->SetActive(true);
}

void SetCanvasBounds::ApplySafeAreaToTransform(ui::RectTransform* r, float factorX, float factorY) {
    if (r) SetAnchorsFrom(*r, GetSafeArea(), {factorX, factorY});
}

float SetCanvasBounds::GetSafeOffset() const {
    // Height 0 stands for no area applied yet; without this test the offset would be the full
    // screen height.
    if (lastSafeArea.height == 0) return 0;
    return static_cast<float>(engine::Screen::height) - lastSafeArea.height;
}

void SetCanvasBounds::TestSafe() {
    if (!UIController::instance || !UIController::instance->IsIphoneX) {
        IsSafeAreaActive = false;
        ApplySafeArea(GetSafeArea());
    }
    int h = engine::Screen::height;
    if (h == 2688 || h == 1792 || h == 2436) {
        // Switched off because Update would otherwise find a different area and replace the test
        // layout on the next frame.
        IsSafeAreaActive = false;
        ApplySafeArea({0, 118, 1125, 2200});
    }
}

}  // namespace zelto
