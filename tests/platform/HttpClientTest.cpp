/*
 * Runs the HTTP client against servers on the loopback address and checks both what the caller
 * gets and what the server received. A request is created, configured and then sent with a context
 * and the client. The network works in the background, and the completion callback runs only when
 * the test drains the context. The fixture's helpers wrap this cycle: one sends and hands back a
 * live record, another also waits for the end. Answers are scripted on the server before the
 * request goes out.
 */
#include "platform/HttpClient.h"

#include "platform/Archive.h"
#include "platform/Cipher.h"

#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::HttpMethod;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::HttpState;
using zelto::test::ScriptedAnswer;

// Collects what the completion callback saw. The callback count tells a missing completion from a
// repeated one, and the response stays empty when a request ended without an answer.
struct Outcome {
    int callbacks = 0;
    HttpState state = HttpState::Initial;
    std::optional<HttpResponse> response;
    std::thread::id thread;
};

class HttpClientTest : public ::testing::Test {
protected:
    // Real time, bounded: the network does its work while the test drains the context as the main loop would.
    bool DrainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        // The condition is tested before the deadline, so one met by the last drain still counts.
        // Callbacks run inside Drain on this thread, which is why conditions can read their
        // results without a lock.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            context->Drain();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // The callback holds its own share of the record, so a completion that runs after the test has
    // let go of it still writes to live memory. It is set before sending, so that no completion
    // can be missed.
    std::shared_ptr<Outcome> Send(const std::shared_ptr<HttpRequest>& request) {
        auto outcome = std::make_shared<Outcome>();
        request->SetOnFinished([outcome](HttpRequest& r) {
            ++outcome->callbacks;
            outcome->state = r.State();
            outcome->response = r.Response();
            outcome->thread = std::this_thread::get_id();
        });
        request->Send(context, client);
        return outcome;
    }

    // The extra drain after the first completion lets a repeated one show up in the count. When
    // the wait runs out, the failure is recorded with the URL and the record comes back without a
    // response, so callers assert on the response before reading it.
    Outcome Fetch(const std::shared_ptr<HttpRequest>& request) {
        auto outcome = Send(request);
        EXPECT_TRUE(DrainUntil([&] { return outcome->callbacks > 0; })) << request->Url();
        context->Drain();
        return *outcome;
    }

    std::shared_ptr<HttpRequest> Get(std::string_view path) {
        return HttpRequest::Create(HttpMethod::Get, server.Url(path));
    }

    // Members are destroyed in reverse order, so the client goes first, while the context and the
    // server still exist.
    zelto::test::LocalHttpServer server;
    std::shared_ptr<engine::SyncContext> context = std::make_shared<engine::SyncContext>();
    platform::HttpClient client;
};

TEST_F(HttpClientTest, GetDeliversStatusHeadersAndBody) {
    ScriptedAnswer answer = ScriptedAnswer::Status(200, "hello");
    // Two headers of the same name must stay separate: each cookie is expected as its own entry,
    // in the order sent.
    answer.headers = {{"X-Thing", "One"}, {"Set-Cookie", "a=1; Path=/"}, {"Set-Cookie", "b=2"}};
    server.Answer("/hello", answer);
    auto request = Get("/hello?x=1");
    request->SetHeader("Token", "abc");
    request->SetHeader("token", "def");  // replaces, whatever the case
    Outcome out = Fetch(request);

    ASSERT_EQ(out.callbacks, 1);
    EXPECT_EQ(out.state, HttpState::Finished);
    ASSERT_TRUE(out.response);
    EXPECT_EQ(out.response->statusCode, 200);
    EXPECT_EQ(out.response->statusText, "OK");
    EXPECT_EQ(out.response->BodyText(), "hello");
    EXPECT_EQ(out.response->FirstHeader("x-thing"), "One");
    EXPECT_EQ(out.response->Cookies(), (std::vector<std::string>{"a=1; Path=/", "b=2"}));
    // Response header names arrive in lower case, whatever case the server used.
    for (const auto& [name, value] : out.response->headers) {
        for (char c : name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << name;
    }
    auto seen = server.Requests("/hello");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].query, "x=1");
    EXPECT_EQ(seen[0].Header("Token"), "def");
}

