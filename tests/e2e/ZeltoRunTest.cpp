#include "tests/e2e/ZeltoProcess.h"
#include "engine/Audio.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

TEST(ZeltoRunTest, AScriptedTapOnTheAddButtonPlaysItsSoundAndOpensTheCatalogue) {
    TempDataDir resources("resources"), data("data"), scripts("scripts");
    resources.Write("Sounds/generic_tap.wav", engine::AudioClip::SilentWave(0.05));
    auto script = scripts.Write("tap.session",
                                "until view LiveView 30s\n"
                                "wait 1s\n"  // the buttons move in first
                                "tap \"Add Button\"\n"
                                "until view BrowseView 5s\n"
                                "quit\n");
    std::string out;
    int code = RunZelto({"run", "--resources", resources.path().string(), "--data", data.path().string(), "--script",
                         script.string(), "--local-backend"},
                        out);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(LinesWith(out, "\"kind\":\"sound\"", "\"name\":\"GenericTap\"").size(), 1u) << out;
    EXPECT_EQ(LinesWith(out, "\"kind\":\"view\"", "\"view\":\"BrowseView\"").size(), 1u) << out;
}

TEST(ZeltoRunTest, TappingAnItemThatIsNotThereEndsTheRunWithItsLine) {
    TempDataDir resources("resources"), data("data"), scripts("scripts");
    auto script = scripts.Write("tap.session", "until view LiveView 30s\ntap Nowhere\n");
    std::string out;
    EXPECT_EQ(RunZelto({"run", "--resources", resources.path().string(), "--data", data.path().string(), "--script",
                        script.string()},
                       out),
              1);
}

}  // namespace
}  // namespace zelto::test
