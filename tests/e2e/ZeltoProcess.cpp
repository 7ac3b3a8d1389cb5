/*
 * Calls the program's entry point inside the test's process and returns its exit code with what it
 * wrote to std::cout. The script runner prepares folders and a command line for that call, and the
 * line filter picks trace lines out of the captured text.
 */
#include "tests/e2e/ZeltoProcess.h"

#include "app/Program.h"
#include "tests/support/TempDataDir.h"

#include <iostream>
#include <sstream>

namespace zelto::test {

int RunZelto(std::vector<std::string> args, std::string& out) {
    args.insert(args.begin(), "zelto");
    // The pointers lead into the strings of `args`, so `args` must stay unchanged until the
    // program has returned.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream captured;
    auto* previous = std::cout.rdbuf(captured.rdbuf());
    int code = app::RunProgram(static_cast<int>(argv.size()), argv.data());
    std::cout.rdbuf(previous);
    out = captured.str();
    return code;
}

int RunScript(const std::string& script, std::string& out) {
    TempDataDir resources("resources"), data("data"), scripts("scripts");
    auto file = scripts.Write("test.session", script);
    return RunZelto({"run", "--resources", resources.path().string(), "--data", data.path().string(), "--script",
                     file.string(), "--local-backend"},
                    out);
}

// The default `b` is found at position 0 of each line, so then `a` alone decides.
std::vector<std::string> LinesWith(const std::string& text, const std::string& a, const std::string& b) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) lines.push_back(line);
    return lines;
}

}  // namespace zelto::test
