#include "app/DemoBackend.h"
#include "tests/e2e/ZeltoProcess.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A back end the program does not start itself: the demo's back end in this process, its resources handed
// over with --resources and no --local-backend, as a server of someone else's would be.
TEST(OutsideBackendTest, ReissuesReachTheServerAfterTheirRealPauseAndTheTraceShowsThem) {
    TempDataDir resources("resources"), data("data"), scripts("scripts"), backendData("backend");
    auto simData = fs::path(ZELTO_SOURCE_DIR) / "sim" / "data";
    auto demo = app::DemoBackend::Start(simData, resources.path(), backendData.path());
    ASSERT_TRUE(demo) << demo.error().message;
    auto& backend = demo.value()->backend();
    backend.SetFault("/prod/2", sim::BackendFault::Status(503, 2));
    std::mutex mutex;
    std::vector<std::pair<int, Clock::time_point>> settings;  // status and when it was answered
    backend.OnRequest([&](const std::string&, const std::string& path, int status) {
        std::lock_guard lock(mutex);
        if (path == "/prod/2") settings.emplace_back(status, Clock::now());
    });

    // Long enough for the two re-issues and the load after them.
    auto script = scripts.Write("load.session", "wait 12s\nquit\n");
    std::string out;
    int code = RunZelto({"run", "--resources", resources.path().string(), "--data", data.path().string(), "--script",
                         script.string(), "--verbose"},
                        out);
    backend.OnRequest(nullptr);
    ASSERT_EQ(code, 0) << out;

    std::lock_guard lock(mutex);
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(settings[0].first, 503);
    EXPECT_EQ(settings[1].first, 503);
    EXPECT_EQ(settings[2].first, 200);
    for (size_t i = 1; i < settings.size(); ++i)
        EXPECT_GE(settings[i].second - settings[i - 1].second, std::chrono::milliseconds(3000)) << i;
    auto reloads = LinesWith(out, "Try reload");
    ASSERT_EQ(reloads.size(), 2u) << out;
    // On the app's clock too: the re-issue goes 3.0 s after the failure, whose answer comes a frame later at
    // the soonest; the clock keeps to real time here, so a loaded machine may take a frame or two more.
    auto t = [](const std::string& line) { return std::stod(line.substr(line.find("\"t\":") + 4)); };
    double between = t(reloads[1]) - t(reloads[0]);
    EXPECT_GE(between, 3.0 + 1.0 / 60 - 1e-3);
    EXPECT_LE(between, 3.0 + 4.0 / 60 + 1e-3);
}

TEST(OutsideBackendTest, AResourcesFolderSaysAtStartWhatItCannotReach) {
    TempDataDir resources("resources"), data("data"), scripts("scripts"), backendData("backend");
    auto demo =
        app::DemoBackend::Start(fs::path(ZELTO_SOURCE_DIR) / "sim" / "data", resources.path(), backendData.path());
    ASSERT_TRUE(demo) << demo.error().message;
    fs::remove(resources.path() / "googleapikey.txt");
    fs::remove(resources.path() / "retailservice.json");
    auto script = scripts.Write("quit.session", "wait 1s\nquit\n");
    std::vector<std::string> args = {
        "run", "--resources", resources.path().string(), "--data", data.path().string(), "--script", script.string()};
    std::string out;
    ASSERT_EQ(RunZelto(args, out), 0) << out;
    auto missing = [&out](const std::string& name) {
        return LinesWith(out, "\"kind\":\"log\"", "The resource \\\"" + name + "\\\" is missing: ");
    };
    ASSERT_EQ(missing("retailservice").size(), 1u) << out;
    EXPECT_NE(missing("retailservice")[0].find("the shopping bag's sales orders"), std::string::npos);
    ASSERT_EQ(missing("googleapikey").size(), 1u) << out;
    EXPECT_NE(missing("googleapikey")[0].find("the map-places look-ups"), std::string::npos);
    EXPECT_TRUE(missing("placesaddress").empty()) << "it is there";

    // Without the back end's addresses nothing could load: refused before anything plays.
    fs::remove(resources.path() / "backendurls.txt");
    EXPECT_EQ(RunZelto(args, out), 2);
    EXPECT_EQ(out.find("\"kind\":\"view\""), std::string::npos);
}

}  // namespace
}  // namespace zelto::test
