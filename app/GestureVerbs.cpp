/*
 * Turns lines of a session script into simulated touches and accelerometer readings fed to the
 * engine's input. Each verb handler checks its word count and numbers first and returns a usage
 * error before any input is sent. The moving gestures describe each finger as a path over progress
 * 0 to 1 and hand these to one shared stepper, which plays them frame by frame. Handlers step the
 * engine themselves, so the gesture is over and its fingers are lifted when a handler returns
 * without error.
 */
#include "app/GestureVerbs.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "ui/RectTransform.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace zelto::app {
namespace {

using engine::ErrorKind;
using engine::MakeError;

constexpr int kGestureFinger = 0;
// At 60 frames a second this makes 30 moves.
constexpr double kScrollSeconds = 0.5;
constexpr float kShakeG = 2;
constexpr float kTwoFingerRadius = 200;  // each finger's distance from the centre of a twist or pinch

// The whole word has to be a finite number: "12px" stops early, an empty word yields an error
// code, and "inf" or "nan" parse but fail the finite check. A leading plus sign is refused too, as
// from_chars does not take one.
std::optional<float> Number(const std::string& word) {
    float value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The centre is read at the time of the call, in screen pixels. A name that finds nothing and an
// item whose transform is no RectTransform give different errors.
engine::Result<glm::vec2> ItemCentre(engine::Engine& engine, const std::string& name) {
    engine::GameObject* go = engine.scene().Find(name);
    if (!go) return MakeError(ErrorKind::NotFound, "no active item named " + name);
    auto* rt = dynamic_cast<ui::RectTransform*>(&go->transform());
    if (!rt) return MakeError(ErrorKind::Invalid, name + " is not on a canvas");
    return rt->GetScreenRect().center();
}

// Fingers that move together, each along its own path, with an even pace over `seconds`.
engine::Result<void> MoveFingers(engine::Engine& engine, const std::vector<std::function<glm::vec2(float)>>& paths,
                                 double seconds) {
    // A configured frame time of zero or less falls back to 1/60 s, which keeps the division below
    // valid. With that fallback 0.5 s gives 30 steps; 0 s rounds to 0 and is raised to 1, so
    // progress never divides by zero.
    const double frame = engine.config().frameTime > 0 ? engine.config().frameTime : 1.0 / 60.0;
    const int steps = std::max(1, static_cast<int>(std::lround(seconds / frame)));
    // A finger's id is its index in the list. The frame stepped after landing lets the engine see
    // the touch begin before its position changes.
    for (size_t f = 0; f < paths.size(); ++f) engine::Input::BeginTouch(static_cast<int>(f), paths[f](0));
    engine.StepFrames(1);
    // Counting starts at 1 because progress 0 was the landing point. The last step has progress
    // exactly 1, so each finger reaches the end of its path before it is lifted.
    for (int i = 1; i <= steps; ++i) {
        float progress = static_cast<float>(i) / static_cast<float>(steps);
        for (size_t f = 0; f < paths.size(); ++f) engine::Input::MoveTouch(static_cast<int>(f), paths[f](progress));
        engine.StepFrames(1);
    }
    for (size_t f = 0; f < paths.size(); ++f) engine::Input::EndTouch(static_cast<int>(f));
    engine.StepFrames(1);
    return {};
}

// The start is taken once, so the finger keeps to a straight line even if the item moves along
// with it. Only the start depends on the item; the end point is not checked against the screen.
engine::Result<void> Drag(engine::Engine& engine, const std::string& name, glm::vec2 delta, double seconds) {
    auto start = ItemCentre(engine, name);
    if (!start) return start.error();
    glm::vec2 a = *start;
    return MoveFingers(engine, {[a, delta](float p) { return a + delta * p; }}, seconds);
}

// Both edges count as inside, so 0 and the full width or height are accepted. A bad number and a
// point off the screen both give an empty result.
std::optional<glm::vec2> ScreenPoint(const std::string& x, const std::string& y) {
    auto px = Number(x), py = Number(y);
    if (!px || !py) return std::nullopt;
    if (*px < 0 || *py < 0 || *px > engine::Screen::width || *py > engine::Screen::height) return std::nullopt;
    return glm::vec2(*px, *py);
}

glm::vec2 ScreenCentre() {
    return glm::vec2(engine::Screen::width, engine::Screen::height) * 0.5f;
}

// The word count is tested before the words are read, so a short line never indexes past its end.
// The finger stays down for one stepped frame, and another frame lets the lift be processed.
engine::Result<void> Touch(sim::SessionRunner& runner, const sim::ScriptLine& line) {
    auto at = line.words.size() == 3 ? ScreenPoint(line.words[1], line.words[2]) : std::nullopt;
    if (!at) return MakeError(ErrorKind::Invalid, "usage: touch X Y (a point of the screen)");
    engine::Input::BeginTouch(kGestureFinger, *at);
    runner.engine().StepFrames(1);
    engine::Input::EndTouch(kGestureFinger);
    runner.engine().StepFrames(1);
    return {};
}

engine::Result<void> DragLine(sim::SessionRunner& runner, const sim::ScriptLine& line) {
    const auto usage = MakeError(ErrorKind::Invalid, "usage: drag X1 Y1 X2 Y2 SECONDS (points of the screen)");
    if (line.words.size() != 6) return usage;
    auto from = ScreenPoint(line.words[1], line.words[2]);
    auto to = ScreenPoint(line.words[3], line.words[4]);
    // A duration that does not parse becomes -1, so the single test for a negative value below
    // refuses it together with the points.
    double seconds = sim::SessionRunner::ParseDuration(line.words[5]).value_or(-1);
    if (!from || !to || seconds < 0) return usage;
    glm::vec2 a = *from, b = *to;
    return MoveFingers(runner.engine(), {[a, b](float p) { return a + (b - a) * p; }}, seconds);
}

engine::Result<void> Twist(sim::SessionRunner& runner, const sim::ScriptLine& line) {
    const auto usage = MakeError(ErrorKind::Invalid, "usage: twist DEGREES SECONDS");
    if (line.words.size() != 3) return usage;
    auto degrees = Number(line.words[1]);
    double seconds = sim::SessionRunner::ParseDuration(line.words[2]).value_or(-1);
    if (!degrees || seconds < 0) return usage;
    const float turn = glm::radians(*degrees);
    // The side, -1 or 1, puts the two fingers opposite each other. For 90 degrees the finger of
    // side 1 goes from (200, 0) to (0, 200) relative to the centre. Both values are captured by
    // copy because the inner function is used after this call has returned.
    auto finger = [turn](float side) {
        return [turn, side](float p) {
            float a = turn * p;
            return ScreenCentre() + side * kTwoFingerRadius * glm::vec2(std::cos(a), std::sin(a));
        };
    };
    return MoveFingers(runner.engine(), {finger(-1), finger(1)}, seconds);
}

engine::Result<void> Pinch(sim::SessionRunner& runner, const sim::ScriptLine& line) {
    const auto usage = MakeError(ErrorKind::Invalid, "usage: pinch FACTOR SECONDS (FACTOR above 0)");
    if (line.words.size() != 3) return usage;
    auto factor = Number(line.words[1]);
    double seconds = sim::SessionRunner::ParseDuration(line.words[2]).value_or(-1);
    if (!factor || *factor <= 0 || seconds < 0) return usage;
    // Kept on the screen: a spread wider than the screen stops at its edge.
    const float maxRadius = ScreenCentre().x;
    // FACTOR 2 moves each finger from radius 200 to 400. On a screen 1080 wide the limit is 540,
    // so FACTOR 3, which asks for 600, ends at 540. A factor below 1 brings the fingers together.
    const float end = std::min(kTwoFingerRadius * *factor, maxRadius);
    auto finger = [end](float side) {
        return [end, side](float p) {
            float r = kTwoFingerRadius + (end - kTwoFingerRadius) * p;
            return ScreenCentre() + glm::vec2(side * r, 0);
        };
    };
    return MoveFingers(runner.engine(), {finger(-1), finger(1)}, seconds);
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

// Runs the same drag as swipe with no sideways part and a fixed duration.
engine::Result<void> Scroll(sim::SessionRunner& runner, const sim::ScriptLine& line) {
    auto dy = line.words.size() == 3 ? Number(line.words[2]) : std::nullopt;
    if (!dy) return MakeError(ErrorKind::Invalid, "usage: scroll NAME DY");
    return Drag(runner.engine(), line.words[1], {0, *dy}, kScrollSeconds);
}

engine::Result<void> Shake(sim::SessionRunner& runner, const sim::ScriptLine& line) {
    if (line.words.size() != 1) return MakeError(ErrorKind::Invalid, "usage: shake");
    // The reading before the jolt is kept and put back, so repeated shakes do not add up. One
    // frame runs with the jolt and one with the restored value.
    const glm::vec3 rest = engine::Input::acceleration();
    engine::Input::SetAcceleration(rest + glm::vec3(kShakeG, 0, 0));
    runner.engine().StepFrames(1);
    engine::Input::SetAcceleration(rest);
    runner.engine().StepFrames(1);
    return {};
}

}  // namespace

// The handlers receive the line with the verb itself as word 0, which is why each expects one word
// more than its arguments.
void RegisterGestureVerbs(sim::SessionRunner& runner) {
    runner.AddVerb("swipe", Swipe);
    runner.AddVerb("scroll", Scroll);
    runner.AddVerb("shake", Shake);
    runner.AddVerb("touch", Touch);
    runner.AddVerb("drag", DragLine);
    runner.AddVerb("twist", Twist);
    runner.AddVerb("pinch", Pinch);
}

}  // namespace zelto::app
