/*
 * Plays the quit dialog in a session: going back from the live view opens it, and answering no is
 * traced and lets the script run on to its own quit.
 */
#include "tests/e2e/ZeltoProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace zelto::test {
namespace {

TEST(DialogTraceTest, TheQuitDialogAndItsAnswerShowInTheTrace) {
    std::string out;
    ASSERT_EQ(RunScript(std::string(kFirstStart) +
                            "until view LiveView 30s\nwait 1s\nback\nwait 1.5s\nanswer no\nwait 1s\nquit\n",
                        out),
              0)
        << out;
    auto shown = LinesWith(out, "\"kind\":\"dialog\"", "\"buttons\":\"Yes|No\"");
    ASSERT_EQ(shown.size(), 1u) << out;
    EXPECT_NE(shown[0].find("\"title\":\"Close\""), std::string::npos) << shown[0];
    EXPECT_EQ(LinesWith(out, "\"kind\":\"dialog\"", "\"answer\":\"no\"").size(), 1u) << out;

    std::string none;
    // Without the back step nothing is open, so the answer fails the script and the exit code is
    // 1.
    EXPECT_EQ(RunScript(std::string(kFirstStart) + "until view LiveView 30s\nanswer yes\n", none), 1)
        << "no dialog is open";
}

}  // namespace
}  // namespace zelto::test
