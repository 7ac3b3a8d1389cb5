#include "app/GestureVerbs.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "ui/RectTransform.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace zelto::app {
namespace {

using engine::ErrorKind;
using engine::MakeError;

constexpr int kGestureFinger = 0;
constexpr double kScrollSeconds = 0.5;
constexpr float kShakeG = 2;

std::optional<float> Number(const std::string& word) {
    float value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

engine::Result<glm::vec2> ItemCentre(engine::Engine& engine, const std::string& name) {
    engine::GameObject* go = engine.scene().Find(name);
    if (!go) return MakeError(ErrorKind::NotFound, "no active item named " + name);
    auto* rt = dynamic_cast<ui::RectTransform*>(&go->transform());
    if (!rt) return MakeError(ErrorKind::Invalid, name + " is not on a canvas");
    return rt->GetScreenRect().center();
}

engine::Result<void> Drag(engine::Engine& engine, const std::string& name, glm::vec2 delta, double seconds) {
    auto start = ItemCentre(engine, name);
    if (!start) return start.error();
    const double frame = engine.config().frameTime > 0 ? engine.config().frameTime : 1.0 / 60.0;
    const int steps = std::max(1, static_cast<int>(std::lround(seconds / frame)));
    engine::Input::BeginTouch(kGestureFinger, *start);
    engine.StepFrames(1);
    for (int i = 1; i <= steps; ++i) {
        engine::Input::MoveTouch(kGestureFinger, *start + delta * (static_cast<float>(i) / static_cast<float>(steps)));
        engine.StepFrames(1);
    }
    engine::Input::EndTouch(kGestureFinger);
    engine.StepFrames(1);
    return {};
}

engine::Result<void> Swipe(sim::SessionRunner& runner, const sim::ScriptLine& line) {
    const auto usage = MakeError(ErrorKind::Invalid, "usage: swipe NAME DX DY SECONDS");
    if (line.words.size() != 5) return usage;
    auto dx = Number(line.words[2]);
    auto dy = Number(line.words[3]);
    double seconds = sim::SessionRunner::ParseDuration(line.words[4]).value_or(-1);
    if (!dx || !dy || seconds < 0) return usage;
    return Drag(runner.engine(), line.words[1], {*dx, *dy}, seconds);
}

engine::Result<void> Scroll(sim::SessionRunner& runner, const sim::ScriptLine& line) {
    auto dy = line.words.size() == 3 ? Number(line.words[2]) : std::nullopt;
    if (!dy) return MakeError(ErrorKind::Invalid, "usage: scroll NAME DY");
    return Drag(runner.engine(), line.words[1], {0, *dy}, kScrollSeconds);
}

engine::Result<void> Shake(sim::SessionRunner& runner, const sim::ScriptLine& line) {
    if (line.words.size() != 1) return MakeError(ErrorKind::Invalid, "usage: shake");
    const glm::vec3 rest = engine::Input::acceleration();
    engine::Input::SetAcceleration(rest + glm::vec3(kShakeG, 0, 0));
    runner.engine().StepFrames(1);
    engine::Input::SetAcceleration(rest);
    runner.engine().StepFrames(1);
    return {};
}

}  // namespace

void RegisterGestureVerbs(sim::SessionRunner& runner) {
    runner.AddVerb("swipe", Swipe);
    runner.AddVerb("scroll", Scroll);
    runner.AddVerb("shake", Shake);
}

}  // namespace zelto::app
