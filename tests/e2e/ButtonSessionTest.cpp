#include "tests/e2e/ZeltoProcess.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// The add button in a whole session: a tap opens the catalogue and reports the tap; back in the live view a
// 12 s hold runs the showroom's stages; at the 5 s mark the showroom is built and floats as the active
// product, whose view takes the live buttons (and the held one with them) away.
TEST(ButtonSessionTest, TapThenHoldTheAddButtonForTwelveSeconds) {
    TempDataDir resources("resources"), data("data"), scripts("scripts");
    auto script =
        scripts.Write("add.session", std::string(kFirstStart) +
                                         "until view LiveView 30s\n"
                                         // the first start's floor scan lets the screen take touches again
                                         "camera look 0 50 1s\ncamera move 0 0 1.5 3s\nuntil scan SCANNED 20s\n"
                                         "wait 1s\n"  // the buttons move in first
                                         "tap \"Add Button\"\n"
                                         "until view BrowseView 5s\n"
                                         "back\n"  // the live buttons are away while the catalogue shows
                                         "until view LiveView 5s\n"
                                         "wait 1s\n"
                                         "hold \"Add Button\" 12s\n"
                                         "quit\n");
    std::string out;
    int code = RunZelto({"run", "--resources", resources.path().string(), "--data", data.path().string(), "--script",
                         script.string(), "--local-backend", "--verbose"},
                        out);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(LinesWith(out, "\"kind\":\"analytics\"", "\"content_event\":\"add_button_pressed\"").size(), 1u) << out;
    for (const char* stage : {"FIREHOLD:1\"", "FIREHOLD:2\"", "FIREHOLD:5\""})
        EXPECT_EQ(LinesWith(out, "\"kind\":\"log\"", stage).size(), 1u) << stage;
    EXPECT_EQ(LinesWith(out, "\"kind\":\"log\"", "FIREHOLD:20\"").size(), 0u);
    EXPECT_EQ(
        LinesWith(out, "\"kind\":\"showroom\"",
                  "\"event\":\"built\",\"record\":\"1\",\"pickable\":true,\"layer\":\"3D\",\"stencil_materials\":6")
            .size(),
        1u)
        << out;
    EXPECT_EQ(LinesWith(out, "\"kind\":\"view\"", "\"view\":\"FloatView\"").size(), 1u);
}

}  // namespace
}  // namespace zelto::test
