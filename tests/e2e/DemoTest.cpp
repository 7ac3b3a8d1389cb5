#include "tests/e2e/ZeltoProcess.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <string>

namespace zelto::test {

// The whole demo, twice on one data folder, as the README invites: the second start has the first's
// stored state (its market, its cached front page, its rooms) and still plays to its end.
TEST(DemoTest, ASecondDemoOnTheSameDataFolderPlaysToItsEnd) {
    TempDataDir data("data");
    std::string first, second;
    ASSERT_EQ(RunZelto({"demo", "--data", data.path().string()}, first), 0);
    EXPECT_EQ(RunZelto({"demo", "--data", data.path().string()}, second), 0);
    EXPECT_FALSE(LinesWith(second, "\"kind\":\"receipt\"").empty()) << "the second run reached the receipt";
    EXPECT_TRUE(LinesWith(second, "\"view\":\"CoachMarksView\"").empty()) << "with no first start again";
    // Both runs start and end in the market the demo starts in.
    for (const auto* run : {&first, &second}) {
        auto languages = LinesWith(*run, "\"path\":\"/languages/");
        ASSERT_FALSE(languages.empty());
        EXPECT_NE(languages.front().find("/languages/en-us"), std::string::npos) << languages.front();
        EXPECT_NE(languages.back().find("/languages/en-us"), std::string::npos) << languages.back();
    }
}

}  // namespace zelto::test
