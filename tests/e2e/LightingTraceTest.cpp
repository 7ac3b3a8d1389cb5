/*
 * Plays one scripted session in a separate run of the program, then judges it by the trace lines
 * collected in `out`. The session places 100324, goes back to the live view and taps the world
 * button, and only then places 100421. The checks after the run are independent of each other: the
 * light's tint, the door animation from first to last line, and the order of the lamp's switching.
 */
#include "tests/e2e/ZeltoProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

// The chest's door opens from its button, the table lamp switches itself, the warm room tints the map.
TEST(LightingTraceTest, AChestsDoorOpensFromItsButtonAndALampSwitchesItself) {
    std::string out;
    ASSERT_EQ(RunScript(std::string(kFirstStart) + "until view LiveView 30s\n"
                                                   "camera look 0 30 1s\n"
                                                   "camera move 0 0 1.5 3s\n"
                                                   "until scan SCANNED 20s\n"
                                                   "place 100324\n"
                                                   "until view FloatView 10s\n"
                                                   "wait 2s\n"
                                                   "back\n"
                                                   "until view LiveView 5s\n"
                                                   "camera move 0 0 -1.2 2s\n"
                                                   "wait 1s\n"
                                                   "tap \"WorldButton(Clone)\"\n"
                                                   "wait 2s\n"
                                                   "place 100421\n"
                                                   "wait 5s\n"
                                                   "quit\n",
                        out),
              0)
        << out;
    // Picks the light by its temperature and checks the tint of its first line only; the emptiness
    // check must come first, as `rendered[0]` on an empty vector is undefined.
    auto rendered = LinesWith(out, "\"kind\":\"light\"", "\"temperature\":3800");
    ASSERT_FALSE(rendered.empty()) << out;
    EXPECT_NE(rendered[0].find("\"tint\":\"1.24 1.01 0.75\""), std::string::npos) << rendered[0];

    auto part = LinesWith(out, "\"kind\":\"part\"", "\"part\":\"DoorAnimation\"");
    // The exact count covers the whole run. The last line has to carry both the rest event and
    // trigger B, so the run must not end with the door still moving.
    ASSERT_EQ(part.size(), 6u) << out;
    EXPECT_NE(part.front().find("\"trigger\":\"A\""), std::string::npos) << part.front();
    EXPECT_NE(part.back().find("\"event\":\"at rest\""), std::string::npos) << part.back();
    EXPECT_NE(part.back().find("\"trigger\":\"B\""), std::string::npos) << part.back();

    auto lamp = LinesWith(out, "\"kind\":\"lamp\"");
    // A minimum, not an exact count: the lamp may go on switching during the 5 s before `quit`,
    // and only its first three lines have a fixed order.
    ASSERT_GE(lamp.size(), 3u) << out;
    EXPECT_NE(lamp[0].find("switching on"), std::string::npos);
    EXPECT_NE(lamp[1].find("\"event\":\"on\""), std::string::npos);
    EXPECT_NE(lamp[2].find("switching off"), std::string::npos);
}

}  // namespace
}  // namespace zelto::test
