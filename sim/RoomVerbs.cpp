/*
 * Turns the `camera` and `tracking` lines of a session script into calls on the simulated room.
 * Each handler checks its whole line first, then gives the room its target, then advances the
 * engine by the same number of seconds. A malformed line therefore returns an Invalid error with a
 * usage text and leaves room and engine untouched.
 */
#include "sim/RoomVerbs.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace sim {
namespace {

using engine::ErrorKind;
using engine::MakeError;

// The whole word must be a number: for "1.5m" parsing stops at the "m", so it is refused.
// from_chars also reads "inf" and "nan", which the finite check turns away.
std::optional<float> Number(const std::string& word) {
    float value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Reads the numbers words[2 .. size-2] and the duration at the end; nothing when the line is malformed.
std::optional<std::vector<float>> Arguments(const ScriptLine& line, size_t numbers, double& seconds) {
    // The three extra words are the verb, the sub-verb and the duration: `camera move 1 0 2 2s`
    // has 3 + 3 = 6.
    if (line.words.size() != numbers + 3) return std::nullopt;
    std::vector<float> out;
    for (size_t i = 2; i < 2 + numbers; ++i) {
        auto n = Number(line.words[i]);
        if (!n) return std::nullopt;
        out.push_back(*n);
    }
    auto duration = SessionRunner::ParseDuration(line.words.back());
    if (!duration) return std::nullopt;
    seconds = *duration;
    return out;
}

engine::Result<void> Camera(SessionRunner& runner, SimulatedRoom& room, const ScriptLine& line) {
    std::string what = line.words.size() > 1 ? line.words[1] : "";
    double seconds = 0;
    if (what == "move") {
        auto n = Arguments(line, 3, seconds);
        if (!n) return MakeError(ErrorKind::Invalid, "usage: camera move DX DY DZ SECONDS");
        room.MoveCamera({(*n)[0], (*n)[1], (*n)[2]}, seconds);
    } else if (what == "look") {
        auto n = Arguments(line, 2, seconds);
        if (!n) return MakeError(ErrorKind::Invalid, "usage: camera look YAW PITCH SECONDS");
        room.LookCamera((*n)[0], (*n)[1], seconds);
    } else if (what == "cover") {
        // With no numbers to read, success is an empty vector inside the optional, so the test is
        // on the optional and not on the vector's size.
        if (!Arguments(line, 0, seconds)) return MakeError(ErrorKind::Invalid, "usage: camera cover SECONDS");
        room.CoverCamera(seconds);
    } else {
        return MakeError(ErrorKind::Invalid, "usage: camera move|look|cover ...");
    }
    // Must come after the room has its target, or the time would pass before the movement begins.
    runner.engine().Advance(seconds);
    return {};
}

// `tracking lost [motion|features|dark] SECONDS`: a loss for that long, for the reason the service gives.
engine::Result<void> Tracking(SessionRunner& runner, SimulatedRoom& room, const ScriptLine& line) {
    using Reason = platform::ARTrackingFailureReason;
    static const std::pair<const char*, Reason> kReasons[] = {{"motion", Reason::ExcessiveMotion},
                                                              {"features", Reason::InsufficientFeatures},
                                                              {"dark", Reason::InsufficientLight}};
    double seconds = 0;
    Reason reason = Reason::None;
    ScriptLine plain = line;
    // Four words mean that a reason is given. `tracking lost dark 2s` has its third word looked up
    // and removed, which leaves `tracking lost 2s` for the common check below; with three words
    // the reason stays None.
    if (plain.words.size() == 4) {
        bool known = false;
        for (auto& [word, value] : kReasons)
            if (plain.words[2] == word) reason = value, known = true;
        if (!known) return MakeError(ErrorKind::Invalid, "usage: tracking lost [motion|features|dark] SECONDS");
        plain.words.erase(plain.words.begin() + 2);
    }
    // The size test comes first because words[1] is read next; Arguments then insists on exactly
    // three words.
    if (plain.words.size() < 2 || plain.words[1] != "lost" || !Arguments(plain, 0, seconds))
        return MakeError(ErrorKind::Invalid, "usage: tracking lost [motion|features|dark] SECONDS");
    room.LoseTracking(seconds, reason);
    runner.engine().Advance(seconds);
    return {};
}

}  // namespace

void RegisterRoomVerbs(SessionRunner& runner, SimulatedRoom& room) {
    runner.AddVerb("camera", [&room](SessionRunner& r, const ScriptLine& line) { return Camera(r, room, line); });
    runner.AddVerb("tracking", [&room](SessionRunner& r, const ScriptLine& line) { return Tracking(r, room, line); });
}

}  // namespace sim
