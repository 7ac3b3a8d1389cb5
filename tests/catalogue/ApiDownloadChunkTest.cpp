/*
 * Sends real requests from ApiDownloadChunk to a local server with scripted answers, and checks
 * retries, error texts, headers, caching and picture loading. Answers arrive in real time, while
 * the pause before a re-issue counts on the simulated clock, so Run steps frames until a callback
 * has come or a real time limit is reached. Calls collects what the callbacks report, and
 * ReloadClock notes when re-issues start. Settle then lets more time pass, so that a surplus
 * request or second callback would show. The picture tests use the same fixture with a callback of
 * their own.
 */
#include "catalogue/ApiDownloadChunk.h"

#include "catalogue/ApiV2.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using zelto::ApiDownloadChunk;
using zelto::test::ScriptedAnswer;

// Collects the outcome of one request. The callbacks keep a pointer to the object, so it must stay
// in place and live until the request has ended.
struct Calls {
    std::vector<std::string> results;
    std::vector<std::pair<std::string, int>> errors;
    std::vector<int> indexes;

    ApiDownloadChunk::TextCallback Text() {
        return [this](const std::string& text) { results.push_back(text); };
    }
    ApiDownloadChunk::BytesCallback Bytes() {
        // Stores the bytes as a string, so byte and text results can be compared in the same way.
        return [this](const std::vector<uint8_t>& bytes) { results.emplace_back(bytes.begin(), bytes.end()); };
    }
    ApiDownloadChunk::ErrorCallback Error() {
        return [this](const std::string& message, int status) { errors.emplace_back(message, status); };
    }
    // Here and in IndexedError the index goes into the one list, so a test can check that the
    // number given to Get comes back on success and on failure alike.
    ApiDownloadChunk::IndexedResultCallback<std::string> IndexedText() {
        return [this](const std::string& text, int index) {
            results.push_back(text);
            indexes.push_back(index);
        };
    }
    ApiDownloadChunk::IndexedErrorCallback IndexedError() {
        return [this](const std::string& message, int status, int index) {
            errors.emplace_back(message, status);
            indexes.push_back(index);
        };
    }
    // Counts results and errors together; above zero means the request has reported, whichever way
    // it went.
    size_t ended() const { return results.size() + errors.size(); }
};

// Simulated time at each "Try reload" line: the moment a re-issue starts.
class ReloadClock {
public:
    // Knows a re-issue by the exact text of its log line, so a change to that wording would leave
    // the list empty.
    explicit ReloadClock(engine::Engine& engine) : clock_(engine.clock()) {
        sink_ = engine::PlatformLog::AddSink([this](const engine::LogEntry& e) {
            if (e.message == "===============> Try reload") times_.push_back(clock_->Now());
        });
    }
    // The sink holds a pointer to this object and must be gone before the object is.
    ~ReloadClock() { engine::PlatformLog::RemoveSink(sink_); }
    const std::vector<double>& times() const { return times_; }

private:
    std::shared_ptr<engine::SharedClock> clock_;
    std::vector<double> times_;
    int sink_;
};

class ApiDownloadChunkTest : public ::testing::Test {
protected:
    ApiDownloadChunkTest() {
        // Re-issues are queued on the hub; without one a failure is reported at once, as the
        // no-hub test shows.
        scene.CreateHub();
        scene.Load();
    }

    // Frames on the simulated clock while the real network answers; bounded in real time.
    bool Run(const std::function<bool()>& done, double realSeconds = 20) {
        // False means that the time ran out. Callers put it into ASSERT_TRUE, so the checks after
        // it can rely on the callback having come.
        return scene.RunUntilReal(done, realSeconds);
    }
    // Lets any stray re-issue or callback show itself: simulated time passes, and a little real time.
    void Settle(double simulatedSeconds = 12) {
        // Ends at the simulated time or after 5 real seconds, whichever is first. The 12 s default
        // is longer than both pauses tested, 3 s and 5 s, so one more re-issue would fall within
        // it.
        double end = now() + simulatedSeconds;
        scene.RunUntilReal([&] { return now() >= end; }, 5);
    }
    double now() { return scene.engine().clock()->Now(); }
    std::string Url(std::string_view path) { return server.Url(path); }

