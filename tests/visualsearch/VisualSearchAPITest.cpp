/*
 * Runs VisualSearchAPI against a local HTTP server and judges it by its callbacks, the requests
 * that arrive and the error lines in the log. A photo is encoded first, a find then posts it, and
 * the outcome of that find decides whether later interactions are tracked. The connected flag
 * links these steps: a successful find or token request sets it and a failed find clears it. Time
 * moves only when a test steps the scene, so a callback that fires without stepping was made
 * inside the call.
 */
#include "visualsearch/VisualSearchAPI.h"

#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "engagement/GAManager.h"
#include "engine/NetworkReachability.h"
#include "engine/Texture2D.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using zelto::test::ScriptedAnswer;
using Products = std::shared_ptr<std::vector<zelto::ProductModel>>;

// Each test gets its own client, server and log, but the settings and the network state are shared
// by the process and are therefore set anew in the constructor.
class VisualSearchAPITest : public ::testing::Test {
protected:
    // The hub and GAManager must exist before the scene loads, and the service address must be set
    // before a find builds its own from it.
    VisualSearchAPITest() {
        scene.CreateHub();
        scene.scene().CreateGameObject("GA").AddComponent<zelto::GAManager>();
        scene.Load();
        auto settings = std::make_shared<zelto::RuvoSettings>();
        settings->VisualSearchURL = server.Url("/vs/");
        zelto::WebAPI::Instance().api->SetSettings(settings);
        engine::Network::SetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        engine::Texture2D photo(8, 8);
        photo.name = "photo";
        photo.Fill({120, 80, 40, 255});
        // Leaves an encoded photo in the client, so a test can start a find straight away; this
        // call needs no answer, hence the null callback.
        client.SendImageForVisualSearchHelper(photo, nullptr);
    }
    ~VisualSearchAPITest() override {
        // One test takes the network away; restoring it here keeps that from reaching the tests
        // that follow.
        engine::Network::SetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }

    // The find's outcome: the products, or null; none while it has not answered.
    std::optional<Products> Find() {
        // Two levels of absence: an empty optional means the callback hasn't run within the limit,
        // while a null pointer inside it means the find answered with a failure.
        std::optional<Products> result;
        client.SendImageForVisualSearch({{0.f, 0.f}, {1.f, 1.f}}, [&](Products p) { result = std::move(p); });
        scene.RunUntilReal([&] { return result.has_value(); }, 10);
        return result;
    }
    // Counts by the start of the label, so "POST REQUEST" also takes in the longer "POST REQUEST -
    // ERROR CONNECT" lines.
    size_t VSErrors(const std::string& label) const { return logs.Count("Register Error: VS L: " + label); }

    zelto::test::SteppedScene scene;
    zelto::test::LocalHttpServer server;
    zelto::test::LogCapture logs;
    // Declared last and so destroyed first, while the scene, the server and the log it works with
    // still exist.
    zelto::VisualSearchAPI client;
};

TEST_F(VisualSearchAPITest, ThePhotoHelperEncodesAJpegAndAnswersBeforeReturning) {
    engine::Texture2D photo(16, 16);
    photo.name = "capture";
    bool answered = false;
    client.SendImageForVisualSearchHelper(photo, [&](std::shared_ptr<zelto::VSUploadResponse> r) {
        // The response object exists but both its fields are empty, since nothing was uploaded;
        // the server's count of 0 below confirms it.
        answered = r && r->image_key.empty() && r->image_url.empty();
    });
    EXPECT_TRUE(answered);
    EXPECT_EQ(client.imageName, "capture");
    ASSERT_GT(client.imageData.size(), 2u);
    // FF D8 is the marker that begins every JPEG file.
    EXPECT_EQ(client.imageData[0], 0xFF);
    EXPECT_EQ(client.imageData[1], 0xD8);
    EXPECT_EQ(server.Count(), 0u);
}

