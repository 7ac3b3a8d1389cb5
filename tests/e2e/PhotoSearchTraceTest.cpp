/*
 * Checks the photo search through whole runs of the program: two runs must end with code 0 and one
 * must fail. The successful runs are judged by their trace lines, and the second also by two
 * snapshot pictures, which are loaded back from disk and compared pixel by pixel. Each run gets
 * its own session, so the tests don't depend on one another's order.
 */
#include "engine/Texture2D.h"
#include "tests/e2e/ZeltoProcess.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// After the first start, with the phone on mobile data held in landscape left: a photo, the search, the
// filter picker answered.
TEST(PhotoSearchTraceTest, ALandscapePhotoOnMobileDataIsScaledTurnedAndSearched) {
    // The network and the orientation are set before the search view opens, so both are in force
    // when the photo is taken. `pick 1` has to follow the tap on the filter button, as a pick
    // needs an open picker.
    std::string out;
    ASSERT_EQ(RunScript(std::string(kFirstStart) + "until view LiveView 30s\n"
                                                   "camera look 0 50 1s\n"
                                                   "camera move 0 0 1.5 3s\n"
                                                   "until scan SCANNED 20s\n"
                                                   "wait 3s\n"
                                                   "network mobile\n"
                                                   "orientation left\n"
                                                   "tap \"Visual Search Button\"\n"
                                                   "until view VisualSearchView 5s\n"
                                                   "wait 1s\n"
                                                   "touch 540 960\n"
                                                   "wait 1s\n"
                                                   "tap \"Start Visual Search Button\"\n"
                                                   "until view VSProductsView 5s\n"
                                                   "wait 2s\n"
                                                   "tap \"VS Filter Button\"\n"
                                                   "pick 1\n"
                                                   "wait 1s\n"
                                                   "quit\n",
                        out),
              0)
        << out;
    // 1080 x 1920 scaled to 576 x 1024, then a quarter turn.
    auto photo = LinesWith(out, "\"kind\":\"search\"", "\"event\":\"photo\"");
    ASSERT_EQ(photo.size(), 1u) << out;
    // The quarter turn swaps the sides, so 576 x 1024 is logged as 1024x576.
    EXPECT_NE(photo[0].find("\"size\":\"1024x576\""), std::string::npos) << photo[0];
    EXPECT_NE(photo[0].find("\"rotation\":\"Left\""), std::string::npos) << photo[0];
    // The box at the centre, 400 canvas units square, turned with the photo.
    auto box = LinesWith(out, "\"event\":\"box\"");
    ASSERT_EQ(box.size(), 1u) << out;
    // Counted over the whole run, including the second after the pick: answering the filter picker
    // adds neither another results line nor another request to the search path.
    EXPECT_EQ(LinesWith(out, "\"event\":\"results\"").size(), 1u) << out;
    EXPECT_EQ(LinesWith(out, "\"path\":\"/visualsearch/find\"").size(), 1u) << out;
}

namespace fs = std::filesystem;

// Loads the picture in `folder` whose file name ends with `suffix`; the front part of the name is
// left open. If no file matches, the texture comes back as constructed, which the caller catches
// by asserting the width. A failed load is recorded as a test failure, but the walk goes on.
engine::Texture2D Picture(const fs::path& folder, const std::string& suffix) {
    engine::Texture2D picture;
    for (auto& entry : fs::directory_iterator(folder)) {
        if (!entry.path().filename().string().ends_with(suffix)) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function named `bytes`. Stream buffer iterators skip no whitespace, so the
        // image's bytes arrive unchanged.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(picture.LoadImage(bytes).ok()) << entry.path();
    }
    return picture;
}

// The shipped session: a photo search, all results, one placed from its detail page, then a second photo
// search. Its results come up in the half drawer again, looking as the first search's did.
TEST(PhotoSearchTraceTest, AfterPlacingAResultTheNextPhotoSearchShowsItsHalfDrawerAgain) {
    TempDataDir resources("resources"), data("data"), pictures("pictures");
    std::string out;
    ASSERT_EQ(RunZelto({"run", "--resources", resources.path().string(), "--data", data.path().string(), "--script",
                        std::string(ZELTO_SIM_DIR) + "/scripts/photo-search-place.session", "--local-backend",
                        "--snapshots", pictures.path().string()},
                       out),
              0)
        << out;
    EXPECT_EQ(LinesWith(out, "\"event\":\"tiles\"", "\"list\":\"full\"").size(), 1u) << out;
    // One line for each of the two searches, both with five tiles; the full list above is opened
    // only once.
    EXPECT_EQ(LinesWith(out, "\"event\":\"tiles\"", "\"list\":\"drawer\",\"tiles\":5").size(), 2u) << out;
    EXPECT_EQ(LinesWith(out, "\"view\":\"FloatView\"", "\"previous\":\"VSProductView\"").size(), 1u) << out;

    auto first = Picture(pictures.path(), "-first-results.png");
    auto second = Picture(pictures.path(), "-second-results.png");
    ASSERT_EQ(first.width(), 1080);
    ASSERT_EQ(second.width(), 1080);
    int differing = 0, sampled = 0;
    // Samples every fourth pixel in both directions, a sixteenth of the picture. At 1080 x 1920
    // that makes 270 x 480 = 129600 samples.
    for (int y = 0; y < first.height(); y += 4)
        for (int x = 0; x < first.width(); x += 4, ++sampled)
            differing += first.GetPixel(x, y) == second.GetPixel(x, y) ? 0 : 1;
    // Fewer than one sample in fifty may differ, so 129600 samples allow at most 2591. The
    // comparison is strict, so a picture without pixels fails too: 0 is not less than 0.
    EXPECT_LT(differing, sampled / 50) << "of " << sampled;
}

// Only the exit code is checked. The same opening up to the live view also starts the first test,
// where the run ends with 0.
TEST(PhotoSearchTraceTest, APickWithoutAnOpenPickerIsAScriptError) {
    std::string out;
    EXPECT_NE(RunScript(std::string(kFirstStart) + "until view LiveView 30s\npick 0\nquit\n", out), 0);
}

}  // namespace
}  // namespace zelto::test