    zelto::test::SteppedScene scene;
    zelto::test::LocalHttpServer server;
    ApiDownloadChunk chunk;
};

TEST_F(ApiDownloadChunkTest, FailingCallsAreReissuedAfterTheirPauseThenReportedOnce) {
    struct Case {
        const char* label;
        double pause;
        std::function<void(ApiDownloadChunk&, const std::string&, Calls&)> call;
    } cases[] = {
        {"BGet", 3.0,
         [](ApiDownloadChunk& c, const std::string& url, Calls& calls) {
             c.BGet(url, "cookie", calls.Text(), calls.Error(), 3);
         }},
        {"GenericByteGet", 5.0,
         [](ApiDownloadChunk& c, const std::string& url, Calls& calls) {
             c.GenericByteGet(url, calls.Bytes(), calls.Error(), 3);
         }},
    };
    for (const auto& c : cases) {
        std::string path = std::string("/") + c.label;
        // Each kind gets a path of its own, so the server counts its requests separately.
        server.Answer(path, ScriptedAnswer::Status(500, "down"));
        ReloadClock reloads(scene.engine());
        Calls calls;
        double started = now();
        c.call(chunk, Url(path), calls);
        ASSERT_TRUE(Run([&] { return calls.ended() > 0; })) << c.label;
        Settle();

        // The 3 retries come on top of the first request, which makes 4 requests and 3 reload
        // lines.
        EXPECT_EQ(server.Requests(path).size(), 4u) << c.label;
        ASSERT_EQ(reloads.times().size(), 3u) << c.label;
        double previous = started;
        for (double t : reloads.times()) {
            // Only a lower bound: the gap also holds the time the failing request itself took. The
            // first gap is measured from the call.
            EXPECT_GE(t - previous, c.pause) << c.label;
            previous = t;
        }
        EXPECT_TRUE(calls.results.empty());
        EXPECT_EQ(calls.errors, (std::vector<std::pair<std::string, int>>{{"Internal Server Error [Finished]", 500}}))
            << c.label;
    }
}

TEST_F(ApiDownloadChunkTest, EachKindReportsItsLastFailureInItsOwnWords) {
    // The post without a cookie argument takes its token from this static field. The field is
    // shared by all tests, so it is emptied again at the end.
    zelto::ApiV2::CurrToken = "session-token";
    struct Case {
        const char* path;
        std::function<void(ApiDownloadChunk&, const std::string&, Calls&)> call;
        std::string message;
    } cases[] = {
        {"/get",
         [](auto& c, auto& url, auto& calls) {
             // The word template is needed because c has a deduced type; without it the < would be
             // read as less-than.
             c.template Get<std::string>(url, "", 7, calls.IndexedText(), calls.IndexedError(), "", nullptr, 1);
         },
         "Not Found"},
        {"/xml", [](auto& c, auto& url, auto& calls) { c.GetXml(url, calls.Bytes(), calls.Error(), 1); }, "Not Found"},
        {"/bget", [](auto& c, auto& url, auto& calls) { c.BGet(url, "x", calls.Text(), calls.Error(), 1); },
         "Not Found [Finished]"},
        {"/bytes", [](auto& c, auto& url, auto& calls) { c.GenericByteGet(url, calls.Bytes(), calls.Error(), 1); },
         "Not Found [Finished]"},
        {"/generic", [](auto& c, auto& url, auto& calls) { c.GenericGet(url, calls.Text(), calls.Error(), 1); },
         "Not Found [Finished]"},
        {"/post", [](auto& c, auto& url, auto& calls) { c.BPost(url, "{}", calls.Text(), calls.Error(), 1); },
         "Not Found"},
    };
    // Sized once before any callback is made, because growing the vector later would move the
    // recorders the callbacks point to.
    std::vector<Calls> calls(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        server.Answer(cases[i].path, ScriptedAnswer::Status(404));
        cases[i].call(chunk, Url(cases[i].path), calls[i]);
    }
    ASSERT_TRUE(Run([&] {
        for (const auto& c : calls) {
            if (c.ended() == 0) return false;
        }
        return true;
    }));
    Settle();
    for (size_t i = 0; i < std::size(cases); ++i) {
        // One retry each: the first request and a single re-issue.
        EXPECT_EQ(server.Requests(cases[i].path).size(), 2u) << cases[i].path;
        EXPECT_EQ(calls[i].errors, (std::vector<std::pair<std::string, int>>{{cases[i].message, 404}}))
            << cases[i].path;
    }
    // The caller's index arrives once although the request went out twice, so the failed first try
    // was not reported.
    EXPECT_EQ(calls[0].indexes, std::vector<int>{7});
    zelto::ApiV2::CurrToken.clear();
}

