/*
 * Checks what the visual search calls put on the wire and how they report their end. The fixture
 * sets up a stepped scene, settings and a session token; a test then starts a request on chunk,
 * steps frames with Run until a callback lands in a Calls object, and compares what the server
 * received. RawServer with Parts and HeaderOf serves the tests that need exact bytes and part
 * order, while LocalHttpServer serves those that need scripted statuses, delays or dropped
 * connections. Callbacks arrive while frames are stepped, except for refusals that VSTrack reports
 * before it returns.
 */
#include "catalogue/ApiDownloadChunk.h"

#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <locale>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using zelto::ApiDownloadChunk;
using zelto::test::ScriptedAnswer;

// An HTTP server on 127.0.0.1 that keeps every request byte for byte, one connection at a time. The
// shared test server hands multipart parts over sorted by name; the order on the wire needs the raw body.
class RawServer {
public:
    // The port is left at zero, so the system picks a free one and getsockname reads it back for
    // Url. The thread starts last, once the socket listens and port_ is set. A failed setup marks
    // the test as failed but does not stop it.
    RawServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            ADD_FAILURE() << "no local port";
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Loop(); });
    }
    ~RawServer() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        // The shutdown makes the blocked accept fail, which ends Loop. The join must come before
        // the members go, because the thread uses the mutex and the list, and destroying a
        // joinable std::thread ends the program.
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Returns a copy made under the lock, so a test can go through it while the server thread adds
    // more.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void Loop() {
        while (true) {
            int connection = ::accept(fd_, nullptr, nullptr);
            if (connection < 0) return;
            Serve(connection);
            ::close(connection);
        }
    }
    // Appends up to 4096 bytes. False means that the peer closed the connection or that reading
    // failed; the bytes gathered before stay in the string.
    static bool ReadMore(int connection, std::string& into) {
        char buffer[4096];
        ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        into.append(buffer, static_cast<size_t>(n));
        return true;
    }
    // Reads until the blank line after the headers, then until the body has the announced length.
    // A read may already bring part of the body along with the headers, so everything is gathered
    // in one string and measured from headEnd. A connection that closes before its headers are
    // complete is not recorded.
    void Serve(int connection) {
        std::string raw;
        while (raw.find("\r\n\r\n") == std::string::npos) {
            if (!ReadMore(connection, raw)) return;
        }
        // The 4 steps over the blank line: found at index 100, it makes the body start at 104.
        size_t headEnd = raw.find("\r\n\r\n") + 4;
        std::string head = raw.substr(0, headEnd);
        std::string lower = head;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        size_t length = 0;
        // The name is searched in the lower-case copy, which has the same length, so the position
        // also fits head. "content-length:" has 15 characters, and stoul skips the space after it
        // and stops at the line break. Without the header the length stays 0 and no body is
        // awaited.
        if (auto at = lower.find("content-length:"); at != std::string::npos) length = std::stoul(head.substr(at + 15));
        // A client that sends this header holds its body back until it gets the interim answer or
        // gives up waiting, so the answer must go out before the body is read.
        if (lower.find("expect: 100-continue") != std::string::npos) Send(connection, "HTTP/1.1 100 Continue\r\n\r\n");
        while (raw.size() < headEnd + length) {
            if (!ReadMore(connection, raw)) break;
        }
        {
            // The request is stored before the answer is sent, so a test that has seen the answer
            // will find the request in the list.
            std::lock_guard lock(mutex_);
            requests_.push_back(raw);
        }
        // The length 2 is that of "{}". Announcing the close matches Loop, which serves one
        // request per connection and then closes it.
        Send(connection,
             "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
             "Connection: close\r\n\r\n{}");
    }
    // send may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed connection into an error, where the default signal would end the test program.
    static void Send(int connection, const std::string& text) {
        size_t sent = 0;
        while (sent < text.size()) {
            ssize_t n = ::send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

struct WirePart {
    std::string name, fileName, contentType, content;
};

// Looks a header up without regard to case and returns its value without leading spaces, or an
// empty string if it is absent. A line break must stand before the name and after the value, so
// callers pass text that keeps the last header's line break.
std::string HeaderOf(const std::string& head, const std::string& name) {
    std::string lowerHead = head, lowerName = name + ":";
    for (char& c : lowerHead) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : lowerName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto at = lowerHead.find("\r\n" + lowerName);
    if (at == std::string::npos) return {};
    size_t start = at + 2 + lowerName.size();
    std::string value = head.substr(start, head.find("\r\n", start) - start);
    return value.substr(value.find_first_not_of(' '));
}

// Takes the first match, so "name" is found correctly as long as it stands before "filename" in
// the header, whose ending would match too. For name="image" the position moves on by 4 + 2 to the
// i and the text runs to the next quote.
std::string Quoted(const std::string& text, const std::string& key) {
    auto at = text.find(key + "=\"");
    if (at == std::string::npos) return {};
    at += key.size() + 2;
    return text.substr(at, text.find('"', at) - at);
}

// The parts of a raw multipart request, in wire order.
std::vector<WirePart> Parts(const std::string& raw) {
    // The 2 keeps the line break that ends the last header, which HeaderOf needs to find where a
    // value stops.
    std::string head = raw.substr(0, raw.find("\r\n\r\n") + 2);
    std::string type = HeaderOf(head, "Content-Type");
    std::string boundary = type.substr(type.find("boundary=") + 9);
    // The boundary may be sent in quotes, but the delimiters in the body carry it without them.
    if (!boundary.empty() && boundary.front() == '"') boundary = boundary.substr(1, boundary.size() - 2);
    std::string body = raw.substr(raw.find("\r\n\r\n") + 4);
    std::vector<WirePart> parts;
    std::string delimiter = "--" + boundary;
    size_t at = body.find(delimiter);
    while (at != std::string::npos) {
        size_t start = at + delimiter.size();
        // Two dashes right after the delimiter mark the end of the whole body, so no part follows.
        if (body.compare(start, 2, "--") == 0) break;
        start += 2;  // line break
        // The line break before a delimiter belongs to the delimiter and not to the content.
        // Searching for both together keeps it out of the part, so binary content such as the
        // picture compares byte for byte.
        size_t next = body.find("\r\n" + delimiter, start);
        if (next == std::string::npos) break;
        std::string part = body.substr(start, next - start);
        size_t split = part.find("\r\n\r\n");
        // The first header of a part has no line break before it, so one is added at the front for
        // HeaderOf to match.
        std::string headers = "\r\n" + part.substr(0, split) + "\r\n";
        std::string disposition = HeaderOf(headers, "Content-Disposition");
        parts.push_back({Quoted(disposition, "name"), Quoted(disposition, "filename"),
                         HeaderOf(headers, "Content-Type"), part.substr(split + 4)});
        // Moves past the line break only, so that the next round starts on the delimiter itself.
        at = next + 2;
    }
    return parts;
}

// A number format with a decimal comma, as some phones have.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// Records how a request ended. The callbacks hold a pointer to this object, so it must stay in
// place and outlive the requests it was passed to. Counting results and errors together lets a
// test wait for either outcome and notice a second report.
struct Calls {
    std::vector<std::string> results;
    std::vector<std::pair<std::string, int>> errors;
    ApiDownloadChunk::TextCallback Text() {
        return [this](const std::string& t) { results.push_back(t); };
    }
    ApiDownloadChunk::ErrorCallback Error() {
        return [this](const std::string& m, int s) { errors.emplace_back(m, s); };
    }
    size_t ended() const { return results.size() + errors.size(); }
};

zelto::Ruvo::Api::Settings::Locale Market(const std::string& name) {
    zelto::Ruvo::Api::Settings::Locale m;
    m.LocaleName = name;
    m.Shown = true;
    return m;
}

// Members are destroyed in reverse order, so chunk goes first and the scene last. The settings
// pointer is shared with the API object, which lets a test change the markets after the
// constructor has run.
class VisualSearchWireTest : public ::testing::Test {
protected:
    VisualSearchWireTest() {
        hub = &scene.CreateHub();
        scene.Load();
        settings = std::make_shared<zelto::RuvoSettings>();
        settings->VisualSearchClientId = "client-id-1";
        settings->VisualSearchClientSecret = "client-secret-not-for-logs";
        zelto::WebAPI::Instance().api->SetSettings(settings);
        zelto::ApiV2::CurrToken = "session-token-not-for-logs";
    }
    // The token is static and would otherwise carry over into later tests in the same process.
    ~VisualSearchWireTest() override { zelto::ApiV2::CurrToken.clear(); }

    bool Run(const std::function<bool()>& done) { return scene.RunUntilReal(done, 20); }
    // Steps on for up to 301 frames after the expected end, so that a late second callback or a
    // further request has a chance to show up before the counts are checked.
    void Settle() {
        int frames = 0;
        scene.RunUntilReal([&] { return ++frames > 300; }, 5);
    }
    std::vector<uint8_t> Jpeg() {
        engine::Texture2D picture(8, 8);
        picture.Fill({180, 90, 40, 255});
        return picture.EncodeToJPG(75).value();
    }

    zelto::test::SteppedScene scene;
    zelto::test::LogCapture logs;
    zelto::TilkController* hub = nullptr;
    std::shared_ptr<zelto::RuvoSettings> settings;
    ApiDownloadChunk chunk;
};

TEST_F(VisualSearchWireTest, AFindPostsTheCropBoxThePictureAndTheCorpusInThatOrder) {
    RawServer server;
    auto image = Jpeg();
    auto checked = std::make_shared<std::vector<std::string>>();
    Calls calls;
    // Numbers keep their "." whatever the phone's number format.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    chunk.VSPost(server.Url("/vs/find"), "session-token-not-for-logs", image, {0.25f, 0.1f}, {0.75f, 1.0f / 3.0f},
                 calls.Text(), calls.Error(), checked, "");
    // The comma format covers the VSPost call alone and is taken back before frames are stepped.
    std::locale::global(previous);
    ASSERT_TRUE(Run([&] { return calls.ended() > 0; }));

    EXPECT_EQ(calls.results, std::vector<std::string>{"{}"});
    // The list is filled by the call itself with the corpus it tried, here en-US, as this test
    // sets no locale on the hub.
    EXPECT_EQ(*checked, std::vector<std::string>{"en-US"});
    std::string raw = server.Requests().at(0);
    EXPECT_TRUE(raw.starts_with("POST /vs/find HTTP/1.1\r\n")) << raw.substr(0, 80);
    std::string head = raw.substr(0, raw.find("\r\n\r\n") + 2);
    EXPECT_EQ(HeaderOf(head, "Token"), "session-token-not-for-logs");
    EXPECT_EQ(HeaderOf(head, "Accept"), "application/json");
    EXPECT_TRUE(HeaderOf(head, "Content-Type").starts_with("multipart/form-data; boundary="));

    auto parts = Parts(raw);
    ASSERT_EQ(parts.size(), 6u);
    // The values follow the order x0, y0, x1, y1. One third as a float is written with seven
    // digits, and 0.1 without the rounding noise that more digits would bring.
    const std::pair<std::string, std::string> texts[] = {
        {"bbox.rect_x0", "0.25"}, {"bbox.rect_y0", "0.1"}, {"bbox.rect_x1", "0.75"}, {"bbox.rect_y1", "0.3333333"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(parts[i].name, texts[i].first);
        EXPECT_EQ(parts[i].content, texts[i].second) << texts[i].first;
        EXPECT_EQ(parts[i].contentType, "text/plain; charset=utf-8");
    }
    EXPECT_EQ(parts[4].name, "image");
    EXPECT_EQ(parts[4].fileName, "img.jpg");
    EXPECT_EQ(parts[4].contentType, "application/octet-stream");
    EXPECT_EQ(parts[4].content, std::string(image.begin(), image.end()));
    EXPECT_EQ(parts[5].name, "corpus");
    EXPECT_EQ(parts[5].content, "en-US");

    EXPECT_FALSE(logs.Contains("session-token-not-for-logs"));
    // The headers reach the log only when messages are shown, and then a placeholder must stand
    // where the token would be.
    if (zelto::Debug::ShowMessages()) {
        EXPECT_TRUE(logs.Contains("Token: [not shown]"));
    }
}

TEST_F(VisualSearchWireTest, TheOlderFindAndTheTokenRequestHaveTheirOwnForms) {
    RawServer server;
    // VSAuthenticate takes no address, so this resource points it to the local server. The line
    // break at the end must not reach the address, or the path checked below would not match.
    scene.WriteResource("vstokenhost.txt", server.Url("") + "\n");
    Calls find, token;
    chunk.VSPost(server.Url("/vs/old"), "auth-value", Jpeg(), "photo.jpg", find.Text(), find.Error());
    // Waiting for the first call to end before starting the second fixes which request is at index
    // 0.
    ASSERT_TRUE(Run([&] { return find.ended() > 0; }));
    chunk.VSAuthenticate("Android OS 14", "device-uuid", token.Text(), token.Error());
    ASSERT_TRUE(Run([&] { return token.ended() > 0; }));

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    std::string oldHead = requests[0].substr(0, requests[0].find("\r\n\r\n") + 2);
    // This form sends its credential as "authorization" instead of "Token", and its corpus in
    // lower case.
    EXPECT_EQ(HeaderOf(oldHead, "authorization"), "auth-value");
    auto old = Parts(requests[0]);
    ASSERT_EQ(old.size(), 3u);
    EXPECT_EQ(old[0].name, "image_file");
    EXPECT_EQ(old[0].fileName, "photo.jpg");
    EXPECT_EQ(old[0].contentType, "image/jpg");
    EXPECT_EQ(old[1].name, "corpus");
    EXPECT_EQ(old[1].content, "en-us");
    EXPECT_EQ(old[2].name, "fetch_image_url");
    EXPECT_EQ(old[2].content, "false");

    EXPECT_TRUE(requests[1].starts_with("POST /api/v1/token HTTP/1.1\r\n"));
    std::string tokenHead = requests[1].substr(0, requests[1].find("\r\n\r\n") + 2);
    // The session token is set in the fixture, yet the request for a new token has to go without
    // it.
    EXPECT_TRUE(HeaderOf(tokenHead, "Token").empty());
    auto parts = Parts(requests[1]);
    std::vector<std::string> names;
    for (const auto& p : parts) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"client_id", "client_secret", "user_uuid", "user_platform",
                                               "user_device", "user_app_version"}));
    EXPECT_EQ(parts.at(0).content, "client-id-1");
    EXPECT_EQ(parts.at(1).content, "client-secret-not-for-logs");
    EXPECT_EQ(parts.at(2).content, "device-uuid");
    EXPECT_EQ(parts.at(3).content, "Android OS 14");
    EXPECT_FALSE(logs.Contains("client-secret-not-for-logs"));
}

