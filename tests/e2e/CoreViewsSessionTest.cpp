/*
 * Plays scripted sessions and reads their traces to check a deep link sent from the splash and the
 * menu drawer's way out and back, then checks the session hooks directly on a small scene. The
 * whole-session tests capture the output, split it into lines and compare line positions, a higher
 * index meaning a later event. The hook fixture loads a scene with a deep linking manager, puts a
 * recording browser in place and registers the hooks on a runner whose trace goes to a string
 * stream.
 */
#include "tests/e2e/ZeltoProcess.h"
#include "app/SessionHooks.h"
#include "core/DeepLinkingManager.h"
#include "platform/SystemBrowser.h"
#include "sim/SessionScript.h"
#include "sim/Trace.h"
#include "tests/support/SteppedScene.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// The trace's lines, and the position of the first one holding all of `parts` (-1 for none).
struct TraceLines {
    // A last line without a newline is kept, and empty text gives no lines.
    explicit TraceLines(const std::string& text) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    // The parts may stand in any order but must share one line, so an event and its fields are
    // matched together.
    int First(std::initializer_list<const char*> parts) const {
        for (size_t i = 0; i < lines.size(); ++i) {
            bool all = true;
            for (const char* p : parts) all = all && lines[i].find(p) != std::string::npos;
            if (all) return static_cast<int>(i);
        }
        return -1;
    }
    int Count(std::initializer_list<const char*> parts) const {
        int n = 0;
        for (const auto& line : lines) {
            bool all = true;
            for (const char* p : parts) all = all && line.find(p) != std::string::npos;
            // The bool adds 0 or 1, so a line counts once however often it holds a part.
            n += all;
        }
        return n;
    }
    std::vector<std::string> lines;
};

TEST(CoreViewsSessionTest, ADeepLinkFromTheSplashPlacesItsProductOnceTheAppIsReady) {
    std::string out;
    // The link goes ahead of the first-start steps, so it arrives long before there is a live view
    // or a scanned floor to place a product on.
    ASSERT_EQ(RunScript(std::string("deeplink \"openproduct: 100.101 \"\n") + kFirstStart +
                            "until view LiveView 30s\n"
                            "camera look 0 50 1s\n"
                            "camera move 0 0 1.5 3s\n"
                            "until scan SCANNED 20s\n"
                            "wait 5s\n"
                            "quit\n",
                        out),
              0)
        << out;
    TraceLines trace(out);
    // The link's 100.101 is traced as product 100101, without the dot and the surrounding blanks.
    int added = trace.First({"\"kind\":\"room\"", "product added", "\"product\":\"100101\""});
    ASSERT_GE(added, 0) << out;
    // A count of one shows that the waiting link is not carried out again as further parts of the
    // start finish.
    EXPECT_EQ(trace.Count({"\"kind\":\"room\"", "product added"}), 1) << out;
    EXPECT_GT(added, trace.First({"\"kind\":\"view\"", "\"view\":\"LiveView\""}));
    EXPECT_GT(added, trace.First({"\"name\":\"OnFinishedSecondPart\""}));
}

TEST(CoreViewsSessionTest, TheMenuDrawerOpensFromTheLiveViewAndClosesBackToIt) {
    std::string out;
    ASSERT_EQ(
        RunScript(std::string(kFirstStart) + "until view LiveView 30s\n"
                                             // the first start's floor scan lets the screen take touches again
                                             "camera look 0 50 1s\ncamera move 0 0 1.5 3s\nuntil scan SCANNED 20s\n"
                                             "wait 1s\n"
                                             "tap \"Menu Button\"\n"
                                             "until view MenuView 5s\n"
                                             "wait 1s\n"
                                             "tap \"Menu Close Button\"\n"
                                             "until view LiveView 5s\n"
                                             "quit\n",
                  out),
        0)
        << out;
    TraceLines trace(out);
    // The live view also has a line from the first start, so the previous view is matched too, to
    // tell the return from that first showing.
    int opened = trace.First({"\"view\":\"MenuView\"", "\"previous\":\"LiveView\""});
    int closed = trace.First({"\"view\":\"LiveView\"", "\"previous\":\"MenuView\""});
    ASSERT_GE(opened, 0) << out;
    EXPECT_GT(closed, opened) << out;
}

// The scene's hooks over a small scene of its own.
class SessionHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SystemBrowser::Install(browser);
        manager = s.Create("DeepLinkingManager").AddComponent<DeepLinkingManager>();
        s.Load();
        hooks = std::make_unique<app::SessionHooks>(s.engine(), trace);
        hooks->Register(runner);
    }
    // The installed browser is shared by the whole process, so the recorder is taken out again
    // before the next test.
    void TearDown() override { platform::SystemBrowser::Install(nullptr); }

    SteppedScene s;
    std::shared_ptr<platform::RecordingSystemBrowser> browser = std::make_shared<platform::RecordingSystemBrowser>();
    DeepLinkingManager* manager = nullptr;
    // Declared before the trace that writes into it: members are built in this order and destroyed
    // in reverse, so the stream outlives its writers.
    std::ostringstream out;
    sim::Trace trace{out, false};
    std::unique_ptr<app::SessionHooks> hooks;
    sim::SessionRunner runner{s.engine(), trace};
};

TEST_F(SessionHooksTest, EveryOpenedAddressIsAUrlLineAndDeepLinksComeFromTheScript) {
    // Opened directly and not by a script line, which shows that the trace line comes from the
    // browser call itself, with the escapes in the address left as they are.
    platform::SystemBrowser::Instance().OpenURL("https://shop.example/p/1/?icid=a1%3Aus");
    EXPECT_NE(out.str().find(R"("kind":"url","url":"https://shop.example/p/1/?icid=a1%3Aus")"), std::string::npos)
        << out.str();

    // The quotes make the link one argument. The blanks around it are trimmed, while the one after
    // the colon stays.
    ASSERT_TRUE(runner.RunText("deeplink \"  openproduct: 1.2 \"\n").ok());
    EXPECT_EQ(manager->commandReceived, "openproduct: 1.2");
    EXPECT_FALSE(runner.RunText("deeplink\n").ok());
}

}  // namespace
}  // namespace zelto::test
