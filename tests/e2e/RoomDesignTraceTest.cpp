/*
 * Plays scripted room-furnishing sessions and checks the trace lines they print, from the tapped
 * corners to the request and the placed products. The scripts are joined from pieces: Outlining
 * leads to the mapping view, Corners taps a rectangle, and FurnishedRoom goes on to the furnished
 * view. The phone's position and direction carry over from piece to piece, so their order matters
 * and a new outline needs the camera tilted back down first. LinesWith picks trace lines out of
 * the output, and Field and Seconds read single values from them.
 */
#include "tests/e2e/ZeltoProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// After the first start: the entry opens the dining room's panel, whose furnish control starts outlining.
std::string Outlining() {
    // The moves of 1.5 and -1.5 along z cancel out, so the phone is back where it began when
    // outlining starts. The last look leaves the pitch at 45, the angle at which Corners taps.
    return std::string(kFirstStart) +
           "until view LiveView 30s\n"
           "camera look 0 50 1s\n"
           "camera move 0 0 1.5 3s\n"
           "until scan SCANNED 20s\n"
           "camera move 0 0 -1.5 1s\n"
           "camera look 0 45 1s\n"
           "wait 1s\n"
           "tap \"DesignAssistant\"\n"
           "wait 1s\n"
           "tap \"Furnish Button\"\n"
           "until view RoomMappingView 5s\n"
           "wait 3s\n";
}

// Four taps under the cross-hair, the phone carried between them; the pin needs a moment to arrive.
std::string Corners(float dx, float dz) {
    // The direction never changes, so the corners repeat the phone's own path. With 3 and 4 they
    // lie at (0, 0), (3, 0), (3, 4) and (0, 4) from the first one, and the phone ends 4 m along z
    // from its start. dx must not be negative, because the way back is written by putting a minus
    // sign before its text.
    std::string x = std::to_string(dx), z = std::to_string(dz);
    return "touch 540 480\ncamera move " + x + " 0 0 2s\nwait 3s\ntouch 540 480\ncamera move 0 0 " + z +
           " 2s\nwait 3s\ntouch 540 480\ncamera move -" + x + " 0 0 2s\nwait 3s\ntouch 540 480\nwait 1s\n";
}

// Reads a quoted value only: a bare number such as "walls":3 gives an empty string, as does a
// missing name. The value ends at the next quote, with no handling of escapes.
std::string Field(const std::string& line, const std::string& name) {
    auto at = line.find("\"" + name + "\":\"");
    if (at == std::string::npos) return {};
    // Skips the name, its two quotes, the colon and the opening quote. For h that is 1 + 4 = 5
    // characters, which lands on the 2 of "h":"2.60".
    at += name.size() + 4;
    return line.substr(at, line.find('"', at) - at);
}

double Seconds(const std::string& line) {
    auto at = line.find("\"t\":");
    // The key "t": is 4 characters long, and atof stops at the first character that is not part of
    // a number. A line without a time gives -1.
    return at == std::string::npos ? -1 : std::atof(line.c_str() + at + 4);
}