TEST_F(VisualSearchWireTest, ARefusedCorpusIsPostedAgainWithEachNextCorpusOnce) {
    // The markets are those offered in the settings, refused lists the corpora that get a 400, and
    // sent is the expected order. For "de-ch" the order is de-CH, then fr-CH as another market of
    // the same country, then en-US; en-GB is skipped because its country differs. Once a corpus is
    // accepted the rest is not tried, and one already tried is not sent again, so "en-us" ends
    // after a single request.
    struct Case {
        const char* what;
        std::string locale;
        std::vector<std::string> markets;
        std::vector<std::string> refused;
        std::vector<std::string> sent;
        bool found;
    } cases[] = {
        {"every corpus refused",
         "de-ch",
         {"fr-CH", "de-CH", "en-GB"},
         {"de-CH", "fr-CH", "en-US"},
         {"de-CH", "fr-CH", "en-US"},
         false},
        {"the country's other market", "de-ch", {"de-CH", "fr-CH"}, {"de-CH"}, {"de-CH", "fr-CH"}, true},
        {"lower-case markets do not count", "de-ch", {"fr-ch", "de-ch"}, {"de-CH"}, {"de-CH", "en-US"}, true},
        {"the fallback already tried", "en-us", {"en-us"}, {"en-US"}, {"en-US"}, false},
    };
    for (const auto& c : cases) {
        zelto::test::LocalHttpServer server;
        std::mutex mutex;
        std::vector<std::string> sent;
        server.Handle("/find", [&](const zelto::test::ReceivedRequest& request) {
            std::string corpus;
            for (const auto& part : request.parts) {
                if (part.name == "corpus") corpus = part.content;
            }
            // The lock guards the list, which the handler fills and the test reads further down.
            std::lock_guard lock(mutex);
            sent.push_back(corpus);
            bool refused = std::find(c.refused.begin(), c.refused.end(), corpus) != c.refused.end();
            return refused ? ScriptedAnswer::Status(400, "{\"message\":\"Corpus not configured\"}")
                           : ScriptedAnswer::Status(200, "{\"QueryId\":\"q1\"}");
        });
        // emplace replaces the list with an empty one, so the markets of the previous case do not
        // stay.
        settings->Locales.emplace();
        for (const auto& name : c.markets) settings->Locales->push_back(Market(name));
        hub->SetLocale(c.locale);
        auto checked = std::make_shared<std::vector<std::string>>();
        Calls calls;
        chunk.VSPost(server.Url("/find"), "t", Jpeg(), {0, 0}, {1, 1}, calls.Text(), calls.Error(), checked, "");
        ASSERT_TRUE(Run([&] { return calls.ended() > 0; })) << c.what;
        Settle();

        std::lock_guard lock(mutex);
        EXPECT_EQ(sent, c.sent) << c.what;
        EXPECT_EQ(*checked, c.sent) << c.what;
        if (c.found) {
            EXPECT_EQ(calls.results, std::vector<std::string>{"{\"QueryId\":\"q1\"}"}) << c.what;
        } else {
            // The HTTP status appears in the message only; the number passed to the callback is 0.
            EXPECT_EQ(calls.errors, (std::vector<std::pair<std::string, int>>{{"Unexpected response code 400", 0}}))
                << c.what;
        }
        EXPECT_EQ(calls.ended(), 1u) << c.what;
    }
}

