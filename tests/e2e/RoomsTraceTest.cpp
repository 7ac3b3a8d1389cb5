/*
 * Saves a room through a scripted session and checks the result in the trace and in the data
 * folder. Both tests play kPlaceAndSave, which goes from the first start to a saved room; one then
 * re-opens that room, the other makes the save fail. RoomLines reduces the output to the room
 * events in the order they happened, and Read fetches the stored files once the run is over. The
 * data folder is passed in by the test so that it outlives the run.
 */
#include "tests/e2e/ZeltoProcess.h"
#include "engine/Texture2D.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// Keeps the order of the output, which the tests rely on when they index the result. Room lines
// whose event starts with "product " are dropped, so that events about single products do not
// shift the positions.
std::vector<std::string> RoomLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find("\"kind\":\"room\"") != std::string::npos &&
            line.find("\"event\":\"product ") == std::string::npos)
            lines.push_back(line);
    return lines;
}

// Through the first start, a chair placed and set down, and the room saved under a typed name.
const std::string kPlaceAndSave = std::string(kFirstStart) +
                                  "until view LiveView 30s\n"
                                  "camera look 0 50 1s\n"
                                  "camera move 0 0 1.5 3s\n"
                                  "until scan SCANNED 20s\n"
                                  "wait 2s\n"
                                  "place 100101\n"
                                  "wait 5s\n"
                                  "back\n"
                                  "until view LiveView 5s\n"
                                  "wait 1s\n"
                                  "tap \"Menu Button\"\n"
                                  "until view MenuView 5s\n"
                                  "wait 1s\n"
                                  "tap \"Menu Save Room\"\n"
                                  "until view SaveRoomView 5s\n"
                                  "wait 1s\n"
                                  "tap \"Capture Button\"\n"
                                  "until view SaveRoom2 5s\n"
                                  "wait 1s\n"
                                  "tap \"Accept Photo Button\"\n"
                                  "until view SaveRoomName 5s\n"
                                  "type \"Room Name Field\" \"Living room\"\n"
                                  "wait 1s\n"
                                  "tap \"Save Name Button\"\n"
                                  "until view LiveView 5s\n"
                                  "wait 2s\n";

