/*
 * Follows two products through one scripted run, one chosen before the scan and one after it, and
 * checks the trace lines for their order and timing. The times compared are those the program
 * wrote into its lines, not times measured by the test, so the speed of reading the output doesn't
 * matter.
 */
#include "tests/e2e/ZeltoProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

// Reads the number after the `"t":` key, whose four characters are skipped; `std::stod` stops at
// the first character that can't belong to the number, so `"t":12.5,` gives 12.5. A line without
// the key gives -1.
double TimeOf(const std::string& line) {
    auto at = line.find("\"t\":");
    return at == std::string::npos ? -1 : std::stod(line.substr(at + 4));
}

// A product chosen before the floor is found floats 2.9 s after the scan is accepted, then the back key
// sets it down; a second one placed from the store floats and is set down too.
TEST(PlacementTraceTest, AProductChosenBeforeTheScanFloatsAfterItAndIsSetDown) {
    std::string out;
    ASSERT_EQ(RunScript(std::string(kFirstStart) + "until view LiveView 30s\n"
                                                   "place 100211\n"
                                                   "until view HideAllView 5s\n"
                                                   "camera look 0 50 1s\n"
                                                   "camera move 0 0 1.5 3s\n"
                                                   "until scan SCANNED 20s\n"
                                                   "until view FloatView 5s\n"
                                                   "wait 2s\n"
                                                   "back\n"
                                                   "until view LiveView 5s\n"
                                                   "wait 1s\n"
                                                   "place 100221\n"
                                                   "wait 3s\n"
                                                   "back\n"
                                                   "until view LiveView 5s\n"
                                                   "wait 1s\n"
                                                   "quit\n",
                        out),
              0)
        << out;
    auto tips = LinesWith(out, "\"kind\":\"popup\"", "\"key\":\"popup_message_2\"");
    // One tip in the whole run, though two products are placed.
    ASSERT_EQ(tips.size(), 1u) << out;
    auto scanned = LinesWith(out, "\"kind\":\"scan\"", "\"state\":\"SCANNED\"");
    ASSERT_EQ(scanned.size(), 1u) << out;
    // The previous view singles out the first product's float view, the one that waited for the
    // scan.
    auto floatView = LinesWith(out, "\"view\":\"FloatView\"", "\"previous\":\"HideAllView\"");
    ASSERT_EQ(floatView.size(), 1u) << out;
    // With the scan accepted at 10.00 s, the float view must come between 12.85 and 12.95 s.
    EXPECT_NEAR(TimeOf(floatView[0]) - TimeOf(scanned[0]), 2.9, 0.05);

    for (const char* product : {"100211", "100221"}) {
        SCOPED_TRACE(product);
        std::string id = std::string("\"product\":\"") + product + "\"";
        auto floating = LinesWith(out, "\"event\":\"product floating\"", id);
        auto grounded = LinesWith(out, "\"event\":\"product grounded\"", id);
        ASSERT_EQ(floating.size(), 1u) << out;
        ASSERT_EQ(grounded.size(), 1u) << out;
        EXPECT_LT(TimeOf(floating[0]), TimeOf(grounded[0]));
        // `at(0)` throws if the product was never added, which fails the test instead of reading
        // past an empty vector. Adding and floating must each precede grounding; their order
        // between themselves is left open.
        EXPECT_LT(TimeOf(LinesWith(out, "\"event\":\"product added\"", id).at(0)), TimeOf(grounded[0]));
    }
}

}  // namespace
}  // namespace zelto::test