TEST_F(HttpClientTest, StatusTextIsTheReasonPhraseOfTheStatusLine) {
    ScriptedAnswer custom = ScriptedAnswer::Status(404, "gone");
    custom.reason = "Nowhere To Be Found";
    server.Answer("/custom", custom);
    server.Answer("/plain", ScriptedAnswer::Status(500));
    Outcome a = Fetch(Get("/custom"));
    ASSERT_TRUE(a.response);
    // An error status is still a finished request. The state tells whether an answer came, while
    // IsSuccess judges its status code.
    EXPECT_EQ(a.state, HttpState::Finished);
    EXPECT_EQ(a.response->statusText, "Nowhere To Be Found");
    EXPECT_EQ(a.response->BodyText(), "gone");
    EXPECT_FALSE(a.response->IsSuccess());
    Outcome b = Fetch(Get("/plain"));
    ASSERT_TRUE(b.response);
    EXPECT_EQ(b.response->statusCode, 500);
    EXPECT_EQ(b.response->statusText, "Internal Server Error");
}

TEST_F(HttpClientTest, CompletionRunsOnlyWhenTheContextIsDrained) {
    server.Answer("/x", ScriptedAnswer::Status(200, "x"));
    auto outcome = Send(Get("/x"));
    ASSERT_TRUE(server.WaitForRequests(1));
    // Gives the answer time to arrive. Nothing drains the context meanwhile, so a count of 0 shows
    // that the completion is held back.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(outcome->callbacks, 0);
    ASSERT_TRUE(DrainUntil([&] { return outcome->callbacks > 0; }));
    // The callback runs on the thread that drains, not on one that does the network work.
    EXPECT_EQ(outcome->thread, std::this_thread::get_id());
}

// The request heads as they came over the wire, for what the shared test server's parser drops (a
// header sent with an empty value). Answers each request with an empty 200.
class RawHeads {
public:
    // Binds to port 0, so the system picks a free port, which getsockname then reads back.
    // Listening starts before the thread does, so a client can connect as soon as the constructor
    // returns. The thread serves the given number of connections, one after another, and then
    // ends.
    explicit RawHeads(int count) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
        listen(listener_, count);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, count] {
            for (int i = 0; i < count; ++i) {
                int peer = accept(listener_, nullptr, nullptr);
                if (peer < 0) return;
                std::string head;
                char buffer[1024];
                // A head may arrive in several pieces, so reading goes on until the blank line
                // that ends it, or until the peer closes.
                while (head.find("\r\n\r\n") == std::string::npos) {
                    ssize_t n = read(peer, buffer, sizeof buffer);
                    if (n <= 0) break;
                    head.append(buffer, static_cast<size_t>(n));
                }
                {
                    // The head is stored before the answer is written, so once a client has its
                    // answer, Heads already includes that request. The extra 2 keeps the line
                    // break of the last header, which lets a search for a whole header line match
                    // there too.
                    std::lock_guard lock(mutex_);
                    heads_.push_back(head.substr(0, head.find("\r\n\r\n") + 2));
                }
                // Closing after each answer makes the next request open a new connection. The loop
                // needs that, as it reads one head per accepted connection.
                const char* answer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                (void)!write(peer, answer, std::char_traits<char>::length(answer));
                close(peer);
            }
        });
    }
    ~RawHeads() {
        // On Linux the shutdown wakes a thread blocked in accept, which then fails and ends the
        // loop. Without it, the join could wait forever when fewer requests came than announced.
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        if (thread_.joinable()) thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Returns a copy made under the lock, so the caller can walk through it while the thread may
    // still be adding heads.
    std::vector<std::string> Heads() const {
        std::lock_guard lock(mutex_);
        return heads_;
    }

private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> heads_;
};