// Binary mode keeps the bytes as they are, which the picture and the exact comparison both need. A
// file that cannot be opened gives an empty string, so its absence shows up as a failed check and
// not as an exception.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Place a product, save the room under a typed name, find it in the gallery and re-open it, confirming
// the group where it lands; the rooms file and its pictures stay in the data folder.
TEST(RoomsTraceTest, ARoomIsSavedListedAndReopenedFromTheScript) {
    TempDataDir data("data"), scripts("scripts");
    // The tap on ChatController clears the save confirmation before the menu is used again. The
    // chair is still placed when the saved room is loaded, hence the second confirmation with Load
    // Anyway, and Check Button accepts the position at the end.
    auto script = scripts.Write("rooms.session", kPlaceAndSave +
                                                     "tap ChatController\n"
                                                     "wait 1s\n"
                                                     "tap \"Menu Button\"\n"
                                                     "until view MenuView 5s\n"
                                                     "wait 1s\n"
                                                     "tap \"Menu My Rooms\"\n"
                                                     "until view RoomsView 5s\n"
                                                     "wait 1s\n"
                                                     "tap RoomTile\n"
                                                     "until view RoomViewState 5s\n"
                                                     "wait 1s\n"
                                                     "tap \"Load Room Button\"\n"
                                                     "wait 1s\n"
                                                     "tap \"Load Anyway Button\"\n"
                                                     "until view RoomRelocalizeManualCont 10s\n"
                                                     "wait 4s\n"
                                                     "tap \"Check Button\"\n"
                                                     "until view LiveView 5s\n"
                                                     "quit\n");
    std::string out;
    ASSERT_EQ(RunZelto({"run", "--data", data.path().string(), "--script", script.string()}, out), 0) << out;

    auto lines = RoomLines(out);
    // Five events are expected: saved, listed, cleared, reopening and reopened. ASSERT stops here
    // on any other count, because the lines below read indices 0 to 4 without a further check.
    ASSERT_EQ(lines.size(), 5u) << out;
    EXPECT_NE(lines[0].find("\"event\":\"saved\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"name\":\"Living room\""), std::string::npos) << lines[0];
    // The same count of one product returns when the view is cleared and again when the room is
    // re-opened, so the chair is followed through the whole round.
    EXPECT_NE(lines[0].find("\"products\":1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"event\":\"listed\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("\"rooms\":1"), std::string::npos) << lines[1];
    // Re-opening over a placed product clears the view first.
    EXPECT_NE(lines[2].find("\"event\":\"cleared\""), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("\"products\":1"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("\"event\":\"reopening\""), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("\"event\":\"reopened\""), std::string::npos) << lines[4];
    EXPECT_NE(lines[4].find("\"products\":1"), std::string::npos) << lines[4];

    // The save confirmation is a chat popup by its key, with no timing: it stays until tapped away.
    EXPECT_NE(out.find("\"kind\":\"popup\",\"key\":\"save_confirm\",\"text\":\"Your room is saved.\","
                       "\"type\":\"NONE\",\"timing\":\"none\""),
              std::string::npos)
        << out;

    auto rooms = data.path() / "rooms";
    // The file is read after the run has returned, so this is what was left on disk and not the
    // state in memory.
    std::string file = Read(rooms / "rooms.xml");
    EXPECT_NE(file.find("<Name>Living room</Name>"), std::string::npos) << file;
    EXPECT_NE(file.find("<_productID>100101</_productID>"), std::string::npos) << file;
    std::string photo = Read(rooms / "photo_0.jpg");
    engine::Texture2D picture;
    // Decoding the picture proves more than its presence would: an empty or cut-off file should
    // not pass. The span only points into photo, which therefore has to stay alive during the
    // call. The width means something only after a successful load, hence ASSERT.
    ASSERT_TRUE(picture.LoadImage(std::span(reinterpret_cast<const uint8_t*>(photo.data()), photo.size())));
    EXPECT_EQ(picture.width(), 1080);
}

// The rooms file cannot be replaced: the save is reported as failed, to the user and in the trace, and the
// earlier rooms file stays as it was.
TEST(RoomsTraceTest, ASaveThatCannotBeWrittenSaysSo) {
    TempDataDir data("data"), scripts("scripts");
    auto rooms = data.path() / "rooms";
    // A folder takes the name rooms.xml.tmp, and the one inside keeps it from being empty. It can
    // neither be opened for writing as a file nor be removed by a plain remove. Unlike missing
    // write permission, this also holds for a privileged user. It has to be in place before the
    // run starts.
    std::filesystem::create_directories(rooms / "rooms.xml.tmp" / "in-use");
    const std::string earlier =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<RoomsContainer>\n  <Rooms />\n</RoomsContainer>";
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // program starts.
    std::ofstream(rooms / "rooms.xml", std::ios::binary) << earlier;
    auto script = scripts.Write("save.session", kPlaceAndSave + "quit\n");
    std::string out;
    // Code 0 is expected although the save fails: the session goes on, and the script still gets
    // back to the live view and quits normally.
    ASSERT_EQ(RunZelto({"run", "--data", data.path().string(), "--script", script.string()}, out), 0) << out;
    auto lines = RoomLines(out);
    // The single line must be the failure, which also rules out a "saved" event beside it.
    ASSERT_EQ(lines.size(), 1u) << out;
    EXPECT_NE(lines[0].find("\"event\":\"save failed\""), std::string::npos) << lines[0];
    // Checked both ways, so that the user is told of the failure once and never sees the success
    // message as well.
    EXPECT_TRUE(LinesWith(out, "\"kind\":\"popup\"", "Your room is saved.").empty()) << out;
    EXPECT_EQ(LinesWith(out, "\"kind\":\"popup\"", "Your room could not be saved.").size(), 1u) << out;
    // Compared as a whole, so even a rewrite with the same meaning but other spacing would be
    // noticed.
    EXPECT_EQ(Read(rooms / "rooms.xml"), earlier);
}

}  // namespace
}  // namespace zelto::test
