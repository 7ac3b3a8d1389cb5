/*
 * Plays sessions as scripts through RunScript and judges each by its exit code and by the trace
 * lines that LinesWith picks from the output. One test runs the same floor sweep twice and
 * compares the two traces; the other checks that a wait which times out fails the run.
 */
#include "tests/e2e/ZeltoProcess.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

const std::string kSweep = std::string(kFirstStart) +
                           "until view LiveView 30s\n"
                           "camera look 0 50 1s\n"
                           "camera move 0 0 1.5 3s\n"
                           "until scan SCANNED 20s\n";

TEST(ScanTraceTest, TheSimulatedFloorScanGivesTheSameTraceTwice) {
    std::string first, second;
    ASSERT_EQ(RunScript(kSweep + "pause\nwait 1s\nresume\nwait 2s\nquit\n", first), 0) << first;
    ASSERT_EQ(RunScript(kSweep + "pause\nwait 1s\nresume\nwait 2s\nquit\n", second), 0) << second;
    auto scans = LinesWith(first, "\"kind\":\"scan\"");
    ASSERT_FALSE(LinesWith(first, "\"state\":\"SCANNED\"").empty()) << first;
    ASSERT_FALSE(LinesWith(first, "\"floor\":-1.2").empty()) << first;
    // Only the scan and view lines are compared, so the runs may differ elsewhere in their output.
    // The checks above come first because two empty lists would also be equal.
    EXPECT_EQ(LinesWith(first, "\"kind\":\"scan\""), LinesWith(second, "\"kind\":\"scan\""));
    EXPECT_EQ(LinesWith(first, "\"kind\":\"view\""), LinesWith(second, "\"kind\":\"view\""));
    // The resume after the scan drops the scan state and restarts AR.
    EXPECT_FALSE(LinesWith(first, "\"view\":\"FsmResetAR\"").empty()) << first;
}

TEST(ScanTraceTest, AScriptWaitingForAScanStateThatNeverComesFails) {
    std::string out;
    EXPECT_EQ(RunScript("until view LiveView 30s\nuntil scan SCANNED 2s\nquit\n", out), 1);
}

}  // namespace
}  // namespace zelto::test