TEST_F(VisualSearchWireTest, AFindEndsInOneReportOrSilentlyWhenAborted) {
    zelto::test::LocalHttpServer server;
    server.Answer("/error", ScriptedAnswer::Status(500, "{\"message\":\"index rebuilding\"}"));
    server.Answer("/dropped", ScriptedAnswer::Dropped());
    auto late = ScriptedAnswer::Status(200, "{}");
    // The delay keeps this answer pending, so that Abort meets a request still under way.
    late.delay = 3s;
    server.Answer("/late", late);

    Calls error, dropped, aborted;
    chunk.VSPost(server.Url("/error"), "t", Jpeg(), {0, 0}, {1, 1}, error.Text(), error.Error(), nullptr, "");
    chunk.VSPost(server.Url("/dropped"), "t", Jpeg(), {0, 0}, {1, 1}, dropped.Text(), dropped.Error(), nullptr, "");
    auto request =
        chunk.VSPost(server.Url("/late"), "t", Jpeg(), {0, 0}, {1, 1}, aborted.Text(), aborted.Error(), nullptr, "");
    // All three requests must have reached the server first; otherwise Abort could stop one that
    // was never sent.
    ASSERT_TRUE(server.WaitForRequests(3));
    request->Abort();
    ASSERT_TRUE(Run([&] { return error.ended() > 0 && dropped.ended() > 0; }));
    Settle();

    // An HTTP error and a lost connection differ in their message, and both pass 0 as the number.
    EXPECT_EQ(error.errors, (std::vector<std::pair<std::string, int>>{{"Unexpected response code 500", 0}}));
    EXPECT_TRUE(logs.Contains("Request failed -> "));
    EXPECT_EQ(dropped.errors, (std::vector<std::pair<std::string, int>>{{"EMPTY CALL", 0}}));
    EXPECT_TRUE(logs.Contains("Failed request -> "));
    EXPECT_EQ(aborted.ended(), 0u);
    EXPECT_EQ(server.Requests("/error").size(), 1u) << "no retry";
}

