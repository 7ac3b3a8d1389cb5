// The simulated hub checked against a hub client that nobody here wrote: a Node script on the npm hub
// client package (tests/multiuser/peer, installed by scripts/install-deps) shares a room with the phone.

#include "multiuser/Signaling.h"

#include "sim/Hub.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <sys/wait.h>

namespace zelto::test {
namespace {

bool NodeAvailable() {
    return std::system("node --version > /dev/null 2>&1") == 0;
}

TEST(IndependentPeerTest, ANodePeerAndThePhoneSeeEachOthersValues) {
    if (!NodeAvailable()) GTEST_SKIP() << "node is not installed";
    const std::filesystem::path script =
        std::filesystem::path(ZELTO_SIM_DIR) / ".." / "tests" / "multiuser" / "peer" / "peer.js";
    ASSERT_TRUE(std::filesystem::exists(script.parent_path() / "node_modules" / "@microsoft" / "signalr"))
        << "the peer's packages are missing: run scripts/install-deps";

    sim::Hub hub;
    SteppedScene s;
    s.CreateHub();
    auto* signaling = s.Create("Signaling").AddComponent<Signaling>();
    signaling->WEBSOCKET_SERVER = hub.BaseUrl();
    s.Load();
    std::vector<std::string> changes;
    auto sub = Signaling::OnRawValueChanged.Subscribe(
        [&](const std::string& key, const std::string& value) { changes.push_back(key + "=" + value); });
    bool connected = false;
    signaling->Setup([&](bool ok) { connected = ok; });
    signaling->StartConnect();
    ASSERT_TRUE(s.RunUntilReal([&] { return connected; }));

    std::mutex lock;
    std::string output;
    std::atomic<bool> done{false};
    int exitCode = -1;
    std::string command =
        "node " + script.string() + " " + hub.BaseUrl() + " " + signaling->SignalRConnectionId() + " 2>&1";
    std::thread node([&] {
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[512];
        while (pipe && fgets(buffer, sizeof buffer, pipe)) {
            std::lock_guard hold(lock);
            output += buffer;
        }
        int status = pipe ? pclose(pipe) : -1;
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        done = true;
    });
    auto joined = [&] {
        if (node.joinable()) node.join();
    };

    bool heard =
        s.RunUntilReal([&] { return std::count(changes.begin(), changes.end(), "npm_key=from npm") > 0 || done; }, 30);
    EXPECT_TRUE(heard);
    EXPECT_EQ(signaling->RoomId(), "room-1");
    auto task = signaling->RawInsertOrUpdate("phone_key", "from the phone");
    EXPECT_TRUE(s.RunUntilReal([&] { return task.Done() && done; }, 30));
    joined();
    std::lock_guard hold(lock);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("room room-1\n"), std::string::npos) << output;
    EXPECT_NE(output.find("stored true\n"), std::string::npos) << output;
    EXPECT_NE(output.find("seen phone_key=from the phone\n"), std::string::npos) << output;
    EXPECT_NE(output.find(R"(values {"npm_key":"from npm","phone_key":"from the phone"})"), std::string::npos)
        << output;
    EXPECT_TRUE(task.Done() && task.Result() && *task.Result());
}

}  // namespace
}  // namespace zelto::test
