#include "engine/Texture2D.h"
#include "tests/e2e/ZeltoProcess.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

engine::Texture2D Load(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::Texture2D picture;
    EXPECT_TRUE(picture.LoadImage(bytes).ok()) << file;
    return picture;
}

// Pixels that differ between two pictures of the same size.
int Differing(const engine::Texture2D& a, const engine::Texture2D& b) {
    int n = 0;
    for (int y = 0; y < a.height(); y += 4)
        for (int x = 0; x < a.width(); x += 4) n += a.GetPixel(x, y) == b.GetPixel(x, y) ? 0 : 1;
    return n;
}

// A session that places a product, with pictures of the screen: one per view change and one per
// `snapshot` line, each the camera picture under the view's buttons, the product once it is placed.
TEST(SnapshotsTest, OnePicturePerViewChangeAndPerSnapshotLineShowingCameraProductAndButtons) {
    TempDataDir resources("resources"), data("data"), scripts("scripts"), pictures("pictures");
    fs::path folder = pictures.path() / "shots";
    auto script = scripts.Write("place.session", std::string(kFirstStart) +
                                                     "until view LiveView 30s\n"
                                                     "camera look 0 50 1s\n"
                                                     "camera move 0 0 1.5 3s\n"
                                                     "until scan SCANNED 20s\n"
                                                     "wait 2s\n"
                                                     "snapshot \"before place\"\n"
                                                     "place 100221\n"
                                                     "wait 5s\n"
                                                     "back\n"
                                                     "until view LiveView 5s\n"
                                                     "wait 1s\n"
                                                     "snapshot placed\n"
                                                     "quit\n");
    std::string out;
    int code = RunZelto({"run", "--resources", resources.path().string(), "--data", data.path().string(), "--script",
                         script.string(), "--local-backend", "--snapshots", folder.string()},
                        out);
    ASSERT_EQ(code, 0) << out;

    std::vector<fs::path> files;
    for (auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    std::ranges::sort(files);
    size_t views = LinesWith(out, "\"kind\":\"view\"").size();
    ASSERT_EQ(files.size(), views + 2) << out;
    EXPECT_EQ(LinesWith(out, "\"kind\":\"snapshot\"").size(), files.size());
    auto named = [&](const std::string& suffix) {
        auto it =
            std::ranges::find_if(files, [&](const fs::path& f) { return f.filename().string().ends_with(suffix); });
        EXPECT_NE(it, files.end()) << suffix;
        return it == files.end() ? fs::path() : *it;
    };
    EXPECT_FALSE(named("-LiveView.png").empty());

    engine::Texture2D before = Load(named("-before_place.png")), placed = Load(named("-placed.png"));
    ASSERT_EQ(before.width(), 1080);
    ASSERT_EQ(before.height(), 1920);
    // The camera picture: the simulated room's wall at the top middle, never the black of no picture.
    EXPECT_NE(before.GetPixel(540, 400), (engine::Color32{0, 0, 0, 255}));
    // The live view's buttons: the "+" button at the bottom middle, its caption in the middle of it.
    EXPECT_EQ(before.GetPixel(500, 1920 - 150), (engine::Color32{255, 255, 255, 255}));
    EXPECT_EQ(placed.GetPixel(500, 1920 - 150), (engine::Color32{255, 255, 255, 255}));
    EXPECT_NE(placed.GetPixel(540, 1920 - 150), (engine::Color32{255, 255, 255, 255}));
    // The product covers a good part of the middle of the screen once placed.
    EXPECT_GT(Differing(before, placed), 1080 * 1920 / 16 / 10);

    // The contact sheet beside them: every picture in order, with its name and the trace lines that led
    // to it (the placing of the product before "placed"), and nothing from outside the folder.
    std::ifstream in(folder / "index.html");
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    for (const auto& file : files) {
        size_t next = page.find("<img src=\"" + file.filename().string() + "\"", at);
        ASSERT_NE(next, std::string::npos) << file.filename() << " in order";
        at = next;
    }
    size_t placedAt = page.find("-placed.png");
    size_t beforeAt = page.find("-before_place.png");
    ASSERT_NE(placedAt, std::string::npos);
    EXPECT_NE(page.find("&quot;kind&quot;:&quot;view&quot;", beforeAt), std::string::npos);
    EXPECT_NE(page.find("100221", beforeAt), std::string::npos) << "the place line comes before its picture";
    EXPECT_EQ(page.find("http"), std::string::npos) << "no outside address";
    EXPECT_EQ(page.find("&quot;kind&quot;:&quot;snapshot&quot;"), std::string::npos) << "a picture is not a line";
}

// Without the option a script's `snapshot` lines are accepted and nothing is drawn or written.
TEST(SnapshotsTest, WithoutTheOptionSnapshotLinesDoNothing) {
    TempDataDir resources("resources"), data("data"), scripts("scripts");
    auto script =
        scripts.Write("plain.session", std::string(kFirstStart) + "until view LiveView 30s\nsnapshot here\nquit\n");
    std::string out;
    int code = RunZelto({"run", "--resources", resources.path().string(), "--data", data.path().string(), "--script",
                         script.string(), "--local-backend"},
                        out);
    ASSERT_EQ(code, 0) << out;
    EXPECT_TRUE(LinesWith(out, "\"kind\":\"snapshot\"").empty());

    auto bad = scripts.Write("bad.session", "snapshot\n");
    // Refused before anything plays.
    EXPECT_EQ(RunZelto({"run", "--script", bad.string(), "--snapshots", (scripts.path() / "shots").string()}, out), 2);
    EXPECT_FALSE(std::filesystem::exists(scripts.path() / "shots"));
}

}  // namespace
}  // namespace zelto::test
