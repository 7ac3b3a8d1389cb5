#include "app/Program.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

int RunScript(const std::string& script, std::string& out) {
    TempDataDir resources("resources"), data("data"), scripts("scripts");
    auto file = scripts.Write("scan.session", script);
    std::vector<std::string> args{
        "zelto",    "run",         "--resources",    resources.path().string(), "--data", data.path().string(),
        "--script", file.string(), "--local-backend"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream captured;
    auto* previous = std::cout.rdbuf(captured.rdbuf());
    int code = app::RunProgram(static_cast<int>(argv.size()), argv.data());
    std::cout.rdbuf(previous);
    out = captured.str();
    return code;
}

std::vector<std::string> Lines(const std::string& text, const std::string& with) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(with) != std::string::npos) lines.push_back(line);
    return lines;
}

const char* kSweep =
    "until view LiveView 30s\n"
    "camera look 0 50 1s\n"
    "camera move 0 0 1.5 3s\n"
    "until scan SCANNED 20s\n";

TEST(ScanTraceTest, TheSimulatedFloorScanGivesTheSameTraceTwice) {
    std::string first, second;
    ASSERT_EQ(RunScript(std::string(kSweep) + "pause\nwait 1s\nresume\nwait 2s\nquit\n", first), 0) << first;
    ASSERT_EQ(RunScript(std::string(kSweep) + "pause\nwait 1s\nresume\nwait 2s\nquit\n", second), 0) << second;
    auto scans = Lines(first, "\"kind\":\"scan\"");
    ASSERT_FALSE(Lines(first, "\"state\":\"SCANNED\"").empty()) << first;
    ASSERT_FALSE(Lines(first, "\"floor\":-1.2").empty()) << first;
    EXPECT_EQ(Lines(first, "\"kind\":\"scan\""), Lines(second, "\"kind\":\"scan\""));
    EXPECT_EQ(Lines(first, "\"kind\":\"view\""), Lines(second, "\"kind\":\"view\""));
    // The resume after the scan drops the scan state and restarts AR.
    EXPECT_FALSE(Lines(first, "\"view\":\"FsmResetAR\"").empty()) << first;
}

TEST(ScanTraceTest, AScriptWaitingForAScanStateThatNeverComesFails) {
    std::string out;
    EXPECT_EQ(RunScript("until view LiveView 30s\nuntil scan SCANNED 2s\nquit\n", out), 1);
}

}  // namespace
}  // namespace zelto::test