std::string LowerText(std::string text) {
    // The cast to unsigned char is needed because std::tolower has undefined behaviour for
    // negative values other than EOF.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST_F(HttpClientTest, ABodyWithoutItsOwnTypeGoesWithoutContentTypeOrExpect) {
    // One connection for each of the three methods below.
    RawHeads wire(3);
    for (auto method : {HttpMethod::Put, HttpMethod::Post, HttpMethod::Delete}) {
        auto r = HttpRequest::Create(method, wire.Url("/raw"));
        if (method != HttpMethod::Delete) r->SetRawBody(std::string_view("<x/>"));
        r->SetHeader("accept", "application/xml");
        EXPECT_EQ(Fetch(r).state, HttpState::Finished);
    }
    ASSERT_EQ(wire.Heads().size(), 3u);
    for (const auto& head : wire.Heads()) {
        auto lower = LowerText(head);
        // The leading line break ties the match to the start of a header line, so a longer name
        // that merely ends in content-type would not match.
        EXPECT_EQ(lower.find("\r\ncontent-type"), std::string::npos) << head;
        EXPECT_EQ(lower.find("\r\nexpect"), std::string::npos) << head;
        EXPECT_NE(lower.find("\r\naccept: application/xml\r\n"), std::string::npos) << head;
    }
}

TEST_F(HttpClientTest, BodiesArriveAsSent) {
    server.Answer("/post", ScriptedAnswer::Status(200));
    auto raw = HttpRequest::Create(HttpMethod::Post, server.Url("/post"));
    raw->SetHeader("Content-Type", "application/json");
    raw->SetRawBody(std::string_view(R"({"a":1})"));
    auto bare = HttpRequest::Create(HttpMethod::Post, server.Url("/post"));
    bare->SetRawBody(std::string_view("abc"));
    auto form = HttpRequest::Create(HttpMethod::Post, server.Url("/post"));
    // The space is expected as %20, not as a plus sign, and the ampersand as %26, since a bare one
    // would split the field in two.
    form->AddField("name", "x y&z");
    form->AddField("n", "1");
    auto multipart = HttpRequest::Create(HttpMethod::Post, server.Url("/post"));
    multipart->AddTextPart("corpus", "products");
    multipart->AddFilePart("img", "img.jpg", {0xFF, 0xD8, 0x00, 0x01}, "image/jpeg");
    auto put = HttpRequest::Create(HttpMethod::Put, server.Url("/post"));
    put->SetRawBody(std::string_view("<x/>"));
    // Each request is finished before the next one starts, so the server's list has the same order
    // and the indexes below are reliable.
    for (const auto& r : {raw, bare, form, multipart, put}) EXPECT_EQ(Fetch(r).state, HttpState::Finished);

    auto seen = server.Requests("/post");
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].body, R"({"a":1})");
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(seen[1].body, "abc");
    EXPECT_FALSE(seen[1].HasHeader("Content-Type"));
    EXPECT_EQ(seen[2].body, "name=x%20y%26z&n=1");
    EXPECT_EQ(seen[2].Header("Content-Type"), "application/x-www-form-urlencoded");
    ASSERT_EQ(seen[3].parts.size(), 2u);
    // The parts are picked by name, so their order in the body does not matter here.
    const auto& corpus = seen[3].parts[0].name == "corpus" ? seen[3].parts[0] : seen[3].parts[1];
    const auto& img = seen[3].parts[0].name == "img" ? seen[3].parts[0] : seen[3].parts[1];
    EXPECT_EQ(corpus.content, "products");
    EXPECT_EQ(img.fileName, "img.jpg");
    EXPECT_EQ(img.contentType, "image/jpeg");
    // The explicit length is needed because of the zero byte: without it, the expected string
    // would end after two bytes.
    EXPECT_EQ(img.content, std::string("\xFF\xD8\x00\x01", 4));
    EXPECT_EQ(seen[4].method, "PUT");
    EXPECT_EQ(seen[4].body, "<x/>");
}

