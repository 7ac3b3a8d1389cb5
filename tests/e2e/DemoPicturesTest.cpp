#include "engine/Texture2D.h"
#include "tests/e2e/ZeltoProcess.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The colours of a picture on a 4-pixel grid.
size_t Colours(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::Texture2D picture;
    if (!picture.LoadImage(bytes).ok()) return 0;
    std::set<uint32_t> colours;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4) {
            auto c = picture.GetPixel(x, y);
            colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        }
    return colours.size();
}

// The pixels of a picture, on a 2-pixel grid, in the corner pins' red-orange as lit from any side.
size_t PinPixels(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::Texture2D picture;
    if (!picture.LoadImage(bytes).ok()) return 0;
    size_t n = 0;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2) {
            auto c = picture.GetPixel(x, y);
            n += c.r >= 100 && c.g * 10 <= c.r * 4 && c.b * 10 <= c.r * 2;
        }
    return n;
}

std::string Field(const std::string& line, const std::string& name) {
    std::string key = "\"" + name + "\":\"";
    size_t at = line.find(key);
    if (at == std::string::npos) return {};
    at += key.size();
    return line.substr(at, line.find('"', at) - at);
}

// The whole demo with pictures, as a person looks through them: every picture shows something (more
// than three colours), no two texts of a settled picture are set over each other, the trace names no key that a
// language lacks, and the contact sheet lists every picture.
TEST(DemoPicturesTest, EveryPictureOfTheDemoShowsItsScreenLegibly) {
    // Some minutes of drawing: the sanitizer builds play the sessions that matter to them elsewhere.
    if (kSanitized) GTEST_SKIP() << "the whole demo with pictures is left to the plain builds";
    TempDataDir pictures("pictures");
    fs::path folder = pictures.path() / "shots";
    std::string out;
    ASSERT_EQ(RunZelto({"demo", "--snapshots", folder.string()}, out), 0) << out.substr(out.size() - 4000);

    auto snapshots = LinesWith(out, "\"kind\":\"snapshot\"");
    ASSERT_GT(snapshots.size(), 150u);
    std::string blank, overlapping;
    for (const auto& line : snapshots) {
        fs::path file = Field(line, "file");
        if (Colours(file) <= 3) blank += "\n  " + file.filename().string();
        // A view left before it settled is caught on its way out: its buttons may still be sliding.
        if (line.find("\"overlap\"") != std::string::npos && line.find("\"transition\":true") == std::string::npos)
            overlapping += "\n  " + file.filename().string() + ": " + Field(line, "overlap");
    }
    EXPECT_EQ(blank, "") << "pictures with nothing drawn on them";
    // The drawn room's corners stand in the camera's view while it is outlined.
    auto outline = LinesWith(out, "\"name\":\"outline\"");
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_GT(PinPixels(Field(outline[0], "file")), 300u) << "no corner pin in the outline's picture";
    EXPECT_EQ(overlapping, "") << "pictures with texts over each other";

    // Lookups by an object's name ("Percentage") are not keys; "generic_yesterday" is left out on purpose.
    std::string missing;
    const std::regex key("Translation key -([a-z][a-z0-9]*(_[a-z0-9]+)+)- is not found");
    for (const auto& line : LinesWith(out, "Translation key -", "is not found"))
        if (std::smatch m; std::regex_search(line, m, key) && m[1] != "generic_yesterday")
            missing += "\n  " + m[1].str();
    EXPECT_EQ(missing, "") << "keys without a text in the demo's languages";

    std::ifstream in(folder / "index.html");
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& line : snapshots) {
        std::string name = fs::path(Field(line, "file")).filename().string();
        EXPECT_NE(page.find("<img src=\"" + name + "\""), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace zelto::test
