// Session scripts: lines split into words and durations, verbs and conditions looked up and run with the
// runner's own `wait`, `until` and `quit`. Waits are simulated time, not reading: a line that would wait
// longer than a few simulated seconds is read but not waited out, so a run stays short.

#include "sim/SessionScript.h"
#include "sim/Trace.h"
#include "tests/fuzz/FuzzWorld.h"

#include <cstdlib>
#include <sstream>

namespace {

constexpr double kLongestWait = 2.0;

sim::SessionRunner::Verb Bounded(sim::SessionRunner& inner) {
    return [&inner](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        auto duration = sim::SessionRunner::ParseDuration(line.words.back());
        if (duration && !(*duration <= kLongestWait)) return {};
        return inner.RunText(line.text);
    };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = zelto::fuzz::FuzzWorld::Get();
    std::ostringstream out;
    sim::Trace trace(out, false);
    sim::SessionRunner inner(world.engine(), trace);  // the runner's own verbs
    int frames = 0;
    inner.AddCondition("frames",
                       [&frames](const std::vector<std::string>& args) -> engine::Result<std::function<bool()>> {
                           if (args.size() != 1)
                               return engine::MakeError(engine::ErrorKind::Invalid, "usage: until frames N TIMEOUT");
                           int goal = std::atoi(args[0].c_str());
                           return std::function<bool()>([&frames, goal] { return ++frames >= goal; });
                       });
    sim::SessionRunner runner(world.engine(), trace);
    runner.AddVerb("wait", Bounded(inner));
    runner.AddVerb("until", Bounded(inner));
    for (const char* verb : {"tap", "hold", "type", "place", "deeplink", "back", "shake", "swipe", "scroll"}) {
        runner.AddVerb(verb, [](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
            for (const auto& word : line.words) (void)sim::SessionRunner::ParseDuration(word);
            return {};
        });
    }
    (void)runner.RunText(zelto::fuzz::AsText(data, size));
    return 0;
}