TEST_F(HttpClientTest, ALateAnswerEndsTimedOutWithoutAnAnswer) {
    ScriptedAnswer slow = ScriptedAnswer::Status(200, "late");
    slow.delay = 3s;
    server.Answer("/slow", slow);
    auto request = Get("/slow");
    request->SetTimeout(200ms);
    auto started = std::chrono::steady_clock::now();
    Outcome out = Fetch(request);
    EXPECT_EQ(out.state, HttpState::TimedOut);
    EXPECT_FALSE(out.response);
    // The answer is held back for 3 seconds, so ending in under 2 shows that the 200 ms timeout
    // stopped the request and not the server's reply.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

TEST_F(HttpClientTest, AbortEndsARunningRequestOnce) {
    ScriptedAnswer slow = ScriptedAnswer::Status(200, "late");
    slow.delay = 3s;
    server.Answer("/slow", slow);
    auto request = Get("/slow");
    auto outcome = Send(request);
    // Waits until the server has the request, so that the abort hits one in flight and not one
    // still to be sent.
    ASSERT_TRUE(server.WaitForRequests(1));
    EXPECT_EQ(request->State(), HttpState::Processing);
    request->Abort();
    // The limit is shorter than the answer's delay of 3 seconds, so a completion seen here can
    // only come from the abort.
    ASSERT_TRUE(DrainUntil([&] { return outcome->callbacks > 0; }, 2s));
    request->Abort();  // too late to matter
    // Leaves time for a second completion to be queued, which the drain would then deliver and
    // count.
    std::this_thread::sleep_for(20ms);
    context->Drain();
    EXPECT_EQ(outcome->callbacks, 1);
    EXPECT_EQ(outcome->state, HttpState::Aborted);
    EXPECT_FALSE(outcome->response);
}

TEST_F(HttpClientTest, AbortBeforeSendSendsNothing) {
    auto request = Get("/never");
    request->Abort();
    EXPECT_EQ(request->State(), HttpState::Aborted);
    // Sending an aborted request does nothing, not even a callback. This differs from aborting a
    // running one, which does complete, so code that waits for the callback must abort only after
    // sending.
    auto outcome = Send(request);
    std::this_thread::sleep_for(50ms);
    context->Drain();
    EXPECT_EQ(server.Count(), 0u);
    EXPECT_EQ(outcome->callbacks, 0);
}

TEST_F(HttpClientTest, ADroppedConnectionIsResentOnceWhenAllowed) {
    server.Answer("/drop", ScriptedAnswer::Dropped());
    // The last column counts arrivals at the server: 2 means the first try and one resend. GET is
    // resent by default because repeating it should change nothing, while a repeated POST could
    // act twice and has to be allowed explicitly.
    struct Case {
        const char* label;
        HttpMethod method;
        std::optional<bool> resend;
        size_t requests;
    } cases[] = {{"GET by default", HttpMethod::Get, std::nullopt, 2},
                 {"GET with resend off", HttpMethod::Get, false, 1},
                 {"POST by default", HttpMethod::Post, std::nullopt, 1},
                 {"POST with resend on", HttpMethod::Post, true, 2}};
    // The server's count runs on across cases, so each case is measured from the last total: after
    // the first it is 2, and the second brings it to 3, a difference of 1.
    size_t before = 0;
    for (const auto& c : cases) {
        auto request = HttpRequest::Create(c.method, server.Url("/drop"));
        // An empty optional leaves the setting untouched, so the default for the method is what
        // gets tested.
        if (c.resend) request->SetRetryOnDrop(*c.resend);
        Outcome out = Fetch(request);
        EXPECT_EQ(out.state, HttpState::Error) << c.label;
        EXPECT_FALSE(out.response) << c.label;
        EXPECT_EQ(server.Count() - before, c.requests) << c.label;
        before = server.Count();
    }
}

TEST_F(HttpClientTest, AResentRequestCanStillSucceed) {
    // The queued answer is used up by the first try, and the standing one then serves the resend.
    // That makes two requests for one completion.
    server.Queue("/flaky", ScriptedAnswer::Dropped());
    server.Answer("/flaky", ScriptedAnswer::Status(200, "second time"));
    Outcome out = Fetch(Get("/flaky"));
    ASSERT_TRUE(out.response);
    EXPECT_EQ(out.response->BodyText(), "second time");
    EXPECT_EQ(server.Count(), 2u);
}

TEST_F(HttpClientTest, TheCacheRevalidatesAndAnswersA304FromItsCopy) {
    // Sends the full picture unless the request names the current version, in which case a bare
    // 304 goes back.
    server.Handle("/thumb", [](const zelto::test::ReceivedRequest& r) {
        if (r.Header("If-None-Match") == "\"v1\"") return ScriptedAnswer::Status(304);
        ScriptedAnswer fresh = ScriptedAnswer::Status(200, "picture bytes");
        fresh.headers = {{"ETag", "\"v1\""}, {"Content-Type", "image/png"}};
        return fresh;
    });
    auto cached = [&] {
        auto r = Get("/thumb");
        r->SetUseCache(true);
        return r;
    };
    Outcome first = Fetch(cached());
    ASSERT_TRUE(first.response);
    EXPECT_FALSE(first.response->fromCache);
    // The second request carries the stored tag and gets a 304. The caller sees none of that: it
    // receives status 200 with the body and headers of the first answer, marked as coming from the
    // cache.
    Outcome second = Fetch(cached());
    ASSERT_TRUE(second.response);
    EXPECT_TRUE(second.response->fromCache);
    EXPECT_EQ(second.response->statusCode, 200);
    EXPECT_EQ(second.response->BodyText(), "picture bytes");
    EXPECT_EQ(second.response->FirstHeader("content-type"), "image/png");
    // Without the cache setting, the stored copy is neither offered to the server nor used,
    // although it belongs to the same URL.
    Outcome uncached = Fetch(Get("/thumb"));
    ASSERT_TRUE(uncached.response);
    EXPECT_FALSE(uncached.response->fromCache);

    auto seen = server.Requests("/thumb");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[0].HasHeader("If-None-Match"));
    EXPECT_EQ(seen[1].Header("If-None-Match"), "\"v1\"");
    EXPECT_FALSE(seen[2].HasHeader("If-None-Match"));
}

