#include "tests/e2e/ZeltoProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

// Through the whole scene: a touch on the chair on the screen reaches the AR view's touch surface, the
// picking finds the chair by its colour id, it floats, one finger drags it nearer, two fingers turn it,
// and the quick lift of the two fingers that landed on it sets it down.
TEST(ManipulationTraceTest, ATouchTakesHoldOfTheChairThatIsThenDraggedTurnedAndSetDown) {
    std::string out;
    ASSERT_EQ(RunScript(std::string(kFirstStart) + "until view LiveView 30s\n"
                                                   "camera look 0 50 1s\n"
                                                   "camera move 0 0 1.5 3s\n"
                                                   "until scan SCANNED 20s\n"
                                                   "wait 1s\n"
                                                   "place 100221\n"
                                                   "wait 3s\n"
                                                   "back\n"
                                                   "until view LiveView 5s\n"
                                                   "camera move 0 0 -1.5 1s\n"
                                                   "camera look 0 30 1s\n"
                                                   "wait 1s\n"
                                                   "touch 540 1560\n"
                                                   "until view FloatView 5s\n"
                                                   "wait 1s\n"
                                                   "drag 540 1560 540 1212 2s\n"
                                                   "wait 1s\n"
                                                   "twist 14.33 0.25s\n"
                                                   "until view LiveView 5s\n"
                                                   "quit\n",
                        out),
              0)
        << out;
    auto floatViews = LinesWith(out, "\"view\":\"FloatView\"", "\"previous\":\"LiveView\"");
    ASSERT_EQ(floatViews.size(), 2u) << "placed, then taken hold of\n" << out;
    EXPECT_EQ(LinesWith(out, "\"content_event\":\"product_manipulated\"", "\"product_ids\"").size(), 2u) << out;
    EXPECT_EQ(LinesWith(out, "\"content_event\":\"product_placed\"", "\"product_ids\"").size(), 2u) << out;

    auto released = LinesWith(out, "\"kind\":\"manipulation\"", "\"product\":\"100221\"");
    ASSERT_GE(released.size(), 3u) << out;
    EXPECT_NE(released.front().find("\"z\":2.129"), std::string::npos) << released.front();
    EXPECT_NE(released.back().find("\"z\":1.115"), std::string::npos) << "a metre nearer: " << released.back();
    EXPECT_NE(released.back().find("\"yaw\":315.0"), std::string::npos) << "45 degrees: " << released.back();
}

}  // namespace
}  // namespace zelto::test