// The whole road of one furnished room: the outline, the height, a window on the third wall, the request
// the service gets, and the layout placed item by item before the furnished view.
TEST(RoomDesignTraceTest, AnOutlinedRoomWithAWindowIsFurnishedItemByItem) {
    std::string out;
    ASSERT_EQ(RunScript(Outlining() + Corners(3, 4) +
                            "tap \"RoomDesign Next\"\n"
                            "wait 1s\n"
                            "camera move 1.5 0 -3.5 2s\n"
                            "camera look 0 0 1s\n"
                            "wait 1s\n"
                            "drag 540 960 540 980 0.5s\n"
                            "wait 1s\n"
                            "tap \"RoomDesign Next\"\n"
                            "wait 3s\n"
                            "touch 540 960\n"
                            "camera look 10 -10 1s\n"
                            "wait 1s\n"
                            "touch 540 960\n"
                            "wait 1s\n"
                            "tap \"RoomDesign Next\"\n"
                            "until view RuderovERMainView 20s\n"
                            "quit\n",
                        out),
              0)
        << out;
    // Four corners have three walls between them before the outline is closed, so this is the line
    // of the fourth tap. The comma in the pattern keeps a count such as 30 from matching. The area
    // is 3 x 4 = 12.
    auto fourth = LinesWith(out, "\"event\":\"outline\"", "\"walls\":3,");
    ASSERT_EQ(fourth.size(), 1u) << out;
    EXPECT_NE(fourth[0].find("\"area\":\"12.00\""), std::string::npos) << fourth[0];
    // The corners as the pin had them: (x0, z0), then 3 m along x and 4 m along z.
    auto corners = Field(fourth[0], "corners");
    EXPECT_EQ(LinesWith(out, "\"event\":\"outline\"", "\"step\":3").size(), 1u);
    EXPECT_EQ(LinesWith(out, "\"step\":3", "\"height\":\"2.60\"").size(), 1u) << "the drag set 2.6 m\n" << out;

    auto request = LinesWith(out, "\"event\":\"furnish request\"");
    ASSERT_EQ(request.size(), 1u) << out;
    // Corners are separated by spaces, so the text up to the first space is the first corner. The
    // comparison is by text, which means both trace lines must write the numbers with the same
    // digits.
    EXPECT_EQ(Field(request[0], "outline"), corners + " " + corners.substr(0, corners.find(' ')))
        << "the outline ends with its first corner: " << request[0];
    EXPECT_NE(request[0].find("\"h\":\"2.60\""), std::string::npos) << request[0];
    // The window stands on the third wall: past the first two walls' 7 m.
    auto pos = request[0].find("window pos 7.");
    // The first two walls measure 3 + 4 = 7 m, and the pattern ends at the point, so a position
    // from 7 up to just under 8 fits.
    EXPECT_NE(pos, std::string::npos) << request[0];
    // Kinds with a count of 0 are still listed, and the quotes at both ends make this the entire
    // list.
    EXPECT_NE(request[0].find("\"furniture\":\"dining_table 1, dining_chair 4, sideboard 0, shelf 0\""),
              std::string::npos)
        << request[0];

    EXPECT_EQ(LinesWith(out, "\"key\":\"roomsets_window_scale\"").size(), 1u) << "the first tap fixes the window";
    EXPECT_EQ(LinesWith(out, "\"key\":\"roomsets_window_complete\"").size(), 1u) << "the second finishes it";

    auto furnished = LinesWith(out, "\"event\":\"furnished\"");
    // One table and four chairs, as counted in the request; the kinds with 0 add no line.
    ASSERT_EQ(furnished.size(), 5u) << out;
    // The service's z is applied negated: every product stands inside the outline.
    float x0 = 0, z0 = 0;
    // Reading stops after the first pair, so only the first corner is taken from the list.
    ASSERT_EQ(std::sscanf(corners.c_str(), "%f,%f", &x0, &z0), 2) << corners;
    for (const auto& line : furnished) {
        float x = 0, y = 0, z = 0;
        // The string from Field is a temporary, but it lives until the whole expression ends,
        // which is long enough for sscanf to read it.
        ASSERT_EQ(std::sscanf(Field(line, "position").c_str(), "%f, %f, %f", &x, &y, &z), 3) << line;
        // The room reaches 3 m along x and 4 m along z from its first corner. The limits are
        // strict, so a product positioned exactly on a wall line would fail.
        EXPECT_TRUE(x > x0 && x < x0 + 3 && z > z0 && z < z0 + 4) << line;
    }
    // Starts at the second item, as each is compared with the one before it: half a second apart,
    // give or take 0.02.
    for (size_t i = 1; i < furnished.size(); ++i)
        EXPECT_NEAR(Seconds(furnished[i]) - Seconds(furnished[i - 1]), 0.5, 0.02) << furnished[i];
    EXPECT_NE(furnished[0].find("\"item\":\"dining_table\""), std::string::npos) << furnished[0];
    auto main = LinesWith(out, "\"view\":\"RuderovERMainView\"");
    ASSERT_EQ(main.size(), 1u);
    // The bound lies half a second, one placing step, before the last item: with that item at 12.0
    // the view must come later than 11.5.
    EXPECT_GT(Seconds(main[0]), Seconds(furnished.back()) - 0.5) << "the furnished view follows the last item";
}

TEST(RoomDesignTraceTest, AnOutlineSmallerThanTwoSquareMetresIsRefusedAndBegunAgain) {
    std::string out;
    // 1 x 1.9 gives 1.9 square metres, just under the limit of two, so it is the size that is
    // refused and not the shape.
    ASSERT_EQ(RunScript(Outlining() + Corners(1, 1.9f) + "tap \"RoomDesign Next\"\nwait 1s\nquit\n", out), 0) << out;
    EXPECT_EQ(LinesWith(out, "\"key\":\"roomsets_warning_9\"").size(), 1u) << out;
    // Matches an outline line at step 1 whose corner list is empty, the closing quote following
    // the opening one directly.
    auto again = LinesWith(out, "\"event\":\"outline\"", "\"step\":1,\"corners\":\"\"");
    EXPECT_FALSE(again.empty()) << "outlining begins again\n" << out;
    EXPECT_TRUE(LinesWith(out, "\"event\":\"furnish request\"").empty());
}

