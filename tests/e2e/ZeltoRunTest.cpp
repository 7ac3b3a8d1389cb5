/*
 * Plays whole sessions through the program and judges them by the exit code and the trace lines it
 * prints. A script first gets past the opening chat, usually with kFirstStart, and then does what
 * the test is about; LinesWith picks out the lines to count or take apart. Each test has its own
 * fresh folders, and one test runs twice over the same ones to get a second start.
 */
#include "tests/e2e/ZeltoProcess.h"
#include "engine/Audio.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

TEST(ZeltoRunTest, AScriptedTapOnTheAddButtonPlaysItsSoundAndOpensTheCatalogue) {
    TempDataDir resources("resources"), data("data"), scripts("scripts");
    // A silent clip of 0.05 seconds is enough, since the test reads the sound's trace line and not
    // the audio.
    resources.Write("Sounds/generic_tap.wav", engine::AudioClip::SilentWave(0.05));
    auto script =
        scripts.Write("tap.session", std::string(kFirstStart) +
                                         "until view LiveView 30s\n"
                                         // the first start's floor scan lets the screen take touches again
                                         "camera look 0 50 1s\ncamera move 0 0 1.5 3s\nuntil scan SCANNED 20s\n"
                                         "wait 1s\n"  // the buttons move in first
                                         "tap \"Add Button\"\n"
                                         "until view BrowseView 5s\n"
                                         "quit\n");
    std::string out;
    int code = RunZelto({"run", "--resources", resources.path().string(), "--data", data.path().string(), "--script",
                         script.string(), "--local-backend"},
                        out);
    ASSERT_EQ(code, 0) << out;
    // Exactly one line each, so a sound played twice or a view opened twice by the single tap
    // fails as well.
    EXPECT_EQ(LinesWith(out, "\"kind\":\"sound\"", "\"name\":\"GenericTap\"").size(), 1u) << out;
    EXPECT_EQ(LinesWith(out, "\"kind\":\"view\"", "\"view\":\"BrowseView\"").size(), 1u) << out;
}

TEST(ZeltoRunTest, TappingAnItemThatIsNotThereEndsTheRunWithItsLine) {
    TempDataDir resources("resources"), data("data"), scripts("scripts");
    // No `quit` follows, so the failing tap itself has to end the run.
    auto script = scripts.Write("tap.session", std::string(kFirstStart) + "until view LiveView 30s\ntap Nowhere\n");
    std::string out;
    EXPECT_EQ(RunZelto({"run", "--resources", resources.path().string(), "--data", data.path().string(), "--script",
                        script.string(), "--local-backend"},
                       out),
              1);
}

TEST(ZeltoRunTest, AFirstStartTalksTheUserThroughAndTheNextStartGreetsThemBack) {
    TempDataDir resources("resources"), data("data"), scripts("scripts");
    // Both starts use the same folders, so the second finds what the first stored there.
    auto run = [&](const std::string& text, std::string& out) {
        auto script = scripts.Write("start.session", text);
        return RunZelto({"run", "--resources", resources.path().string(), "--data", data.path().string(), "--script",
                         script.string(), "--local-backend"},
                        out);
    };
    std::string first, second;
    ASSERT_EQ(run(std::string(kFirstStart) + "until view LiveView 30s\nquit\n", first), 0) << first;
    std::vector<std::string> numbers;
    // `"number":` is 9 characters long, and the two characters after it are taken as the message's
    // number: `"number":35` gives "35".
    for (auto& line : LinesWith(first, "\"kind\":\"chat\"", "\"event\":\"message\""))
        numbers.push_back(line.substr(line.find("\"number\":") + 9, 2));
    EXPECT_EQ(numbers, (std::vector<std::string>{"35", "36", "37", "38", "39", "44", "51"})) << first;
    // The trace escapes quotes inside a value, so the text searched for carries the backslashes
    // too.
    EXPECT_EQ(LinesWith(first, "\"kind\":\"page\"", "EnableBottomButton(\\\"Accept\\\");").size(), 1u) << first;
    EXPECT_EQ(LinesWith(first, "\"view\":\"CoachMarksView\"").size(), 1u) << first;

    // This script answers no chat and taps no coach marks, so it reaches the live view only if the
    // start skips both.
    ASSERT_EQ(run("until view LiveView 30s\nquit\n", second), 0) << second;
    EXPECT_TRUE(LinesWith(second, "\"kind\":\"chat\"", "\"event\":\"message\"").empty()) << second;
    auto greetings = LinesWith(second, "\"kind\":\"popup\"", "\"key\":\"hello_message_");
    ASSERT_EQ(greetings.size(), 1u) << second;
    EXPECT_NE(greetings[0].find("\"timing\":\"TIMED\""), std::string::npos) << greetings[0];
    EXPECT_TRUE(LinesWith(second, "\"view\":\"CoachMarksView\"").empty()) << second;
}

TEST(ZeltoRunTest, ARefusedCameraOffersTheSettingsAndAClosedPolicyPageAsksAgainInTheChat) {
    std::string out;
    // Spelled out instead of using kFirstStart because it leaves that path twice: the camera is
    // denied before it is allowed, and the policy page is closed with "back" instead of accepted.
    ASSERT_EQ(RunScript("wait 6s\ntap \"Reply 0\"\nwait 4s\ntap \"Reply 1\"\nwait 1s\ncamera deny\nwait 5s\n"
                        "tap \"Reply 5\"\nwait 1s\ncamera allow\nwait 3s\ntap \"Reply 13\"\nwait 2s\n"
                        "page \"back\"\nwait 3s\ntap \"Reply 12\"\nwait 3s\ntap \"Reply 21\"\nwait 4s\n"
                        "tap \"Reply 22\"\nuntil view CoachMarksView 60s\ntap \"Continue Coach Marks Button\"\n"
                        "until view LiveView 30s\nquit\n",
                        out),
              0)
        << out;
    std::vector<std::string> numbers;
    for (auto& line : LinesWith(out, "\"kind\":\"chat\"", "\"event\":\"message\""))
        numbers.push_back(line.substr(line.find("\"number\":") + 9, 2));
    // Against the plain first start, 40 to 43 come in between 39 and 44, 29 comes before 51, and
    // 52 and 53 follow it.
    EXPECT_EQ(numbers, (std::vector<std::string>{"35", "36", "37", "38", "39", "40", "41", "42", "43", "44", "29", "51",
                                                 "52", "53"}))
        << out;
    EXPECT_EQ(LinesWith(out, "\"content_event\":\"camera_not_allowed\"").size(), 1u) << out;
    // The script never taps a reply 16, yet closing the page has to leave exactly one in the
    // trace, with no text.
    auto closed = LinesWith(out, "\"event\":\"reply\"", "\"number\":16");
    ASSERT_EQ(closed.size(), 1u) << out;
    EXPECT_NE(closed[0].find("\"text\":\"\""), std::string::npos) << "no bubble of the user's";
}

}  // namespace
}  // namespace zelto::test