TEST_F(VisualSearchWireTest, TrackSendsTheMappedActionAsAFormOrRefusesWithoutIds) {
    zelto::test::LocalHttpServer server;
    server.Answer("/track", ScriptedAnswer::Status(200, "{\"status\":\"tracked\"}"));
    server.Answer("/gone", ScriptedAnswer::Status(404, "{}"));
    // X has no action of its own and falls back to "click", the same as V.
    const std::pair<const char*, const char*> actions[] = {
        {"A", "click-ar"}, {"V", "click"}, {"P", "click-external"}, {"L", "click-like"}, {"X", "click"}};
    for (const auto& [code, sentAction] : actions) {
        Calls calls;
        // The requests of earlier rounds stay in the list, so the count taken before the call is
        // the index of the new one: 0 in the first round, 1 in the second.
        size_t before = server.Requests("/track").size();
        chunk.VSTrack(server.Url("/track"), "query 1", "vs-30412286", code, calls.Text(), calls.Error(), 3);
        ASSERT_TRUE(Run([&] { return calls.ended() > 0; })) << code;
        EXPECT_EQ(calls.results, std::vector<std::string>{"{\"status\":\"tracked\"}"});
        auto request = server.Requests("/track").at(before);
        // The space in the query is sent as %20, and the corpus stays in lower case, unlike in the
        // find with a crop box.
        EXPECT_EQ(request.body, std::string("query_id=query%201&product_id=vs-30412286&action=") + sentAction +
                                    "&product_display_index=3&corpus=en-us");
        EXPECT_EQ(request.Header("Token"), "session-token-not-for-logs");
        EXPECT_TRUE(request.Header("Content-Type").starts_with("application/x-www-form-urlencoded"));
    }

    Calls noQuery, noProduct, gone;
    chunk.VSTrack(server.Url("/track"), "", "", "V", noQuery.Text(), noQuery.Error(), 0);
    chunk.VSTrack(server.Url("/track"), "q", "", "V", noProduct.Text(), noProduct.Error(), 0);
    // No frames are stepped before these checks, so the refusals must be reported inside the call.
    // With both ids empty, the query is the one named.
    EXPECT_EQ(noQuery.errors, (std::vector<std::pair<std::string, int>>{{"query_id Empty", 0}}));
    EXPECT_EQ(noProduct.errors, (std::vector<std::pair<std::string, int>>{{"product_id Empty", 0}}));
    chunk.VSTrack(server.Url("/gone"), "q", "p", "V", gone.Text(), gone.Error(), -1);
    ASSERT_TRUE(Run([&] { return gone.ended() > 0; }));
    // Unlike a failed find, a failed track passes the HTTP status on as the number.
    EXPECT_EQ(gone.errors, (std::vector<std::pair<std::string, int>>{{"Not Found", 404}}));
    EXPECT_EQ(server.Requests("/track").size(), std::size(actions)) << "the refused calls sent nothing";
}

TEST(VisualSearchWireTextTest, CorporaAndNumbersHaveOneFormInEveryLocale) {
    EXPECT_EQ(ApiDownloadChunk::VSCorpus("en-us"), "en-US");
    EXPECT_EQ(ApiDownloadChunk::VSCorpus("es-US"), "es-US");
    EXPECT_EQ(ApiDownloadChunk::VSCorpus("tr-tr"), "tr-TR");
    // The locale takes ownership of the facet made with new, so it needs no delete.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const std::pair<float, const char*> numbers[] = {
        {0.25f, "0.25"}, {1.0f / 3.0f, "0.3333333"}, {1.0f, "1"}, {0.0f, "0"}, {0.125f, "0.125"}};
    for (const auto& [value, text] : numbers) EXPECT_EQ(ApiDownloadChunk::VSNumber(value), text) << text;
    std::locale::global(previous);
}

}  // namespace