TEST_F(HttpClientTest, A304WithoutACachedCopyReachesTheCaller) {
    server.Answer("/nm", ScriptedAnswer::Status(304));
    Outcome out = Fetch(Get("/nm"));
    ASSERT_TRUE(out.response);
    EXPECT_EQ(out.response->statusCode, 304);
    // A 304 counts as success even when there is no stored body to go with it, so success alone
    // does not promise content.
    EXPECT_TRUE(out.response->IsSuccess());
}

TEST_F(HttpClientTest, ProgressCountsBodyBytesBeforeTheCompletion) {
    std::string big(2 << 20, 'p');
    server.Answer("/big", ScriptedAnswer::Status(200, big));
    auto request = Get("/big");
    std::vector<uint64_t> seen;
    bool finishedFirst = false;
    auto outcome = std::make_shared<int>(0);
    request->SetOnProgress([&](uint64_t received, uint64_t total) {
        // Progress seen after the completion has run would set the flag, which must stay false.
        if (*outcome) finishedFirst = true;
        seen.push_back(received);
        EXPECT_EQ(total, big.size());
    });
    request->SetOnFinished([outcome](HttpRequest&) { ++*outcome; });
    request->Send(context, client);
    ASSERT_TRUE(DrainUntil([&] { return *outcome > 0; }));
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(finishedFirst);
    // Counts may repeat but must not fall, and the last one equals the full 2097152 bytes.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), big.size());
}

// The announced length only sizes the first receipt: a compressed answer grows past it, a large one comes
// in many pieces, and each arrives byte for byte.
TEST_F(HttpClientTest, LargeAndCompressedBodiesArriveWhole) {
    std::string large(3 << 20, '\0');
    // Each step moves 15 letters on, as 7919 mod 26 is 15, giving a, p, e and so on through all 26
    // letters. Neighbouring bytes therefore differ, and a shifted or swapped piece would usually
    // show.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + (i * 7919 % 26));
    std::string text;
    for (int i = 0; text.size() < (512 << 10); ++i) text += "line " + std::to_string(i) + " of the catalogue\n";
    auto gz = platform::Archive::Gzip(platform::AsBytes(text));
    ASSERT_TRUE(gz);
    ScriptedAnswer compressed = ScriptedAnswer::Status(200, platform::AsText(gz.value()));
    compressed.headers = {{"Content-Encoding", "gzip"}};
    // Makes sure the case tests what it should: the unpacked text is more than four times the
    // length announced for the compressed body.
    ASSERT_LT(compressed.body.size(), text.size() / 4);
    server.Answer("/large", ScriptedAnswer::Status(200, large));
    server.Answer("/compressed", compressed);

    const std::pair<const char*, const std::string*> cases[] = {{"/large", &large}, {"/compressed", &text}};
    for (const auto& [path, expected] : cases) {
        Outcome out = Fetch(Get(path));
        ASSERT_EQ(out.state, HttpState::Finished) << path;
        ASSERT_TRUE(out.response) << path;
        EXPECT_EQ(out.response->body.size(), expected->size()) << path;
        // Compares inside EXPECT_TRUE, so a mismatch does not print megabytes of text.
        EXPECT_TRUE(out.response->BodyText() == *expected) << path;
    }
}

