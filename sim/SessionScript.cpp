/*
 * Reads a script, checks it whole and then plays it line by line against the engine. Check and
 * RunText cut the text alike: a line is split off, its comment dropped, the rest split into words,
 * and the first word looked up in verbs_. The verb `until` goes on to conditions_, where a factory
 * turns the line's arguments into the predicate the engine waits for. A run ends early through a
 * failed line, through quit_ or through failure_, and RunText looks at both flags between lines,
 * so a verb is not cut short by them.
 */
#include "sim/SessionScript.h"

#include <cctype>
#include <cmath>
#include <charconv>
#include <fstream>
#include <sstream>

namespace sim {

using engine::ErrorKind;
using engine::MakeError;

// The built-in verbs go into the same map as the scene's, so a later AddVerb of the same name
// replaces them.
SessionRunner::SessionRunner(engine::Engine& engine, Trace& trace) : engine_(engine), trace_(trace) {
    AddVerb("wait", [](SessionRunner& r, const ScriptLine& line) -> engine::Result<void> {
        // A wrong word count and a bad duration both end as an empty optional and share one
        // message.
        auto seconds = line.words.size() == 2 ? ParseDuration(line.words[1]) : std::nullopt;
        if (!seconds) return MakeError(ErrorKind::Invalid, "usage: wait DURATION");
        r.engine().Advance(*seconds);
        return {};
    });
    AddVerb("until", [](SessionRunner& r, const ScriptLine& line) { return r.Until(line); });
    AddVerb("quit", [](SessionRunner& r, const ScriptLine&) -> engine::Result<void> {
        // Nothing resets quit_, so a later RunText on this runner plays no line and still returns
        // success.
        r.quit_ = true;
        return {};
    });
}

void SessionRunner::AddVerb(std::string name, Verb verb) {
    verbs_[std::move(name)] = std::move(verb);
}

// Gives a copy, so a caller can keep the old verb and register a new one under the same name that
// calls it.
SessionRunner::Verb SessionRunner::FindVerb(std::string_view name) const {
    auto it = verbs_.find(name);
    return it == verbs_.end() ? Verb() : it->second;
}

void SessionRunner::AddCondition(std::string name, Condition condition, Describe describe) {
    conditions_[std::move(name)] = {std::move(condition), std::move(describe)};
}

// A bare number counts as seconds: "5" and "5s" give 5, "250ms" gives 0.25 and "2m" gives 120.
std::optional<double> SessionRunner::ParseDuration(std::string_view text) {
    double scale = 1;
    // "ms" has to be tested first: "250ms" also ends in "s", and cutting just that would leave
    // "250m", which does not parse.
    if (text.ends_with("ms"))
        scale = 0.001, text.remove_suffix(2);
    else if (text.ends_with("s"))
        text.remove_suffix(1);
    else if (text.ends_with("m"))
        scale = 60, text.remove_suffix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end test refuses "5x"; it also
    // accepts "inf" and "nan", hence isfinite.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value * scale;
}

// A quote opens a quoted word only at the word's start, and "" gives an empty word.
std::vector<std::string> SessionRunner::SplitWords(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') {
                // Inside quotes a backslash makes the next character literal, so \" does not end
                // the word.
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                word += line[i++];
            }
            // Steps over the closing quote. Without one, i ends up past the size, which the loops'
            // < tests allow for.
            ++i;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

engine::Result<std::string> SessionRunner::ReadScript(const std::filesystem::path& file) {
    std::error_code ec;
    // Some platforms let a folder be opened as a stream, so it is refused by name first. With the
    // error code, a failed lookup gives false instead of throwing and falls through to the open.
    if (std::filesystem::is_directory(file, ec))
        return MakeError(ErrorKind::Invalid, "the script " + file.string() + " is a folder, not a file");
    std::ifstream in(file, std::ios::binary);
    if (!in) return MakeError(ErrorKind::Io, "cannot read the script " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    // An empty file sets the fail bit of `text`, not the bad bit of `in`, so it counts as an empty
    // script.
    if (in.bad()) return MakeError(ErrorKind::Io, "cannot read the script " + file.string());
    return text.str();
}

engine::Result<void> SessionRunner::RunFile(const std::filesystem::path& file) {
    auto text = ReadScript(file);
    if (!text) return text.error();
    // Checking before playing keeps a mistyped verb on the last line from leaving the session half
    // played.
    if (auto checked = Check(*text); !checked) return checked;
    return RunText(*text);
}

namespace {

// "inf", "nan" and the like, with or without a unit: numbers no wait can take.
bool NotFinite(std::string_view word) {
    // One unit at most is taken off, "ms" before "s" as in ParseDuration. A number too large for a
    // double, such as "1e999", reports a range error and is left to the verb.
    for (std::string_view unit : {"ms", "s", "m"}) {
        if (word.ends_with(unit)) {
            word.remove_suffix(unit.size());
            break;
        }
    }
    double value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size() && !std::isfinite(value);
}

}  // namespace

// Verbs must be registered before this runs. Condition names and argument counts are not looked
// at; they fail when the line plays.
engine::Result<void> SessionRunner::Check(std::string_view text) const {
    int number = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view raw = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // One past the size marks the end. In "wait 1\nquit" the second line starts at 7, finds no
        // newline and sets start to 12, beyond the size of 11.
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++number;
        auto words = SplitWords(raw.substr(0, CommentStart(raw)));
        if (words.empty()) continue;
        auto fail = [&](const std::string& why) {
            return MakeError(ErrorKind::Invalid,
                             "script line " + std::to_string(number) + " \"" + std::string(raw) + "\": " + why);
        };
        if (!verbs_.contains(words[0])) return fail("unknown verb " + words[0]);
        // What a verb's arguments mean is not known here, so each word after the verb is tested,
        // even one meant as a name.
        for (size_t i = 1; i < words.size(); ++i) {
            if (NotFinite(words[i])) return fail("the duration " + words[i] + " is not a finite number");
        }
    }
    return {};
}

// In `say "a # b" # c` the first # lies within quotes and the result is 12, the second one.
size_t SessionRunner::CommentStart(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (quoted && line[i] == '\\') {
            ++i;
        } else if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == '#' && !quoted) {
            return i;
        }
    }
    return std::string_view::npos;
}

