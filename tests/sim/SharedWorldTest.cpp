// The world two phone processes share through the back end: a phone of another process (a remote
// activity, remote cloud anchors) and a phone of the back end's own process are on one radio and see one
// room's anchors; what the shared world answers is no request of the app's back end.

#include "sim/Backend.h"
#include "sim/SharedWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace zelto::test {
namespace {

class SharedWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto pair = sim::Backend::MakeKeyPair();
        sim::BackendOptions options;
        options.dataFolder = std::filesystem::path(ZELTO_SIM_DIR) / "data";
        options.password = pair.password;
        options.salt = pair.salt;
        backend.emplace(options);
        backend->OnRequest([this](const std::string&, const std::string& path, int) {
            std::lock_guard lock(mutex);
            requests.push_back(path);
        });
        auto started = backend->Start();
        ASSERT_TRUE(started) << started.error().message;
    }
    void TearDown() override { backend->OnRequest(nullptr); }

    std::optional<sim::Backend> backend;
    std::mutex mutex;
    std::vector<std::string> requests;
};

TEST_F(SharedWorldTest, APhoneOfAnotherProcessAndOneOfTheBackEndsProcessFindEachOther) {
    auto local = backend->sharedWorld().broker()->Join("local-phone", "Local");
    sim::RemoteNearbyActivity remote(backend->BaseUrl(), "remote-phone", "Remote");
    EXPECT_EQ(remote.Call("GetDeviceName", {}), "Remote");
    EXPECT_EQ(remote.Call("CheckBluetooth", {}), "true");

    local->Call("StartListening", {"Nearby", "OnFoundDevice", "OnLostDevice"});
    remote.Call("StartListening", {"Nearby", "OnFoundDevice", "OnLostDevice"});
    local->Call("StartPublishing", {R"({"uuid":"local-phone"})"});
    remote.Call("StartPublishing", {R"({"uuid":"remote-phone"})"});

    auto heardRemotely = remote.TakeMessages("Nearby");
    ASSERT_EQ(heardRemotely.size(), 1u);
    EXPECT_EQ(heardRemotely[0].method, "OnFoundDevice");
    EXPECT_EQ(heardRemotely[0].argument, R"({"uuid":"local-phone"})");
    EXPECT_TRUE(remote.TakeMessages("Nearby").empty()) << "each message is handed out once";
    auto heardLocally = local->TakeMessages("Nearby");
    ASSERT_EQ(heardLocally.size(), 1u);
    EXPECT_EQ(heardLocally[0].argument, R"({"uuid":"remote-phone"})");

    remote.Call("StopPublishing", {});
    auto lost = local->TakeMessages("Nearby");
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].method, "OnLostDevice");

    std::lock_guard lock(mutex);
    EXPECT_TRUE(requests.empty()) << requests.front();
}

TEST_F(SharedWorldTest, AnAnchorHostedInOneProcessResolvesInTheOtherAndAnUnknownOneDoesNot) {
    auto remote = sim::CloudAnchorService::Remote(backend->BaseUrl());
    platform::ARPose pose{{0.5f, -1.2f, 2.f}, glm::angleAxis(glm::radians(30.f), glm::vec3(0, 1, 0))};
    auto [hosted, id] = remote->Host(pose);
    ASSERT_EQ(hosted, platform::ARCloudAnchorState::Success);
    EXPECT_EQ(id, "ua-cloud-anchor-1");

    auto [state, resolved] = backend->sharedWorld().cloudAnchors()->Resolve(id);
    ASSERT_EQ(state, platform::ARCloudAnchorState::Success);
    ASSERT_TRUE(resolved);
    EXPECT_LT(glm::distance(resolved->position, pose.position), 1e-5f);
    auto [again, remoteResolved] = remote->Resolve(id);
    ASSERT_TRUE(remoteResolved);
    EXPECT_GT(std::abs(glm::dot(remoteResolved->rotation, pose.rotation)), 0.99999f);

    auto [unknown, none] = remote->Resolve("no-such-anchor");
    EXPECT_EQ(unknown, platform::ARCloudAnchorState::ErrorCloudIdNotFound);
    EXPECT_FALSE(none);

    // A back end that is gone: the phone hears that the service is unavailable.
    backend->Stop();
    EXPECT_EQ(remote->Host(pose).first, platform::ARCloudAnchorState::ErrorServiceUnavailable);
}

}  // namespace
}  // namespace zelto::test