TEST_F(ApiDownloadChunkTest, NoRetriesMeansOneRequestAndNoReload) {
    server.Answer("/once", ScriptedAnswer::Status(503));
    ReloadClock reloads(scene.engine());
    Calls calls;
    chunk.BGet(Url("/once"), "x", calls.Text(), calls.Error(), 0);
    ASSERT_TRUE(Run([&] { return calls.ended() > 0; }));
    // Longer than the 3 s pause of BGet, so a re-issue would have started by now.
    Settle(4);
    EXPECT_EQ(server.Count(), 1u);
    EXPECT_TRUE(reloads.times().empty());
    EXPECT_EQ(calls.errors, (std::vector<std::pair<std::string, int>>{{"Service Unavailable [Finished]", 503}}));
}

TEST_F(ApiDownloadChunkTest, ARecoveringServerEndsInTheResult) {
    // The two queued failures are used up first, then the standing answer applies. The third
    // request succeeds, so one of the three retries stays unused.
    server.Queue("/settings", ScriptedAnswer::Status(500), 2);
    server.Answer("/settings", ScriptedAnswer::Status(200, "enciphered settings"));
    Calls calls;
    chunk.BGet(Url("/settings"), "x", calls.Text(), calls.Error(), 3);
    ASSERT_TRUE(Run([&] { return calls.ended() > 0; }));
    Settle(4);
    EXPECT_EQ(server.Count(), 3u);
    EXPECT_EQ(calls.results, std::vector<std::string>{"enciphered settings"});
    EXPECT_TRUE(calls.errors.empty());
}

TEST_F(ApiDownloadChunkTest, NotModifiedCountsAsSuccess) {
    server.Answer("/nm", ScriptedAnswer::Status(304));
    Calls bget, get;
    // Three retries are allowed but none is used: the two calls make two requests, which shows
    // that a 304 is not treated as a failure.
    chunk.BGet(Url("/nm"), "x", bget.Text(), bget.Error(), 3);
    chunk.Get<std::string>(Url("/nm"), "", 0, get.IndexedText(), get.IndexedError(), "", nullptr, 3);
    ASSERT_TRUE(Run([&] { return bget.ended() > 0 && get.ended() > 0; }));
    EXPECT_EQ(bget.results.size(), 1u);
    EXPECT_EQ(get.results.size(), 1u);
    EXPECT_EQ(server.Count(), 2u);
}

TEST_F(ApiDownloadChunkTest, NoAnswerIsAnEmptyCall) {
    server.Answer("/drop", ScriptedAnswer::Dropped());
    Calls bget, get, post;
    chunk.BGet(Url("/drop"), "x", bget.Text(), bget.Error(), 0);
    // A dropped connection has no status, so the error carries 0, and its text is the same for all
    // three kinds, without " [Finished]".
    chunk.Get<std::string>(Url("/drop"), "", 3, get.IndexedText(), get.IndexedError(), "", nullptr, 0);
    chunk.BPost(Url("/drop"), "x-cookie", "{}", post.Text(), post.Error(), 0);
    ASSERT_TRUE(Run([&] { return bget.ended() && get.ended() && post.ended(); }));
    using Errors = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(bget.errors, (Errors{{"EMPTY CALL", 0}}));
    EXPECT_EQ(get.errors, (Errors{{"EMPTY CALL", 0}}));
    EXPECT_EQ(get.indexes, std::vector<int>{3});
    EXPECT_EQ(post.errors, (Errors{{"EMPTY CALL", 0}}));
    // The GETs allow the client's own resend of a dropped request; the POST leaves it at the default, off.
    EXPECT_EQ(server.Count(), 5u);
}

