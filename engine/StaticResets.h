#pragma once

// The one reset point for static fields that outlive a scene: application and screen values, the UI's
// item registry, the back-end choice, the catalogue's session values. Each owner registers once, in its
// own source file, how its fields return to their start values; every new engine runs all of them before
// its first scene, so no run and no test sees what an earlier one left behind. Main thread.
//
//     [[maybe_unused]] const bool kStaticsReset = engine::StaticResets::Add([] { Owner::field = {}; });

namespace engine {

class StaticResets {
public:
    using Reset = void (*)();

    // Always true, so a namespace-scope constant can register at start-up.
    static bool Add(Reset reset);
    static void RunAll();
};

}  // namespace engine
