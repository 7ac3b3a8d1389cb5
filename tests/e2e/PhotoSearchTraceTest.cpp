#include "tests/e2e/ZeltoProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace zelto::test {
namespace {

// After the first start, with the phone on mobile data held in landscape left: a photo, the search, the
// filter picker answered.
TEST(PhotoSearchTraceTest, ALandscapePhotoOnMobileDataIsScaledTurnedAndSearched) {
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
    EXPECT_NE(photo[0].find("\"size\":\"1024x576\""), std::string::npos) << photo[0];
    EXPECT_NE(photo[0].find("\"rotation\":\"Left\""), std::string::npos) << photo[0];
    // The box at the centre, 400 canvas units square, turned with the photo.
    auto box = LinesWith(out, "\"event\":\"box\"");
    ASSERT_EQ(box.size(), 1u) << out;
    EXPECT_EQ(LinesWith(out, "\"event\":\"results\"").size(), 1u) << out;
    EXPECT_EQ(LinesWith(out, "\"path\":\"/visualsearch/find\"").size(), 1u) << out;
}

TEST(PhotoSearchTraceTest, APickWithoutAnOpenPickerIsAScriptError) {
    std::string out;
    EXPECT_NE(RunScript(std::string(kFirstStart) + "until view LiveView 30s\npick 0\nquit\n", out), 0);
}

}  // namespace
}  // namespace zelto::test