TEST_F(ApiDownloadChunkTest, AnEmptySuccessFailsTheKindsThatNeedABody) {
    server.Answer("/empty", ScriptedAnswer::Status(200, ""));
    Calls text, bytes, plain;
    chunk.GenericGet(Url("/empty"), text.Text(), text.Error(), 1);
    chunk.GenericByteGet(Url("/empty"), bytes.Bytes(), bytes.Error(), 1);
    chunk.BGet(Url("/empty"), "x", plain.Text(), plain.Error(), 1);
    ASSERT_TRUE(Run([&] { return text.ended() && bytes.ended() && plain.ended(); }));
    Settle(8);
    using Errors = std::vector<std::pair<std::string, int>>;
    // The message is built from the status, so an empty body is reported as "OK" with code 200 and
    // still counts as a failure.
    EXPECT_EQ(text.errors, (Errors{{"OK [Finished]", 200}}));
    EXPECT_EQ(bytes.errors, (Errors{{"OK [Finished]", 200}}));
    EXPECT_EQ(plain.results, std::vector<std::string>{""});
    // GenericGet and GenericByteGet are each tried twice, and BGet accepts the empty body the
    // first time: 2 + 2 + 1 = 5.
    EXPECT_EQ(server.Count(), 5u);
}

TEST_F(ApiDownloadChunkTest, GetSendsTokenAndContentTypeOnlyWhenGiven) {
    server.Answer("/catalogue", ScriptedAnswer::Status(200, std::string(300000, 'c')));
    Calls bare, full;
    std::vector<float> progress;
    chunk.Get<std::string>(Url("/catalogue"), "", 0, bare.IndexedText(), bare.IndexedError(), "", nullptr, 3);
    chunk.Get<std::string>(
        Url("/catalogue"), "tok", 2, full.IndexedText(), full.IndexedError(), "application/json",
        [&](float received) { progress.push_back(received); }, 3);
    ASSERT_TRUE(Run([&] { return bare.ended() && full.ended(); }));
    auto seen = server.Requests("/catalogue");
    ASSERT_EQ(seen.size(), 2u);
    // Both requests run at the same time and may arrive in either order, so they are told apart by
    // the Token header.
    const auto& withoutHeaders = seen[0].HasHeader("Token") ? seen[1] : seen[0];
    const auto& withHeaders = seen[0].HasHeader("Token") ? seen[0] : seen[1];
    EXPECT_FALSE(withoutHeaders.HasHeader("Token"));
    EXPECT_FALSE(withoutHeaders.HasHeader("Content-Type"));
    EXPECT_EQ(withHeaders.Header("Token"), "tok");
    EXPECT_EQ(withHeaders.Header("Content-Type"), "application/json");
    EXPECT_EQ(full.indexes, std::vector<int>{2});
    ASSERT_EQ(full.results.size(), 1u);
    EXPECT_EQ(full.results[0].size(), 300000u);
    ASSERT_FALSE(progress.empty());
    // The progress value is the number of bytes received so far, not a share between 0 and 1.
    EXPECT_EQ(progress.back(), 300000.0f);
}

TEST_F(ApiDownloadChunkTest, GetCanHandBackBytes) {
    // The length is given because the first byte is zero and would otherwise end the string at
    // once.
    server.Answer("/raw", ScriptedAnswer::Status(200, std::string("\x00\x01\x02", 3)));
    std::vector<uint8_t> bytes;
    bool done = false;
    chunk.Get<std::vector<uint8_t>>(
        Url("/raw"), "", 0, [&](const std::vector<uint8_t>& b, int) { bytes = b, done = true; },
        [&](const std::string&, int, int) { done = true; }, "", nullptr, 0);
    ASSERT_TRUE(Run([&] { return done; }));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 1, 2}));
}

