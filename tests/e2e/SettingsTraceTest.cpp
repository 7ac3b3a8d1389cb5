#include "tests/e2e/ZeltoProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

// A market picked on the settings screen is applied when the screen is left: the fourteen steps in order,
// a second start-up load for the new market, and the live view at its end.
TEST(SettingsTraceTest, AMarketChangeRunsItsStepsThenLoadsTheNewMarketAndReturnsToTheLiveView) {
    std::string out;
    ASSERT_EQ(RunScript(std::string(kFirstStart) + "until view LiveView 30s\n"
                                                   "view SettingsView\n"
                                                   "wait 1s\n"
                                                   "tap \"Settings Market\"\n"
                                                   "tap \"item de-de\"\n"
                                                   "back\n"
                                                   "until view LiveView 30s\n"
                                                   "wait 1s\n",
                        out),
              0)
        << out;
    auto steps = LinesWith(out, "\"market change\"");
    ASSERT_EQ(steps.size(), 14u) << out;
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_NE(steps[i].find("\"step\":\"" + std::to_string(i + 1) + " "), std::string::npos) << steps[i];

    auto after = out.substr(out.find(steps.back()));
    auto load = after.find("/api/catalogue/de-de");
    auto live = after.find(R"("view":"LiveView","previous":"ReloadFromSettingsView")");
    ASSERT_NE(load, std::string::npos) << "the new market's catalogue";
    ASSERT_NE(live, std::string::npos);
    EXPECT_LT(load, live) << "the live view comes after the second load";
}

}  // namespace
}  // namespace zelto::test