TEST(RoomDesignTraceTest, OutliningBeforeTheFloorIsFoundScansFirstThenBegins) {
    std::string out;
    // No camera command comes before the furnish tap, so the floor has not been found at that
    // point. The look and move afterwards are what let the scan finish.
    ASSERT_EQ(RunScript(std::string(kFirstStart) + "until view LiveView 30s\n"
                                                   "tap \"DesignAssistant\"\n"
                                                   "wait 1s\n"
                                                   "tap \"Furnish Button\"\n"
                                                   "wait 2s\n"
                                                   "camera look 0 50 1s\n"
                                                   "camera move 0 0 1.5 3s\n"
                                                   "until view RoomMappingView 30s\n"
                                                   "quit\n",
                        out),
              0)
        << out;
    auto scanPopup = LinesWith(out, "\"key\":\"popup_message_6\"", "\"type\":\"SCAN\"");
    ASSERT_EQ(scanPopup.size(), 1u) << out;
    // The live view gives way to the hidden one while the scan is on, so the mapping view is not
    // reached directly.
    auto hidden = LinesWith(out, "\"view\":\"HideAllView\"", "\"previous\":\"LiveView\"");
    ASSERT_FALSE(hidden.empty());
    auto scanned = LinesWith(out, "\"state\":\"SCANNED\"");
    auto mapping = LinesWith(out, "\"view\":\"RoomMappingView\"");
    // Exactly one line of each kind is required before the times are compared, so index 0 is
    // certain to exist and to be the only candidate.
    ASSERT_EQ(scanned.size(), 1u);
    ASSERT_EQ(mapping.size(), 1u);
    EXPECT_GT(Seconds(mapping[0]), Seconds(scanned[0])) << "outlining begins once the floor is found";
}

// A room too large to furnish: the service refuses it and the retry view opens. Retry outlines anew and
// takes corners, its Cancel control is there and goes back to the live view, and a new outline begun
// from there takes corners too.
TEST(RoomDesignTraceTest, AfterAFailedRequestRetryAndANewOutlineTakeCorners) {
    std::string out;
    // 17 x 16 makes 272 square metres. After the corners the phone goes back by half of each side,
    // 8.5 and 8. The closing look restores the pitch of 45 that the corner taps after Retry need.
    const std::string refused = Corners(17, 16) +
                                "tap \"RoomDesign Next\"\n"
                                "wait 1s\n"
                                "camera move 8.5 0 -8 2s\n"
                                "camera look 0 0 1s\n"
                                "wait 1s\n"
                                "tap \"RoomDesign Next\"\n"
                                "wait 3s\n"
                                "touch 540 960\n"
                                "camera look 10 -10 1s\n"
                                "wait 1s\n"
                                "touch 540 960\n"
                                "wait 1s\n"
                                "tap \"RoomDesign Next\"\n"
                                "until view RuderovERRetryView 20s\n"
                                "camera look 0 45 1s\n"
                                "wait 1s\n";
    ASSERT_EQ(RunScript(Outlining() + refused +
                            "tap \"RoomDesign Retry\"\n"
                            "until view RoomMappingView 5s\n"
                            "wait 3s\n"
                            "touch 540 480\n"
                            "wait 1s\n"
                            "tap \"RoomDesign Cancel\"\n"
                            "until view LiveView 5s\n"
                            "wait 1s\n"
                            "tap \"DesignAssistant\"\n"
                            "wait 1s\n"
                            "tap \"Furnish Button\"\n"
                            "until view RoomMappingView 5s\n"
                            "wait 3s\n"
                            "touch 540 480\n"
                            "wait 1s\n"
                            "quit\n",
                        out),
              0)
        << out;
    // Checked with ASSERT because the next line depends on it: had the view not been found, substr
    // would get npos as its start and throw.
    ASSERT_EQ(LinesWith(out, "\"view\":\"RuderovERRetryView\"").size(), 1u) << out;
    auto retried = out.substr(out.find("\"view\":\"RuderovERRetryView\""));
    // The pattern ends at the opening quote, so it matches empty and filled corner lists alike.
    // The loop then leaves out the empty ones, which only mark the start of an outline.
    auto firstCorner = LinesWith(retried, "\"event\":\"outline\"", "\"step\":1,\"corners\":\"");
    size_t corners = 0;
    for (const auto& line : firstCorner)
        if (line.find("\"corners\":\"\"") == std::string::npos) ++corners;
    EXPECT_EQ(corners, 2u) << "a corner after Retry and one in the new outline\n" << retried;
}