TEST_F(HttpClientTest, AnAnswerAboveTheBodyLimitIsAnError) {
    server.Answer("/big", ScriptedAnswer::Status(200, std::string(64 * 1024, 'b')));
    auto request = Get("/big");
    request->SetMaxBodySize(1024);
    Outcome out = Fetch(request);
    EXPECT_EQ(out.state, HttpState::Error);
    EXPECT_FALSE(out.response);
    // No partial body is handed out, so the reason can be read only from the request itself.
    EXPECT_NE(request->ErrorText().find("larger than allowed"), std::string::npos);
}

TEST_F(HttpClientTest, NoServerListeningIsAnErrorWithoutAnAnswer) {
    // The URL is built while the server still runs; after Stop, nothing answers at that address.
    std::string url = server.Url("/gone");
    server.Stop();
    Outcome out = Fetch(HttpRequest::Create(HttpMethod::Get, url));
    EXPECT_EQ(out.state, HttpState::Error);
    EXPECT_FALSE(out.response);
}

TEST_F(HttpClientTest, TheServerRoutesByMethodAndPath) {
    // A separate server with its own routes, not the fixture's scripted one. A star accepts any
    // method, as the DELETE below shows, and a path without a route gets a 404.
    sim::HttpServer routed;
    routed.Route("GET", "/a", [](const sim::HttpServerRequest&) { return sim::HttpServerReply::Text(200, "get a"); });
    routed.Route("POST", "/a", [](const sim::HttpServerRequest& r) { return sim::HttpServerReply::Text(201, r.body); });
    routed.Route("*", "/any",
                 [](const sim::HttpServerRequest& r) { return sim::HttpServerReply::Text(200, r.method); });
    ASSERT_TRUE(routed.Start());
    auto post = HttpRequest::Create(HttpMethod::Post, routed.BaseUrl() + "/a");
    post->SetRawBody(std::string_view("posted"));
    auto del = HttpRequest::Create(HttpMethod::Delete, routed.BaseUrl() + "/any");
    struct Case {
        std::shared_ptr<HttpRequest> request;
        int status;
        std::string body;
    } cases[] = {{HttpRequest::Create(HttpMethod::Get, routed.BaseUrl() + "/a"), 200, "get a"},
                 {post, 201, "posted"},
                 {del, 200, "DELETE"},
                 {HttpRequest::Create(HttpMethod::Get, routed.BaseUrl() + "/b"), 404, "Not Found"}};
    for (const auto& c : cases) {
        Outcome out = Fetch(c.request);
        ASSERT_TRUE(out.response) << c.request->Url();
        EXPECT_EQ(out.response->statusCode, c.status);
        EXPECT_EQ(out.response->BodyText(), c.body);
    }
}

TEST(HttpStateTest, NamesAreTheStateNames) {
    // Compares the characters; a plain equality check on C strings would compare their addresses.
    EXPECT_STREQ(platform::ToString(HttpState::Finished), "Finished");
    EXPECT_STREQ(platform::ToString(HttpState::ConnectionTimedOut), "ConnectionTimedOut");
    EXPECT_STREQ(platform::ToString(HttpState::TimedOut), "TimedOut");
    EXPECT_STREQ(platform::ToString(HttpState::Aborted), "Aborted");
}

}  // namespace