engine::Result<void> SessionRunner::RunText(std::string_view text) {
    int number = 0;
    size_t start = 0;
    while (start <= text.size() && !quit_) {
        size_t end = text.find('\n', start);
        std::string_view raw = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++number;
        std::string_view content = raw.substr(0, CommentStart(raw));
        ScriptLine line{number, std::string(raw), SplitWords(content)};
        if (line.words.empty()) continue;
        auto result = RunLine(line);
        // A line can succeed and still have called Fail. When both went wrong, the kind comes from
        // the result and the message from failure_, which stays set for later runs.
        if (!result || failure_)
            return MakeError(result ? ErrorKind::Aborted : result.error().kind,
                             "script line " + std::to_string(number) + " \"" + line.text +
                                 "\": " + (failure_ ? *failure_ : result.error().message));
    }
    return {};
}

void SessionRunner::Fail(std::string message) {
    if (!failure_) failure_ = std::move(message);
}

engine::Result<void> SessionRunner::RunLine(const ScriptLine& line) {
    auto it = verbs_.find(line.words[0]);
    if (it == verbs_.end()) return MakeError(ErrorKind::Invalid, "unknown verb " + line.words[0]);
    return it->second(*this, line);
}

engine::Result<void> SessionRunner::Until(const ScriptLine& line) {
    if (line.words.size() < 3) return MakeError(ErrorKind::Invalid, "usage: until WHAT ARGS... TIMEOUT");
    auto limit = ParseDuration(line.words.back());
    if (!limit) return MakeError(ErrorKind::Invalid, "the last word of until must be a duration");
    auto it = conditions_.find(line.words[1]);
    if (it == conditions_.end()) return MakeError(ErrorKind::Invalid, "nothing to wait for called " + line.words[1]);
    // `until door open 5s` looks up "door" and passes {"open"}. With the three words required
    // above, the range is empty but valid.
    std::vector<std::string> args(line.words.begin() + 2, line.words.end() - 1);
    auto predicate = it->second.first(args);
    if (!predicate) return predicate.error();
    if (engine_.RunUntil(*predicate, *limit)) return {};
    std::string message = "waited " + line.words.back() + " in vain";
    // The state is described after the wait, so it shows how things stood on giving up.
    if (it->second.second) message += " (" + it->second.second() + ")";
    return MakeError(ErrorKind::Aborted, message);
}

}  // namespace sim
