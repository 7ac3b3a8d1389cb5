/*
 * Checks the script runner from the text up: splitting a line into words, reading durations,
 * matching a line against its verb's usage forms, and then whole scripts played on a stepped
 * scene. Check judges a script without playing a frame, whereas RunText plays it line by line and
 * moves simulated time on. Both report the first bad line by number and text, so the tests compare
 * whole messages as well as the clock.
 */
#include "sim/SessionScript.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zelto::test {
namespace {

// A bare number counts as seconds and m as minutes, so 2m is 120. Both inf and nan are refused
// with a unit as well, since a wait for them has no end that could be reached.
TEST(SessionScriptParsingTest, DurationsAndQuotedWords) {
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    for (auto [text, seconds] :
         {Case{"2s", 2.0}, Case{"500ms", 0.5}, Case{"1.5", 1.5}, Case{"2m", 120.0}, Case{"-1s", std::nullopt},
          Case{"soon", std::nullopt}, Case{"3x", std::nullopt}, Case{"inf", std::nullopt}, Case{"infs", std::nullopt},
          Case{"nan", std::nullopt}, Case{"nanms", std::nullopt}}) {
        EXPECT_EQ(sim::SessionRunner::ParseDuration(text), seconds) << text;
    }
    EXPECT_EQ(sim::SessionRunner::SplitWords(R"(type Search "white sofa" now)"),
              (std::vector<std::string>{"type", "Search", "white sofa", "now"}));
    // A # starts a comment only outside quotes: in the second line the one at 13 is text and the
    // one at 22 counts. In the third line the escaped quote does not close the text, so the #
    // after it is still text.
    for (auto [line, at] : {std::pair<std::string_view, size_t>{"wait 1s # later", 8},
                            {R"(type Search "#1 sofa" # yes)", 22},
                            {R"(type Search "a \" # b")", std::string_view::npos},
                            {"# all", 0}}) {
        EXPECT_EQ(sim::SessionRunner::CommentStart(line), at) << line;
    }
}

// Words in capitals stand for values, and brackets mark optional parts, which may nest. When the
// word after the verb picks out a form, the usage shown is that form alone; camera smile picks
// none and gets all of them, joined by a bar. 1441m is well formed, but its 86460 s are more than
// a run may last.
TEST(SessionScriptFormsTest, LinesFitTheirVerbsFormsOrSayWhatIsWrong) {
    const std::vector<std::string_view> camera = {"camera look YAW PITCH DURATION", "camera deny [forever]"};
    const std::vector<std::string_view> peer = {"peer appear [CONNECTIONID [NAME]]", "peer step N"};
    const std::vector<std::string_view> type = {"type NAME \"text\" [open]"};
    struct Case {
        const std::vector<std::string_view>& forms;
        const char* line;
        const char* problem;  // empty: the line fits
    } cases[] = {
        {camera, "camera look 0 50 1s", ""},
        {camera, "camera deny", ""},
        {camera, "camera deny forever", ""},
        {camera, "camera look 0 50", "usage: camera look YAW PITCH DURATION"},
        {camera, "camera look 0 up 1s", "PITCH is a number, not up"},
        {camera, "camera look 0 50 -1s", "the duration -1s is not a duration"},
        {camera, "camera look 0 50 25h", "is not a duration"},
        {camera, "camera look 0 50 1441m", "longer than a run can play"},
        {camera, "camera deny always", "usage: camera deny [forever]"},
        {camera, "camera smile", "usage: camera look YAW PITCH DURATION | camera deny [forever]"},
        {peer, "peer appear", ""},
        {peer, "peer appear conn-1", ""},
        {peer, "peer appear conn-1 Ada", ""},
        {peer, "peer appear conn-1 Ada more", "usage: peer appear [CONNECTIONID [NAME]]"},
        {peer, "peer step 2", ""},
        {peer, "peer step -2", "N is a whole number from 0, not -2"},
        {type, "type Field \"two words\"", ""},
        {type, "type Field \"two words\" open", ""},
        {type, "type Field \"two words\" shut", "usage: type NAME \"text\" [open]"},
    };
    for (const auto& c : cases) {
        auto problem = sim::MatchForms(c.forms, sim::SessionRunner::SplitWords(c.line));
        if (std::string_view(c.problem).empty()) {
            // The message is built only when the check fails, so the problem is dereferenced only
            // when there is one.
            EXPECT_FALSE(problem) << c.line << ": " << *problem;
        } else {
            ASSERT_TRUE(problem) << c.line;
            EXPECT_NE(problem->find(c.problem), std::string::npos) << c.line << ": " << *problem;
        }
    }
}

class SessionScriptTest : public ::testing::Test {
protected:
    void SetUp() override { s.Load(); }
    SteppedScene s;
    std::ostringstream out;
    sim::Trace trace{out, false};
    sim::SessionRunner runner{s.engine(), trace};
};

// Had the script gone on after quit, the clock would stand near 101.5 s. Quitting still counts as
// success.
TEST_F(SessionScriptTest, WaitAdvancesSimulatedTimeAndQuitEndsTheScript) {
    ASSERT_TRUE(runner.RunText("# a comment\nwait 1.5s\n\nquit\nwait 100s\n").ok());
    EXPECT_TRUE(runner.quit());
    EXPECT_NEAR(engine::Time::unscaledTime(), 1.5, 0.02);
}

TEST_F(SessionScriptTest, UntilThatWaitsInVainNamesTheLineAndTheState) {
    bool ready = false;
    // The first function turns the condition's words into a predicate, which is asked until it
    // holds or the time is up. The second describes the state that the error quotes in brackets.
    runner.AddCondition(
        "flag",
        [&](const std::vector<std::string>&) -> engine::Result<std::function<bool()>> {
            return std::function<bool()>([&] { return ready; });
        },
        [] { return "the flag is down"; });
    auto result = runner.RunText("wait 1s\nuntil flag 2s\n");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, "script line 2 \"until flag 2s\": waited 2s in vain (the flag is down)");
    EXPECT_NEAR(engine::Time::unscaledTime(), 3.0, 0.05);

    ready = true;
    EXPECT_TRUE(runner.RunText("until flag 1s").ok());
}

// No condition called flag is registered in this test, yet the first script passes: Check looks at
// verbs, quotes and durations and leaves condition names to the run.
TEST_F(SessionScriptTest, ACheckRefusesUnknownVerbsAndEndlessDurationsBeforeAnythingPlays) {
    EXPECT_TRUE(runner.Check("wait 1s\nuntil flag \"# text\" 1s\nquit # done\n").ok());
    EXPECT_EQ(runner.Check("wait 1s\nwait inf\n").error().message,
              "script line 2 \"wait inf\": the duration inf is not a finite number");
    EXPECT_EQ(runner.Check("until flag nan").error().message,
              "script line 1 \"until flag nan\": the duration nan is not a finite number");
    EXPECT_FALSE(runner.Check("wait 1s\ndance\n").ok());
    EXPECT_EQ(runner.Check("wait 1s\nuntil flag \"open 1s\n").error().message,
              "script line 2 \"until flag \"open 1s\": a quote is not closed");
    // Once forms are set, a line must fit its verb's usage too: "2 s" is two words where one
    // duration belongs.
    runner.SetForms({{"wait DURATION", ""}});
    EXPECT_EQ(runner.Check("wait 1s\nwait 2 s\n").error().message, "script line 2 \"wait 2 s\": usage: wait DURATION");
    EXPECT_EQ(engine::Time::frameCount(), 0) << "nothing ran";
}

TEST_F(SessionScriptTest, UnknownVerbsAndBadArgumentsFailClearly) {
    EXPECT_EQ(runner.RunText("dance").error().message, "script line 1 \"dance\": unknown verb dance");
    EXPECT_FALSE(runner.RunText("wait").ok());
    EXPECT_FALSE(runner.RunText("until nothing 1s").ok());
    EXPECT_FALSE(runner.RunText("until view X soon").ok());
}

}  // namespace
}  // namespace zelto::test