TEST_F(ApiDownloadChunkTest, PostsCarryTheirAuthorisationHeaderAndRawBody) {
    zelto::ApiV2::CurrToken = "current-token";
    server.Answer("/auth", ScriptedAnswer::Status(200, "answer"));
    Calls a, b, c;
    // The three forms in turn: header name with value and body, cookie value with body, and body
    // alone. The second fills in the name X-Cookie itself, and the third sends CurrToken in Token.
    chunk.BPost(Url("/auth"), "X-Cookie", "enciphered-time", "{\"a\":1}", a.Text(), a.Error(), 3);
    chunk.BPost(Url("/auth"), "enciphered-time", "cookie-body", b.Text(), b.Error(), 3);
    chunk.BPost(Url("/auth"), "token-body", c.Text(), c.Error(), 3);
    ASSERT_TRUE(Run([&] { return a.ended() && b.ended() && c.ended(); }));
    EXPECT_EQ(a.results, std::vector<std::string>{"answer"});
    auto seen = server.Requests("/auth");
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& r : seen) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.Header("Content-Type"), "application/json");
        // The requests may arrive in any order, so the body tells which form was used.
        if (r.body == "token-body") {
            EXPECT_EQ(r.Header("Token"), "current-token");
            EXPECT_FALSE(r.HasHeader("X-Cookie"));
        } else {
            EXPECT_TRUE(r.body == "{\"a\":1}" || r.body == "cookie-body") << r.body;
            EXPECT_EQ(r.Header("X-Cookie"), "enciphered-time");
        }
    }
    zelto::ApiV2::CurrToken.clear();
}

TEST_F(ApiDownloadChunkTest, SettingsGetsAreNeverAnsweredFromTheCacheButXmlGetsMayBe) {
    server.Handle("/lang", [](const zelto::test::ReceivedRequest& r) {
        // Answers 304 when the caller already holds the version tagged "l1", as a server does for
        // a cached copy.
        if (r.Header("If-None-Match") == "\"l1\"") return ScriptedAnswer::Status(304);
        ScriptedAnswer a = ScriptedAnswer::Status(200, "<ArrayOfTextObject/>");
        a.headers = {{"ETag", "\"l1\""}};
        return a;
    });
    for (int i = 0; i < 2; ++i) {
        Calls xml, settings;
        chunk.GetXml(Url("/lang"), xml.Bytes(), xml.Error(), 3);
        // Each request is awaited before the next is sent, so seen keeps this order: XML,
        // settings, XML, settings.
        ASSERT_TRUE(Run([&] { return xml.ended() > 0; }));
        chunk.BGet(Url("/lang"), "x", settings.Text(), settings.Error(), 3);
        ASSERT_TRUE(Run([&] { return settings.ended() > 0; }));
        // In the second round the server sends only a 304 to the XML get, yet the caller receives
        // the full text from the stored copy.
        EXPECT_EQ(xml.results, std::vector<std::string>{"<ArrayOfTextObject/>"}) << i;
        EXPECT_EQ(settings.results, std::vector<std::string>{"<ArrayOfTextObject/>"}) << i;
    }
    auto seen = server.Requests("/lang");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[2].HasHeader("If-None-Match"));  // the second XML get revalidates its copy
    EXPECT_FALSE(seen[1].HasHeader("If-None-Match"));
    EXPECT_FALSE(seen[3].HasHeader("If-None-Match"));
    EXPECT_EQ(seen[1].Header("X-Cookie"), "x");
    EXPECT_EQ(seen[1].Header("Content-Type"), "application/json");
}