// The outline of Corners(3, 4), a window on its third wall, and the request, up to the furnished view.
std::string FurnishedRoom() {
    // No drag here, so the height stays as the program offers it. Measured from where it began,
    // the phone ends at 1.5 along x and 0.5 along z, looking at 10 -10. A caller has to look back
    // to 0 45 before outlining another room.
    return Corners(3, 4) +
           "tap \"RoomDesign Next\"\n"
           "wait 1s\n"
           "camera move 1.5 0 -3.5 2s\n"
           "camera look 0 0 1s\n"
           "wait 1s\n"
           "tap \"RoomDesign Next\"\n"
           "wait 3s\n"
           "touch 540 960\n"
           "camera look 10 -10 1s\n"
           "wait 1s\n"
           "touch 540 960\n"
           "wait 1s\n"
           "tap \"RoomDesign Next\"\n"
           "until view RuderovERMainView 20s\n";
}

// A smart suggestion leaves the room type as it was: the next room is a dining room with its own rows
// and extras. A room type chosen on the panel is the one whose rows and template are sent.
TEST(RoomDesignTraceTest, TheChosenRoomTypeIsFurnishedAndASuggestionLeavesItAlone) {
    std::string out;
    // One session makes three requests in a fixed order: the smart suggestion, a room furnished
    // with the type left untouched, and a room after entry 1 is chosen in the type selector. The
    // order gives the indices below their meaning.
    ASSERT_EQ(RunScript(std::string(kFirstStart) +
                            "until view LiveView 30s\n"
                            "camera look 0 50 1s\n"
                            "camera move 0 0 1.5 3s\n"
                            "until scan SCANNED 20s\n"
                            "camera move 0 0 -1.5 1s\n"
                            "camera look 0 45 1s\n"
                            "wait 1s\n"
                            "place 100213\n"
                            "wait 6s\n"
                            "tap \"Smart Suggestion Button\"\n"
                            "until view SSView 5s\n"
                            "wait 1s\n"
                            "tap \"20512541\"\n"
                            "until view LiveView 20s\n"
                            "wait 2s\n"
                            "tap \"DesignAssistant\"\n"
                            "wait 1s\n"
                            "tap \"Furnish Button\"\n"
                            "until view RoomMappingView 5s\n"
                            "wait 3s\n" +
                            FurnishedRoom() +
                            "tap \"RoomDesign Cancel\"\n"
                            "until view LiveView 5s\n"
                            "camera look 0 45 1s\n"
                            "wait 1s\n"
                            "tap \"DesignAssistant\"\n"
                            "wait 1s\n"
                            "choose \"Room Type Selector\" 1\n"
                            "wait 1s\n"
                            "tap \"Furnish Button\"\n"
                            "until view RoomMappingView 5s\n"
                            "wait 3s\n" +
                            FurnishedRoom() + "quit\n",
                        out),
              0)
        << out;
    auto requests = LinesWith(out, "\"event\":\"furnish request\"");
    ASSERT_EQ(requests.size(), 3u) << out;
    EXPECT_NE(requests[0].find("\"template\":\"dining\",\"exclude\":\"dining_chair sideboard shelf dining_table\""),
              std::string::npos)
        << "the suggestion's own set: " << requests[0];
    // Still dining after the suggestion, but with pendant_lamp in the list, which the suggestion's
    // own request lacks. The two lists also differ in order, so they cannot be compared with one
    // shared string.
    EXPECT_NE(requests[1].find("\"template\":\"dining\",\"exclude\":\"dining_table dining_chair sideboard shelf "
                               "pendant_lamp\""),
              std::string::npos)
        << requests[1];
    EXPECT_NE(requests[2].find("\"template\":\"living\",\"exclude\":\"sofa coffee_table armchair sideboard shelf "
                               "free_standing_lamp tv\""),
              std::string::npos)
        << requests[2];
    // The closing quote ends the list at free_standing_lamp, so tv appears among the excluded
    // kinds but has no count of its own.
    EXPECT_NE(requests[2].find("\"furniture\":\"sofa 1, coffee_table 1, armchair 1, sideboard 0, shelf 0, "
                               "free_standing_lamp 1\""),
              std::string::npos)
        << requests[2];
}

}  // namespace
}  // namespace zelto::test
