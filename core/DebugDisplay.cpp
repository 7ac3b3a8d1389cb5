/*
 * Polls the app's singletons each frame and writes their state into text labels. Start picks the
 * panel, colours the texts directly under it, and switches the object off outside debug builds and
 * also in the editor. Update handles the three-finger touch first, then refreshes the labels even
 * while the panel is hidden. When a source such as Travlox or the scanning controller is absent,
 * its labels keep their previous text. DebugTextField works on its own and shares no state with
 * the overlay.
 */
#include "core/DebugDisplay.h"

#include "ar/ScanningController.h"
#include "ar/Travlox.h"
#include "catalogue/ApiV2.h"
#include "catalogue/BackendSelector.h"
#include "catalogue/WebAPI.h"
#include "core/App.h"
#include "core/FiniteStateMachine.h"
#include "core/State.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "multiuser/MultiZelto.h"
#include "multiuser/MultizeltoCloudAnchorController.h"
#include "multiuser/MultizeltoModel.h"
#include "multiuser/RudavadOvuvivurAdaptor.h"

#include <array>
#include <cstdio>

namespace zelto {

namespace {

// Values outside the table are shown as numbers: with three names, 2 gives the third name, while 3
// gives "3" and -1 gives "-1".
template <size_t N>
std::string NameOf(const std::array<const char*, N>& names, int value) {
    return value >= 0 && value < static_cast<int>(N) ? names[value] : std::to_string(value);
}

// The state's own name, or its number for a value without one.
std::string Named(std::string_view name, int value) {
    return name.empty() ? std::to_string(value) : std::string(name);
}

std::string TrackingName(Travlox::TrackingState s) {
    return Named(Travlox::NameOf(s), static_cast<int>(s));
}

std::string ScanningName(SCANNINGSTATE s) {
    return Named(NameOf(s), static_cast<int>(s));
}

// The table is indexed by the enum's numeric value, so its order must follow the enum or the label
// shows the wrong source.
std::string SourceName(RELOCALIZATION_SOURCE s) {
    static constexpr std::array<const char*, 4> names = {"NONE", "SINGLESCAN", "MULTIZELTOSCAN", "SAVELOADROOM"};
    return NameOf(names, static_cast<int>(s));
}

std::string BackendName(int b) {
    static constexpr std::array<const char*, 3> names = {"TRUNK", "STAGING", "PROD"};
    return NameOf(names, b);
}

const char* Bool(bool b) {
    return b ? "True" : "False";
}

// An unassigned label is skipped, so a scene may leave some out.
void Set(const engine::Ref<ui::Text>& label, const std::string& value) {
    if (label) label->SetText(value);
}

}  // namespace

void DebugDisplay::Start() {
    // The first child replaces a _panel set in the scene; without children the scene's value
    // stays.
    if (transform().childCount() > 0) _panel = &transform().GetChild(0)->gameObject();
    if (_panel) {
        for (int i = 0; i < _panel->transform().childCount(); ++i)
            if (auto* label = _panel->transform().GetChild(i)->gameObject().GetComponent<ui::Text>())
                label->color = _textColor;
    }
    if (!ZELTO_DEBUG_BUILD || engine::Application::isEditor()) gameObject().SetActive(false);
}

void DebugDisplay::Update() {
    TogglePanelOnThreeFingers();
    SetLabels();
}

void DebugDisplay::TogglePanelOnThreeFingers() {
    if (engine::Input::touchCount() < 3 || !_panel) return;
    for (const auto& touch : engine::Input::touches()) {
        // Toggles only in a frame where a touch begins, so holding three fingers down doesn't make
        // the panel flicker. The return below keeps several fingers landing in one frame from
        // toggling it more than once.
        if (touch.phase != engine::TouchPhase::Began) continue;
        _panel->SetActive(!_panel->activeSelf());
        return;
    }
}

void DebugDisplay::SetLabels() {
    const double dt = engine::Time::deltaTime();
    char fps[32];
    // Taken from the last frame alone, without smoothing: 0.02 seconds gives 50.00. A zero delta
    // shows 0.00 instead of dividing by zero.
    std::snprintf(fps, sizeof fps, "%.2f", dt > 0 ? 1.0 / dt : 0.0);
    Set(_fps, std::string("FPS: ") + fps);
    if (_FSM) {
        const State* state = _FSM->CurrentState.get();
        Set(_FSMstate, "FSM state: " + (state ? state->gameObject().name() + " (" + std::string(state->TypeName()) + ")"
                                              : std::string("null")));
    }
    if (Travlox::Instance)
        Set(_trackingState, "Tracking state: " + TrackingName(Travlox::Instance->GetTrackingState()) + ";");
    if (ScanningController::instance) {
        const auto source = App::instance().GetModel<MultizeltoModel>().relocalizationSource;
        Set(_scanningState, "Scanning state: " + ScanningName(ScanningController::instance->CurrentState()) +
                                "; source: " + SourceName(source));
        Set(_scanningData, std::string("AdvScan: ") + Bool(ScanningController::instance->IsAdvancedScanning()) +
                               " ShowDots:" + Bool(ScanningController::instance->IsShowDots()));
    }
    Set(_backend, "Backend: " + BackendName(BackendSelector::GetBackend()));
    const auto url = BackendSelector::Url();
    // With no url the label keeps its prefix and shows nothing after it.
    Set(_configUrl, "Config url: " + (url ? url.value() : std::string()));
    if (auto& api = WebAPI::Instance().api) Set(_locale, "Locale: " + api->ApiLocale());
}

void DebugDisplay::ShowFlatPack(bool isOn) {
    if (RudavadOvuvivurAdaptor::instance && RudavadOvuvivurAdaptor::instance->anchorController)
        RudavadOvuvivurAdaptor::instance->anchorController->CheckFT(isOn);
}

// The argument is ignored; the update is asked for this object's whole scene.
void DebugDisplay::TmpForceUpdateMultizeltoTransformables(int) {
    MultiZelto::Instance().ForceUpdateOfAllTransformables(gameObject().scene());
}

void DebugTextField::AddText(const std::string& str) {
    if (!text) return;
    std::string value = text->text + "\n" + str;
    // The counter goes up with each call and never down, so once past maxLines each call adds one
    // line and cuts the oldest. With maxLines 2, the third call is the first to cut. Pass single
    // lines, because text with its own line breaks still counts as one.
    if (++lines > maxLines) {
        const auto br = value.find('\n');
        if (br != std::string::npos) value.erase(0, br + 1);
    }
    text->SetText(value);
}

}  // namespace zelto
