// Shared sessions with the built-in second phone, played as a user plays them: this phone as the host
// and as the guest. The second phone holds the clock only until this phone has heard it, so a run never
// waits on its own hold (which would fail it), and two runs give the same trace.

#include "tests/e2e/ZeltoProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace zelto::test {
namespace {

// After the first start and the floor scan: the multi-user mode opened, the other phone nearby, the
// search.
const std::string kOpen = std::string(kFirstStart) +
                          "until view LiveView 30s\n"
                          "camera look 0 50 1s\n"
                          "camera move 0 0 1.5 3s\n"
                          "until scan SCANNED 20s\n"
                          "wait 2s\n"
                          "tap \"Multi-user Button\"\n"
                          "until view MPExplanationView 5s\n"
                          "wait 1s\n"
                          "peer appear\n"
                          "tap \"Multi-user Next\"\n"
                          "until view MPSearchingView 5s\n"
                          "wait 1s\n";

// This phone finds the other and asks: it hosts, scans and hosts the anchor; the other joins, places and
// moves a product, and leaves.
const std::string kHostRoad = kOpen +
                              "until view MPDeviceFoundView 15s\n"
                              "wait 1s\n"
                              "tap \"Multi-user Found Next\"\n"
                              "wait 1s\n"
                              "peer step 1\n"
                              "until view MPSideBySideExplanationTwo 5s\n"
                              "wait 1s\n"
                              "peer step 2\n"
                              "tap \"Multi-user Side Two Next\"\n"
                              "until view MPScanningExplanationTwo 5s\n"
                              "wait 1s\n"
                              "tap \"Multi-user Decorate\"\n"
                              "until view MultizeltoScanningView 5s\n"
                              "camera look 0 50 1s\n"
                              "camera move 0 0 -1 2s\n"
                              "until view MPPleaseWaitView 30s\n"
                              "wait 1s\n"
                              "peer join\n"
                              "until view LiveView 10s\n"
                              "wait 1s\n"
                              "peer place 30412286 0.4 0.8\n"
                              "wait 2s\n"
                              "peer move 0.8 1.2\n"
                              "wait 2s\n"
                              "peer leave\n"
                              "until view MultizeltoDisconnectedActiveSessionView 15s\n"
                              "wait 1s\n"
                              "tap \"Multi-user Friend Left Back\"\n"
                              "until view LiveView 5s\n"
                              "quit\n";

// The other phone asks first and hosts; this phone waits, scans by itself, resolves the other's anchor,
// joins, sees the other's product, places a chair, which the other sees, and leaves.
const std::string kGuestRoad = kOpen +
                               "peer ask\n"
                               "until view MPDeviceFoundView 5s\n"
                               "wait 1s\n"
                               "tap \"Multi-user Found Next\"\n"
                               "peer step 1\n"
                               "until view MPSideBySideExplanationTwo 5s\n"
                               "wait 1s\n"
                               "tap \"Multi-user Side Two Next\"\n"
                               "peer step 2\n"
                               "until view MPPleaseWaitView 5s\n"
                               "wait 1s\n"
                               "peer host 0 1\n"
                               "until view MPScanningExplanationTwo 5s\n"
                               "wait 1s\n"
                               "tap \"Multi-user Decorate\"\n"
                               "until view MultizeltoScanningView 5s\n"
                               "camera look 0 50 1s\n"
                               "camera move 0 0 -1 2s\n"
                               "until view LiveView 30s\n"
                               "peer place 30412286 0.4 0.8\n"
                               "wait 2s\n"
                               "place 100221\n"
                               "until view FloatView 8s\n"
                               "wait 1s\n"
                               "back\n"
                               "until view LiveView 5s\n"
                               "wait 2s\n"
                               "tap \"Multi-user Button\"\n"
                               "until view MultizeltoAlreadyFurnishingView 5s\n"
                               "wait 1s\n"
                               "touch 540 150\n"
                               "until view RudavadOvuvivurPromptLeaveView 5s\n"
                               "wait 1s\n"
                               "tap \"Multi-user Leave\"\n"
                               "until view MPExplanationView 5s\n"
                               "wait 1s\n"
                               "quit\n";

TEST(SharedSessionTraceTest, AsTheHostTheOtherPhonesStepsAreHeardWithoutWaitingOnTheClockHold) {
    std::string out;
    ASSERT_EQ(RunScript(kHostRoad, out), 0) << out;
    EXPECT_EQ(LinesWith(out, "\"kind\":\"peer\"", "\"did\":\"tapped Next\"").size(), 2u) << out;
    EXPECT_FALSE(LinesWith(out, "\"view\":\"MultizeltoDisconnectedActiveSessionView\"").empty()) << out;
}

TEST(SharedSessionTraceTest, AsTheGuestThisPhoneScansResolvesJoinsAndLeavesAndTheHostSeesIt) {
    std::string first, second;
    ASSERT_EQ(RunScript(kGuestRoad, first), 0) << first;
    // The guest's path through the set-up: the wait, the guest's scan explanation, its own scan, the
    // connected view and the live view.
    for (const char* view : {"MPPleaseWaitView", "MPScanningExplanationTwo", "MultizeltoScanningView"})
        EXPECT_FALSE(LinesWith(first, "\"view\":\"" + std::string(view) + "\"").empty()) << view << "\n" << first;
    EXPECT_FALSE(LinesWith(first, "\"view\":\"LiveView\"", "\"previous\":\"RudavadOvuvivurView\"").empty()) << first;
    EXPECT_FALSE(LinesWith(first, "\"previous\":\"MPConnectedView\"").empty()) << first;
    EXPECT_TRUE(LinesWith(first, "flatpack_not_found").empty()) << "the guest's scan ended by itself";
    EXPECT_EQ(LinesWith(first, "\"kind\":\"peer\"", "saw this phone resolve the anchor and join").size(), 1u) << first;
    EXPECT_EQ(LinesWith(first, "\"kind\":\"peer\"", "saw 20297731 placed at").size(), 1u) << "the host saw the chair";
    EXPECT_EQ(LinesWith(first, "\"kind\":\"peer\"", "saw this phone leave").size(), 1u) << first;
    // The same run again gives the same trace.
    ASSERT_EQ(RunScript(kGuestRoad, second), 0) << second;
    EXPECT_EQ(LinesWith(first, "\"kind\":\"view\""), LinesWith(second, "\"kind\":\"view\""));
    EXPECT_EQ(LinesWith(first, "\"kind\":\"peer\""), LinesWith(second, "\"kind\":\"peer\""));
}

}  // namespace
}  // namespace zelto::test
