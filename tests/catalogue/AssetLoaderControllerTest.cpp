/*
 * Runs asset loaders against a local HTTP server and checks what becomes of the product's
 * container, its model, the room and the popup. The fixture puts a hub, a room controller and a
 * chat layer into a stepped scene; the tests add containers or a bare loader and step frames until
 * a status, model or request count appears. A download starts on the frame after DownloadBundle,
 * so a check made straight after the call still sees READY. It ends either in FINISHED, with a
 * model under the container, or in ERROR once the attempts are used up, which takes the product
 * out of the room.
 */
#include "catalogue/AssetLoaderController.h"

#include "ar/RoomController.h"
#include "core/TilkController.h"
#include "app/ChatScene.h"
#include "engagement/ChatController.h"
#include "engagement/PopupMessage.h"
#include "engine/Application.h"
#include "engine/Scene.h"
#include "placement/ProductObjectContainer.h"
#include "platform/BundleCache.h"
#include "platform/Cipher.h"
#include "sim/ProductModels.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProductContainers.h"
#include "tests/support/SteppedScene.h"
#include "ui/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zelto {
namespace {

using test::ScriptedAnswer;

// Built from fixed arguments, so separate calls are expected to give the same bytes: tests serve
// one result and take the checksum of another.
std::string ChairBundle() {
    auto glb = sim::ProductModels::Build({"100221", "chair", {450, 850, 520}, "wood", {0.6f, 0.4f, 0.2f, 1}, false});
    return {glb.begin(), glb.end()};
}

class AssetLoaderControllerTest : public ::testing::Test {
protected:
    // The scene is loaded after the hub, rooms and chat exist, and one frame passes before a test
    // body runs. InRoom and the tests dereference rooms->CurrentRoom without a check, so it has to
    // be set by the time they use it.
    AssetLoaderControllerTest() {
        hub = &s.CreateHub();
        rooms = s.Create("RoomController").AddComponent<RoomController>();
        chat = &app::AddChatLayer(s.scene(), nullptr);
        s.Load();
        s.StepFrames(1);
    }

    // The reference goes stale when a failed or paused download removes the container. Tests that
    // expect this keep an engine::Ref beside it and look at that afterwards.
    ProductObjectContainer& Container(const std::string& productId) {
        auto& c = test::MakeContainer(s.scene(), nullptr);
        c.ProductObject()->_productID = productId;
        return c;
    }
    // Matches a record either through its back pointer to the container or by being the
    // container's own product object. With a null c the first search matches a record that has no
    // container, while the second finds nothing.
    bool InRoom(const ProductObjectContainer* c) const {
        const auto& list = rooms->CurrentRoom->productObjects;
        return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r && r->Container() == c; }) ||
               std::any_of(list.begin(), list.end(), [&](const auto& r) { return c && r == c->ProductObject(); });
    }

    // Declared before the server and therefore destroyed after it, so loaders still in the scene
    // outlive the server at the end of a test.
    test::SteppedScene s;
    test::LocalHttpServer server;
    TilkController* hub = nullptr;
    RoomController* rooms = nullptr;
    ChatController* chat = nullptr;
};

// The first download has a finished listener that calls APTCR on the loader, and the room check is
// made for that container alone. The second passes no listeners and still gets its model, so
// building the model does not depend on them.
TEST_F(AssetLoaderControllerTest, AFinishedBundleBuildsTheModelAndTheRecordJoinsTheRoom) {
    server.Answer("/p/100221.glb", ScriptedAnswer::Status(200, ChairBundle()));
    auto& container = Container("100221");
    auto* loader = container.Loader();
    // The callback captures this Ref by value instead of the raw pointer, since a Ref turns false
    // when its object is destroyed.
    engine::Ref<AssetLoaderController> ref = loader;
    int finished = 0;
    // Taken over the same bytes the server sends, so the download passes the checksum test. The
    // failure test below uses this value plus one.
    uint32_t crc = platform::Cipher::Crc32(platform::AsBytes(ChairBundle()));
    loader->DownloadBundle(
        server.Url("/p/100221.glb"), 1, crc,
        [ref, &finished] {
            ++finished;
            ref->APTCR();
        },
        nullptr);
    EXPECT_EQ(loader->Status(), AssetLoaderStatus::READY) << "the download starts on the next frame";
    ASSERT_TRUE(s.RunUntilReal([&] { return static_cast<bool>(container.Model); }));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(loader->Status(), AssetLoaderStatus::FINISHED);
    EXPECT_EQ(loader->Bundle(), nullptr) << "released once the model is built";
    EXPECT_FALSE(container.IsLoading());
    EXPECT_EQ(container.Model->name(), "model");
    EXPECT_EQ(container.Model->transform().parent(), &container.transform());
    EXPECT_TRUE(InRoom(&container));

    // Placing the same product again reads the stored copy.
    auto& second = Container("100221");
    // Same address, number and checksum as the first call. The request count staying at 1 shows
    // that the server was not asked again.
    second.Loader()->DownloadBundle(server.Url("/p/100221.glb"), 1, crc, nullptr, nullptr);
    ASSERT_TRUE(s.RunUntilReal([&] { return static_cast<bool>(second.Model); }));
    EXPECT_EQ(server.Requests("/p/100221.glb").size(), 1u);
    // Gives a late second call of the first listener a few frames to show up before the count is
    // checked.
    s.StepFrames(5);
    EXPECT_EQ(finished, 1) << "listeners added for one download go with the next";
}

