#pragma once

// Plays a session script against the running engine: plain text, one user action a line, "#" comments.
// Verbs and the conditions that `until` waits for are registered by the scene, so each subsystem adds
// its own. A line that fails (an `until` that waits in vain, an unknown verb) ends the run with a message
// that names the line.

#include "engine/Engine.h"
#include "engine/Result.h"
#include "sim/Trace.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct ScriptLine {
    int number = 0;
    std::string text;
    std::vector<std::string> words;  // quoted words keep their blanks, without the quotes
};

class SessionRunner {
public:
    using Verb = std::function<engine::Result<void>(SessionRunner&, const ScriptLine&)>;
    // Makes the predicate for `until NAME ARGS... TIMEOUT` from ARGS, or an error for bad arguments.
    using Condition = std::function<engine::Result<std::function<bool()>>(const std::vector<std::string>& args)>;
    // What `until` reports as the state of things when it gives up.
    using Describe = std::function<std::string()>;

    SessionRunner(engine::Engine& engine, Trace& trace);

    void AddVerb(std::string name, Verb verb);
    void AddCondition(std::string name, Condition condition, Describe describe = nullptr);
    // The verb registered under the name, empty when none is.
    Verb FindVerb(std::string_view name) const;

    // Reads, checks and plays a script file.
    engine::Result<void> RunFile(const std::filesystem::path& file);
    // The whole text of a script file; an error for a folder or an unreadable file.
    static engine::Result<std::string> ReadScript(const std::filesystem::path& file);
    // Looks over a whole script before it plays: unknown verbs and numbers that are not finite ("inf",
    // "nan") fail at once, naming the line.
    engine::Result<void> Check(std::string_view text) const;
    engine::Result<void> RunText(std::string_view text);
    bool quit() const { return quit_; }
    // Ends the run after the line being played, with this error; the first one given wins.
    void Fail(std::string message);

    engine::Engine& engine() { return engine_; }
    Trace& trace() { return trace_; }

    static std::optional<double> ParseDuration(std::string_view text);
    static std::vector<std::string> SplitWords(std::string_view line);
    // Where a "#" comment begins, outside quotes; npos when there is none.
    static size_t CommentStart(std::string_view line);

private:
    engine::Result<void> RunLine(const ScriptLine& line);
    engine::Result<void> Until(const ScriptLine& line);

    engine::Engine& engine_;
    Trace& trace_;
    std::map<std::string, Verb, std::less<>> verbs_;
    std::map<std::string, std::pair<Condition, Describe>, std::less<>> conditions_;
    bool quit_ = false;
    std::optional<std::string> failure_;
};

}  // namespace sim