class ApiDownloadChunkImageTest : public ApiDownloadChunkTest {
protected:
    // Width and height differ, 3 by 2, so a mix-up of the two would be noticed.
    static std::string Png() {
        engine::Texture2D t(3, 2);
        t.Fill({10, 20, 30, 255});
        auto png = t.EncodeToPNG().value();
        return {png.begin(), png.end()};
    }
    // Counts the calls apart from the texture, because a failed load also calls back, with null,
    // and must not be mistaken for one still running.
    ApiDownloadChunk::ImageCallback Into() {
        return [this](std::shared_ptr<engine::Texture2D> texture) {
            ++callbacks;
            received = std::move(texture);
        };
    }
    int callbacks = 0;
    std::shared_ptr<engine::Texture2D> received;
};

TEST_F(ApiDownloadChunkImageTest, APictureBecomesATexture) {
    ScriptedAnswer a = ScriptedAnswer::Status(200, Png());
    a.headers = {{"Content-Type", "image/png"}};
    server.Answer("/img.png", a);
    chunk.GetImg(Url("/img.png"), Into());
    ASSERT_TRUE(Run([&] { return callbacks > 0; }));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->width(), 3);
    EXPECT_EQ(received->height(), 2);
    chunk.Cancel();  // after the end: nothing happens
    Settle(1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(received);
}

// Each address is fetched once a run: asks while the fetch runs share it, later asks get the same texture
// before GetImg returns, and the server sees one request.
TEST_F(ApiDownloadChunkImageTest, APictureIsFetchedOnceAndSharedByEveryAsk) {
    ScriptedAnswer a = ScriptedAnswer::Status(200, Png());
    a.headers = {{"Content-Type", "image/png"}};
    server.Answer("/once.png", a);
    // A second loader object: the sharing must work across objects, not just within one.
    ApiDownloadChunk other;
    std::shared_ptr<engine::Texture2D> second;
    chunk.GetImg(Url("/once.png"), Into());
    other.GetImg(Url("/once.png"), [&](std::shared_ptr<engine::Texture2D> t) { second = std::move(t); });
    ASSERT_TRUE(Run([&] { return callbacks > 0 && second; }));
    // Compares pointers: both hold the very same texture, not two equal ones.
    EXPECT_EQ(received, second);
    ApiDownloadChunk later;
    std::shared_ptr<engine::Texture2D> third;
    later.GetImg(Url("/once.png"), [&](std::shared_ptr<engine::Texture2D> t) { third = std::move(t); });
    // No frame is run between the ask and this check, so the texture can only have come during the
    // call.
    EXPECT_EQ(third, received) << "delivered at once";
    Settle(1);
    EXPECT_EQ(server.Requests("/once.png").size(), 1u);
}

TEST_F(ApiDownloadChunkImageTest, AFailedFetchIsNotKeptAndTheNextAskFetchesAgain) {
    server.Answer("/flaky.png", ScriptedAnswer::Status(503, "busy"));
    chunk.GetImg(Url("/flaky.png"), Into());
    // One answer of 503 ends the fetch with a callback. Picture loads are not re-issued, so the
    // two asks add up to the two requests counted below.
    ASSERT_TRUE(Run([&] { return callbacks > 0; }));
    EXPECT_FALSE(received);
    ScriptedAnswer a = ScriptedAnswer::Status(200, Png());
    a.headers = {{"Content-Type", "image/png"}};
    server.Answer("/flaky.png", a);
    chunk.GetImg(Url("/flaky.png"), Into());
    ASSERT_TRUE(Run([&] { return callbacks > 1; }));
    EXPECT_TRUE(received);
    EXPECT_EQ(server.Requests("/flaky.png").size(), 2u);
}