// The bundle never arrives usable: the endpoint fails every time, or the bundle has another checksum. The
// product that failed leaves the room, whether or not it is the active one meanwhile.
TEST_F(AssetLoaderControllerTest, AFinalFailureRemovesItsOwnProductAndShowsThePopup) {
    struct Case {
        const char* path;
        ScriptedAnswer answer;
        uint32_t crc;
        bool failingIsActive;
    };
    // One more than the real checksum cannot match the served bytes. That case gets status 200
    // each time and must still count as a failed attempt, with the same six requests as a status
    // 500.
    const uint32_t wrongCrc = platform::Cipher::Crc32(platform::AsBytes(ChairBundle())) + 1;
    const Case cases[] = {
        {"/fail/500.glb", ScriptedAnswer::Status(500), 0, false},
        {"/fail/crc.glb", ScriptedAnswer::Status(200, ChairBundle()), wrongCrc, false},
        {"/fail/active.glb", ScriptedAnswer::Status(500), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Without this a bundle kept from earlier could answer a download and change the number of
        // requests counted below.
        platform::BundleCache::ClearCache();
        server.Answer(c.path, c.answer);
        // A product from a saved room is in the room before its model arrives; so is another one.
        auto& failing = Container("100221");
        rooms->AddProductToCurrentRoom(failing.ProductObject());
        auto& other = Container("100101");
        rooms->AddProductToCurrentRoom(other.ProductObject());
        // With the other product active, a handler that removed the active product instead of its
        // own would take out the wrong one. In the last case the failing product is active itself,
        // and the hub must end up with no active container.
        hub->SetActiveProductObjectContainer(c.failingIsActive ? &failing : &other);
        engine::Ref<ProductObjectContainer> failingRef = &failing;
        auto* loader = failing.Loader();
        int errors = 0, finished = 0;
        loader->DownloadBundle(
            server.Url(c.path), 1, c.crc, [&] { ++finished; }, [&] { ++errors; });

        ASSERT_TRUE(s.RunUntilReal([&] { return !failingRef; }, 30));
        // Attempts are ten engine seconds apart, so six of them span five waits, at least 50
        // seconds on the engine clock.
        EXPECT_EQ(server.Requests(c.path).size(), 6u) << "the first attempt and five more";
        // The failure listener is called once, after the last attempt, and not once per attempt.
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(finished, 0);
        EXPECT_EQ(chat->CurrentPopupText(), "popup_message_10");
        EXPECT_EQ(hub->ActiveProductObjectContainer(), c.failingIsActive ? nullptr : &other);
        EXPECT_TRUE(InRoom(&other));
        EXPECT_EQ(rooms->CurrentRoom->productObjects.size(), 1u);
        // Resets what the next case would trip over: the other product still in the room would
        // make the size 2, and the old popup would satisfy the text check without a new one being
        // shown.
        rooms->CurrentRoom->productObjects.clear();
        chat->DestroyPopUpImmediate();
        hub->SetActiveProductObjectContainer(nullptr);
    }
}

TEST_F(AssetLoaderControllerTest, AttemptsAreTenSecondsApartAndCountedOverTheLoadersLife) {
    server.Answer("/gone.glb", ScriptedAnswer::Status(404));
    // The loader sits on a plain object without a product container, which leaves the retry rule
    // to be tested by itself.
    auto& go = s.Create("Loader");
    auto* loader = go.AddComponent<AssetLoaderController>();
    // One retry after the first attempt, so two requests in all.
    loader->_maxRetries = 1;
    // Has to exist before the download starts in order to hold the message logged at its end.
    test::LogCapture log;
    loader->DownloadBundle(server.Url("/gone.glb"), 1, 0, nullptr, nullptr);
    ASSERT_TRUE(s.RunUntilReal([&] { return server.Requests("/gone.glb").size() == 1; }));
    ASSERT_TRUE(s.RunUntilReal([&] { return loader->Status() == AssetLoaderStatus::DOWNLOADING; }));
    // Read from the engine clock once the first attempt is under way. The gap is measured in
    // engine time, so it says nothing about how long the test really takes.
    double first = engine::Time::time();
    ASSERT_TRUE(s.RunUntilReal([&] { return server.Requests("/gone.glb").size() == 2; }));
    EXPECT_GE(engine::Time::time() - first, 10.0);
    ASSERT_TRUE(s.RunUntilReal([&] { return !loader->Loading(); }, 30));
    EXPECT_EQ(loader->Status(), AssetLoaderStatus::ERROR);
    // The status alone marks this failure on the loader; the reason goes to the log and the error
    // text stays empty.
    EXPECT_TRUE(loader->Error().empty());
    EXPECT_TRUE(log.Contains("Max retries reached, could not download product: " + server.Url("/gone.glb")));

    // A new request after the failure clears it, but the attempts used so far stay used.
    loader->DownloadBundle(server.Url("/gone.glb"), 1, 0, nullptr, nullptr);
    EXPECT_EQ(loader->Status(), AssetLoaderStatus::READY);
    // Both attempts are already spent, so three frames are enough to reach ERROR again, with no
    // ten-second wait and no third request.
    s.StepFrames(3);
    EXPECT_EQ(loader->Status(), AssetLoaderStatus::ERROR);
    EXPECT_EQ(server.Requests("/gone.glb").size(), 2u);
}

TEST_F(AssetLoaderControllerTest, LocalPathsReadFromTheBuiltInFolderAndNeverLeaveIt) {
    const std::string root = engine::Application::resourcesPath().string();
    struct Case {
        const char* url;
        std::string resolved;
    };
    // A path with or without the LOCAL: prefix resolves under the resources folder, and an http
    // address passes through unchanged. Absolute paths and paths that climb out give an empty
    // string: "sub/../../outside.glb" goes down one level and up two, ending one above the root.
    const Case cases[] = {
        {"LOCAL:Test bundles/Android/chair.glb", root + "/Test bundles/Android/chair.glb"},
        {"Test bundles/Android/chair.glb", root + "/Test bundles/Android/chair.glb"},
        {"http://127.0.0.1:1/a.glb", "http://127.0.0.1:1/a.glb"},
        {"LOCAL:../../etc/passwd", ""},
        {"LOCAL:/etc/passwd", ""},
        {"sub/../../outside.glb", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AssetLoaderController::ResolveAddress(c.url), c.resolved) << c.url;

    // Written at the path the first case resolves to, so the download below reads this very file.
    s.WriteResource("Test bundles/Android/chair.glb", ChairBundle());
    auto& container = Container("100221");
    container.Loader()->DownloadBundle("LOCAL:Test bundles/Android/chair.glb", nullptr);
    ASSERT_TRUE(s.RunUntilReal([&] { return static_cast<bool>(container.Model); }));
    EXPECT_EQ(server.Count(), 0u);
}

TEST_F(AssetLoaderControllerTest, PausingDuringADownloadRemovesTheContainerButNotAFinishedOne) {
    auto slow = ScriptedAnswer::Status(200, ChairBundle());
    // Keeps the request open for 1.5 seconds, long enough for the pause to fall in the middle of
    // the download.
    slow.delay = std::chrono::milliseconds(1500);
    server.Answer("/slow.glb", slow);
    server.Answer("/fast.glb", ScriptedAnswer::Status(200, ChairBundle()));
    auto& loading = Container("1");
    auto& done = Container("2");
    engine::Ref<ProductObjectContainer> loadingRef = &loading, doneRef = &done;
    // Runs to its end before the slow download begins, so at the pause exactly one of the two
    // loaders is busy. The checksum argument 0 does not stop these bytes from loading.
    done.Loader()->DownloadBundle(server.Url("/fast.glb"), 1, 0, nullptr, nullptr);
    ASSERT_TRUE(s.RunUntilReal([&] { return static_cast<bool>(done.Model); }));
    loading.Loader()->DownloadBundle(server.Url("/slow.glb"), 1, 0, nullptr, nullptr);
    // Until the first frame the loader is still READY, and a pause then would not test a running
    // download.
    ASSERT_TRUE(s.RunUntilReal([&] { return loading.Loader()->Status() == AssetLoaderStatus::DOWNLOADING; }));

    s.engine().Pause(true);
    s.engine().Pause(false);
    // The removal is checked one frame after the pause and resume, not straight after them.
    s.StepFrames(1);
    EXPECT_FALSE(loadingRef);
    ASSERT_TRUE(doneRef);
    EXPECT_EQ(done.Loader()->Status(), AssetLoaderStatus::FINISHED);
}

}  // namespace
}  // namespace zelto