// The status may be a number or a text, and its key may be in lower case. Even "Failed" and 1 hand
// over the products: a recognised status doesn't turn an answer with products into a failure.
TEST_F(VisualSearchAPITest, AnAnswerGivesItsProductsAndItsQueryIdWhateverFormTheStatusTakes) {
    for (const char* status : {"0", "\"OK\"", "\"Failed\"", "1"}) {
        server.Answer("/vs/find", ScriptedAnswer::Status(200, std::string("{\"resultstatus\": ") + status +
                                                                  ", \"QueryId\": \"q-7\", \"Products\": "
                                                                  "[{\"GlobalProductId\": \"g1\", \"id\": \"s1\"}]}"));
        // Cleared each round, since otherwise the id from the round before would satisfy the check
        // for q-7.
        client._currentQueryId.clear();
        auto result = Find();
        ASSERT_TRUE(result && *result) << status;
        ASSERT_EQ((*result)->size(), 1u);
        EXPECT_EQ((*result)->front().GlobalProductId, "g1");
        EXPECT_EQ((*result)->front().id, "s1");
        EXPECT_EQ(client.CurrentQueryId(), "q-7");
        EXPECT_TRUE(client._connected);
    }
    EXPECT_EQ(client._apiUrl, server.Url("/vs/find"));
    EXPECT_EQ(VSErrors("POST REQUEST"), 0u);
}

// Covers an empty body, text that isn't JSON, an answer without Products, an unknown status, a
// server error and a dropped connection. The "Maybe" case fails because of its status: an empty
// Products list alone is accepted elsewhere in these tests.
TEST_F(VisualSearchAPITest, EveryFailedFindAnswersNullReportsOnceAndStopsTracking) {
    const std::vector<ScriptedAnswer> failures = {
        ScriptedAnswer::Status(200, ""),
        ScriptedAnswer::Status(200, "not json"),
        ScriptedAnswer::Status(200, "{\"QueryId\": \"q\"}"),
        ScriptedAnswer::Status(200, "{\"ResultStatus\": \"Maybe\", \"Products\": []}"),
        ScriptedAnswer::Status(500, "broken"),
        ScriptedAnswer::Dropped(),
    };
    for (size_t i = 0; i < failures.size(); ++i) {
        server.Answer("/vs/find", failures[i]);
        // Without this the reports of earlier rounds would add up and the count of 1 would hold
        // only for the first.
        logs.Clear();
        auto result = Find();
        ASSERT_TRUE(result.has_value()) << i;
        EXPECT_EQ(*result, nullptr) << i;
        // The report has CODE: 0 in every case, the 500 included, so the code can't be used to
        // tell failures apart.
        EXPECT_EQ(VSErrors("POST REQUEST - ERROR CONNECT D:  CODE: 0"), 1u) << i << logs.Dump();
        EXPECT_FALSE(client._connected) << i;
    }
    // After a failed find an interaction sends nothing.
    size_t before = server.Count();
    client.VisualSearchTracking("q", "s1", "L", 2);
    scene.StepFrames(30);
    EXPECT_EQ(server.Count(), before);
}

// Being offline is handled before a request is made: the callback runs inside the call, no loader
// is left behind, and nothing is reported as an error.
TEST_F(VisualSearchAPITest, WithoutANetworkASearchAnswersNullAtOnceAndSendsNothing) {
    engine::Network::SetReachability(engine::NetworkReachability::NotReachable);
    bool answered = false;
    client.SendImageForVisualSearch({{0.f, 0.f}, {1.f, 1.f}}, [&](Products p) { answered = p == nullptr; });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(client._connected);
    EXPECT_EQ(client.boundingLoader, nullptr);
    scene.StepFrames(30);
    EXPECT_EQ(server.Count(), 0u);
    EXPECT_EQ(logs.Count("Register Error"), 0u);
}

TEST_F(VisualSearchAPITest, TrackingGoesOutWhileConnectedAndAnEmptyQueryIdIsReportedUnsent) {
    server.Answer("/vs/find", ScriptedAnswer::Status(200, "{\"QueryId\": \"q\", \"Products\": []}"));
    server.Answer("/vs/track", ScriptedAnswer::Status(200, "tracked"));
    // A find has to succeed first, because it is what marks the client as connected; an empty
    // product list is enough.
    ASSERT_TRUE(Find());
    client.VisualSearchTracking("q", "s1", "P", 3);
    // Two requests in total: the find and the tracking post.
    ASSERT_TRUE(server.WaitForRequests(2));
    auto track = server.Requests("/vs/track");
    ASSERT_EQ(track.size(), 1u);
    EXPECT_EQ(track[0].body, "query_id=q&product_id=s1&action=click-external&product_display_index=3&corpus=en-us");
    EXPECT_TRUE(logs.Contains("Sending POST to " + server.Url("/vs/track")));

    logs.Clear();
    // Still connected here, so it is the empty query id alone that stops the post; the track count
    // stays at 1.
    client.VisualSearchTracking("", "s1", "V", 0);
    EXPECT_TRUE(logs.Contains("query_id Empty")) << logs.Dump();
    EXPECT_EQ(VSErrors("POST REQUEST - ERROR CONNECT"), 1u);
    scene.StepFrames(30);
    EXPECT_EQ(server.Requests("/vs/track").size(), 1u);
}

