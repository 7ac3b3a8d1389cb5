#include "engine/Texture2D.h"
#include "tests/e2e/ZeltoProcess.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double Field(const std::string& line, const std::string& name) {
    auto at = line.find("\"" + name + "\":");
    return at == std::string::npos ? NAN : std::stod(line.substr(at + name.size() + 3));
}

engine::Texture2D Picture(const fs::path& folder, const std::string& suffix) {
    engine::Texture2D picture;
    for (auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().ends_with(suffix)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_TRUE(picture.LoadImage(bytes).ok()) << entry.path();
        }
    EXPECT_GT(picture.width(), 0) << suffix;
    return picture;
}

// The shared room of sim/scripts/shared-room.session: a phone ahead of the other in the explanations
// shows that it waits; each phone's product reaches the other in the anchor's frame; the other phone's
// sofa is drawn here, taken hold of by touch and follows its moves.
TEST(SharedRoomTraceTest, EachPhonesProductIsSharedInTheAnchorsFrameDrawnPickableAndFollowed) {
    TempDataDir files("shared"), pictures("pictures");
    auto script = files.Write("shared.session", std::string(kFirstStart) + ReadText(fs::path(ZELTO_SOURCE_DIR) / "sim" /
                                                                                    "scripts" / "shared-room.session"));
    fs::create_directories(files.path() / "resources");
    fs::create_directories(files.path() / "data");
    fs::path shots = pictures.path() / "shots";
    std::string out;
    ASSERT_EQ(RunZelto({"run", "--resources", (files.path() / "resources").string(), "--data",
                        (files.path() / "data").string(), "--script", script.string(), "--local-backend", "--snapshots",
                        shots.string()},
                       out),
              0)
        << out;

    // Next before the other phone: the grey waiting button stands in the Next button's place.
    auto waiting = Picture(shots, "-shared-waiting.png");
    int grey = 0;
    for (int y = 0; y < waiting.height(); y += 4)
        for (int x = 0; x < waiting.width(); x += 4)
            grey += waiting.GetPixel(x, y) == engine::Color32{191, 191, 191, 255};
    EXPECT_GT(grey, 2000) << "the waiting button";

    // This phone's chair, published on the floor of the anchor's frame (the floor lies 1.25 m below
    // the camera's start in the room).
    auto seen = LinesWith(out, "\"kind\":\"peer\"", "\"sees\":\"20297731\"");
    ASSERT_EQ(seen.size(), 1u) << out;
    EXPECT_NEAR(Field(seen[0], "y"), 0.0, 0.1) << seen[0];

    // The other phone's sofa is placed and drawn here.
    ASSERT_EQ(LinesWith(out, "\"event\":\"product added\"", "\"product\":\"100101\"").size(), 1u) << out;
    auto before = Picture(shots, "-shared-before.png"), placed = Picture(shots, "-shared-placed.png");
    ASSERT_EQ(before.width(), placed.width());
    int changed = 0;
    for (int y = 0; y < before.height(); y += 8)
        for (int x = 0; x < before.width(); x += 8) changed += before.GetPixel(x, y) == placed.GetPixel(x, y) ? 0 : 1;
    EXPECT_GT(changed, 2000) << "the sofa covers a good part of the screen";

    // Taken hold of by touch twice, the second time where the other phone moved it: 0.4 m to the side
    // and 0.4 m further, followed for 0.2 s.
    auto held = LinesWith(out, "\"kind\":\"manipulation\"", "\"product\":\"100101\"");
    ASSERT_EQ(held.size(), 2u) << out;
    double dx = Field(held[1], "x") - Field(held[0], "x"), dz = Field(held[1], "z") - Field(held[0], "z");
    EXPECT_NEAR(dx, 0.4, 0.05) << held[0] << "\n" << held[1];
    EXPECT_NEAR(dz, 0.4, 0.05) << held[0] << "\n" << held[1];
    EXPECT_NEAR(Field(held[1], "y"), -1.25, 0.05) << "on the floor: " << held[1];
}

}  // namespace
}  // namespace zelto::test