TEST_F(ApiDownloadChunkImageTest, AnythingButAPictureGivesNoTexture) {
    // A real picture sent as text/html: the content type alone must turn it down. Under "/missing"
    // the bytes are good too, but the status is 404.
    ScriptedAnswer page = ScriptedAnswer::Status(200, Png());
    page.headers = {{"Content-Type", "text/html"}};
    server.Answer("/portal", page);
    server.Answer("/missing", ScriptedAnswer::Status(404, Png()));
    server.Answer("/garbage", ScriptedAnswer::Status(200, "not a picture"));
    server.Answer("/drop", ScriptedAnswer::Dropped());
    for (const char* path : {"/portal", "/missing", "/garbage", "/drop"}) {
        callbacks = 0;
        // Starts with a texture in place, so finding none afterwards shows that the callback
        // passed null.
        received = std::make_shared<engine::Texture2D>();
        ApiDownloadChunk loader;
        loader.GetImg(Url(path), Into());
        ASSERT_TRUE(Run([&] { return callbacks > 0; })) << path;
        EXPECT_FALSE(received) << path;
    }
    EXPECT_EQ(server.Requests("/missing").size(), 1u);  // no re-issue
}

TEST_F(ApiDownloadChunkImageTest, CancelDuringASlowRequestGivesNoTexture) {
    ScriptedAnswer slow = ScriptedAnswer::Status(200, Png());
    slow.delay = 3s;
    server.Answer("/slow.png", slow);
    chunk.GetImg(Url("/slow.png"), Into());
    // The request must have reached the server before Cancel, or this would test the same as
    // cancelling before it leaves.
    ASSERT_TRUE(server.WaitForRequests(1));
    chunk.Cancel();
    auto started = std::chrono::steady_clock::now();
    // The limit of 2 s is shorter than the 3 s delay of the answer, so a callback in time can only
    // come from the cancel.
    ASSERT_TRUE(Run([&] { return callbacks > 0; }, 2));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_FALSE(received);
}

TEST_F(ApiDownloadChunkImageTest, CancelBeforeTheRequestLeavesGivesNoTexture) {
    server.Answer("/img.png", ScriptedAnswer::Status(200, Png()));
    chunk.GetImg(Url("/img.png"), Into());
    // No frame runs after GetImg, so the cancel meets a request that has not been sent. The
    // callback must come all the same, with no texture, or the caller would wait for good.
    chunk.Cancel();
    ASSERT_TRUE(Run([&] { return callbacks > 0; }));
    EXPECT_FALSE(received);
    chunk.Cancel();  // nothing left to cancel
    ApiDownloadChunk idle;
    idle.Cancel();
}

TEST(ApiDownloadChunkNameTest, NamesByIndex) {
    const char* names[] = {"PRODCUTS", "HIGHLIGHTS", "GETSTARTED", "NEWPRODUCTS", "CATEGORIES"};
    // The names are compared letter by letter, so "PRODCUTS" has to be spelled this way here. An
    // index outside 0 to 4 gives the empty text.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ApiDownloadChunk::GetName(i), names[i]);
    EXPECT_EQ(ApiDownloadChunk::GetName(5), "");
    EXPECT_EQ(ApiDownloadChunk::GetName(-1), "");
}

TEST(ApiDownloadChunkNoHubTest, WithoutTheHubAFailureIsReportedAtOnce) {
    zelto::test::SteppedScene scene;  // no hub: nowhere to queue a re-issue
    scene.Load();
    zelto::test::LocalHttpServer server;
    server.Answer("/x", ScriptedAnswer::Status(500));
    Calls calls;
    // The loader is a temporary, destroyed at the end of this statement, before the answer is
    // awaited. The callbacks must still arrive without it.
    ApiDownloadChunk().BGet(server.Url("/x"), "x", calls.Text(), calls.Error(), 3);
    ASSERT_TRUE(scene.RunUntilReal([&] { return calls.ended() > 0; }, 10));
    // One request although three retries are allowed.
    EXPECT_EQ(server.Count(), 1u);
    EXPECT_EQ(calls.errors, (std::vector<std::pair<std::string, int>>{{"Internal Server Error [Finished]", 500}}));
}

TEST(ApiDownloadChunkSessionTest, SessionJsonWritesItsTwoTexts) {
    ApiDownloadChunk::SessionJson session("2", "device-1");
    // Compares the exact text, so key names, their order and the lack of spaces all count, and the
    // platform is written as a string and not as a number.
    EXPECT_EQ(platform::ToJson(session), R"({"platform":"2","uuid":"device-1"})");
}

}  // namespace