TEST_F(VisualSearchAPITest, ANewFindAbortsThePendingOneButTryOutsAbortNothing) {
    ScriptedAnswer late = ScriptedAnswer::Status(200, "{\"QueryId\": \"late\", \"Products\": []}");
    // Keeps the first find pending long enough to be replaced. The second find gets the same
    // delayed answer and waits it out.
    late.delay = std::chrono::milliseconds(300);
    server.Answer("/vs/find", late);
    int first = 0;
    client.SendImageForVisualSearch({{0.f, 0.f}, {1.f, 1.f}}, [&](Products) { ++first; });
    auto pending = client.boundingLoader;
    ASSERT_NE(pending, nullptr);
    client.CancelVSTryOuts(-1);
    EXPECT_EQ(client.boundingLoader, pending);
    auto second = Find();
    ASSERT_TRUE(second && *second);
    // Gives the aborted find time to answer by mistake before its counter is read.
    scene.StepFrames(30);
    EXPECT_EQ(first, 0);  // aborted: no answer and no error
    EXPECT_EQ(VSErrors("POST REQUEST"), 0u);
}

TEST_F(VisualSearchAPITest, TheTokenRequestConnectsOnAnAnswerAndFailsOnAnEmptyOne) {
    client._connected = false;
    server.Answer("/api/v1/token", ScriptedAnswer::Status(200, "{\"access_token\": \"abc\"}"));
    // Points the token request at the local server, so it must be written before the first
    // VSAuthenticate.
    scene.WriteResource("vstokenhost.txt", server.Url(""));
    std::optional<bool> result;
    client.VSAuthenticate("", [&](bool ok) { result = ok; });
    ASSERT_TRUE(scene.RunUntilReal([&] { return result.has_value(); }, 10));
    EXPECT_TRUE(*result);
    EXPECT_TRUE(client._connected);

    server.Answer("/api/v1/token", ScriptedAnswer::Status(200, ""));
    client._connected = false;
    result.reset();
    // The address passed in is kept as the client's _apiUrl even though the authentication itself
    // fails.
    client.VSAuthenticate("https://vs.example/other/", [&](bool ok) { result = ok; });
    ASSERT_TRUE(scene.RunUntilReal([&] { return result.has_value(); }, 10));
    EXPECT_FALSE(*result);
    EXPECT_EQ(client._apiUrl, "https://vs.example/other/");
    EXPECT_EQ(VSErrors("AUTHENTICATE - ERROR CONNECT"), 1u);

    // A refused token request fails without a report; one that gets no answer is reported.
    server.Answer("/api/v1/token", ScriptedAnswer::Status(401, "no"));
    result.reset();
    client.VSAuthenticate("", [&](bool ok) { result = ok; });
    ASSERT_TRUE(scene.RunUntilReal([&] { return result.has_value(); }, 10));
    EXPECT_FALSE(*result);
    // The log isn't cleared in between, so the 1 is still the report of the empty answer and the
    // 401 has added none.
    EXPECT_EQ(VSErrors("AUTHENTICATE"), 1u);
    server.Answer("/api/v1/token", ScriptedAnswer::Dropped());
    result.reset();
    client.VSAuthenticate("", [&](bool ok) { result = ok; });
    ASSERT_TRUE(scene.RunUntilReal([&] { return result.has_value(); }, 10));
    EXPECT_FALSE(*result);
    // Matches the full text of the report for a dropped connection; the earlier empty-answer
    // report is worded differently and isn't counted.
    EXPECT_EQ(logs.Count("Register Error: VS L: AUTHENTICATE - ERROR CONNECT D: EMPTY CALL CODE: 0"), 1u);
}

}  // namespace
