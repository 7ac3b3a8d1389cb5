/*
 * Exercises the XML and JSON calls of the HTTP client base against a local server and checks both
 * ends of each exchange. A test scripts an answer for a path, makes a call whose callbacks write
 * into an Outcome, steps the scene until that Outcome or the server shows progress, and then
 * compares what the server received with what the caller was told. Scene, server and client are
 * shared through the fixture and built anew for each test. Checks that nothing more happens need
 * extra frames after the first ending. The call limit test sends no request and works by moving
 * the scene's clock.
 */
#include "catalogue/ApiEcommerceBase.h"

#include "engine/MainThread.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::HttpMethod;
using zelto::ApiEcommerceBase;
using zelto::test::ScriptedAnswer;
using Accept = ApiEcommerceBase::AcceptHeader;

// A body of the sales-order service's kind, in its "so" namespace.
struct OrderNote {
    static constexpr std::string_view xmlRootName = "SalesOrder";
    // Joined to the "example.org" of the client's settings, giving the xmlns:so value
    // "example.org/qorb/SalesOrder/2.0/" that the body test looks for.
    static constexpr std::string_view xmlNamespaceBelowRoot = "/qorb/SalesOrder/2.0/";
    std::string Note;
    static constexpr auto xmlFields = std::tuple{platform::XmlElem("Note", &OrderNote::Note)};
};

// Answers and error bodies with any root, in XML or JSON.
struct Ack {
    std::string Id;
    static constexpr auto xmlFields = std::tuple{platform::XmlElem("Id", &Ack::Id)};
    // The JSON test answers with a lower-case "id" and still expects this field filled, so the
    // reader has to match the name without regard to case.
    static constexpr auto fields = std::tuple{platform::Field("Id", &Ack::Id)};
};

using ErrorTuple = ApiEcommerceBase::Tuple<int, std::string, std::shared_ptr<Ack>>;

// Collects the endings of one call. The callbacks hold a plain pointer to this object, so it must
// stay in place and outlive a late callback. onMainThread turns false for good at the first result
// that arrives on another thread; errors are not checked for their thread.
struct Outcome {
    std::vector<std::shared_ptr<Ack>> results;
    std::vector<ErrorTuple> errors;
    bool onMainThread = true;

    ApiEcommerceBase::ResultCallback<Ack> Result() {
        return [this](std::shared_ptr<Ack> r) {
            onMainThread = onMainThread && engine::MainThread::IsMainThread();
            results.push_back(std::move(r));
        };
    }
    ApiEcommerceBase::ErrorCallback<Ack> Error() {
        return [this](const ErrorTuple& e) { errors.push_back(e); };
    }
    // Counts either kind of ending, so a wait on it also stops when the wrong callback ran, and
    // the test then fails on its checks instead of on the wait.
    size_t ended() const { return results.size() + errors.size(); }
};

class ApiEcommerceBaseTest : public ::testing::Test {
protected:
    ApiEcommerceBaseTest() {
        scene.CreateHub();
        scene.Load();
    }
    bool Run(const std::function<bool()>& done) { return scene.RunUntilReal(done, 20); }
    // Lets a stray callback show itself.
    void Settle() {
        // The predicate counts its own calls and turns true on the 301st; the second argument
        // limits the run if that is not reached.
        int frames = 0;
        scene.RunUntilReal([&] { return ++frames > 300; }, 5);
    }

    // Members are destroyed in reverse order, so the client goes before the server and the scene
    // it works with.
    zelto::test::SteppedScene scene;
    zelto::test::LocalHttpServer server;
    // Consumer and contract differ from the "ABCD" and "12345" that the XML test passes to its
    // call, so the headers read there prove that the call's own arguments are sent.
    ApiEcommerceBase client{zelto::RetailServiceSettings{"", "", "example.org", "QZPM", "64053"}};
};

TEST_F(ApiEcommerceBaseTest, XmlPostCarriesItsBodyRetailHeadersAndCookies) {
    server.Answer("/orders", ScriptedAnswer::Status(201, "<?xml version=\"1.0\"?><Ack><Id>9</Id></Ack>"));
    client.authorizationCookies = std::vector<ApiEcommerceBase::Cookie>{{"session", "abc"}, {"cart", "7"}};
    OrderNote note{"ring twice"};
    Outcome outcome;
    auto request = client.Apicall<OrderNote, Ack, Ack>(server.Url("/orders"), HttpMethod::Post, Accept::XML_V1, "ABCD",
                                                       "12345", &note, outcome.Result(), outcome.Error(), true);
    ASSERT_TRUE(Run([&] { return outcome.ended() > 0; }));

    ASSERT_EQ(outcome.results.size(), 1u);
    ASSERT_TRUE(outcome.results[0]);
    EXPECT_EQ(outcome.results[0]->Id, "9");
    EXPECT_TRUE(outcome.onMainThread);
    // The server cannot see the timeout, so it is read from the returned request.
    EXPECT_EQ(request->Timeout(), std::chrono::seconds(80));

    auto received = server.Requests("/orders").at(0);
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.Header("accept"), "application/vnd.ruvo.qorb+xml; version=1.0");
    EXPECT_EQ(received.Header("consumer"), "ABCD");
    EXPECT_EQ(received.Header("contract"), "12345");
    EXPECT_EQ(received.Header("Cookie"), "session=abc; cart=7");
    const std::string& body = received.body;
    EXPECT_TRUE(body.starts_with("<?xml")) << body;
    EXPECT_NE(body.find("xmlns:os=\"example.org/qorb/SalesOrderService/2.0/\""), std::string::npos) << body;
    // Both prefixes start with the settings' "example.org": os names the service, so the record's
    // own namespace.
    EXPECT_NE(body.find("xmlns:so=\"example.org/qorb/SalesOrder/2.0/\""), std::string::npos) << body;
    EXPECT_NE(body.find("<so:SalesOrder"), std::string::npos) << body;
    // Pins the layout too: a new line, two spaces of indent, and no prefix on the field although
    // its root has one.
    EXPECT_NE(body.find("\n  <Note>ring twice</Note>"), std::string::npos) << body;
}

TEST_F(ApiEcommerceBaseTest, FailuresReachTheErrorCallbackWithTheAnswersStatusAndBody) {
    struct Case {
        const char* path;
        ScriptedAnswer answer;
        int status;
        // The status text, not the body: the 500 answer says "upstream timeout" but the error
        // carries "Internal Server Error".
        std::string text;
        std::optional<std::string> errorId;
    } cases[] = {
        {"/missing", ScriptedAnswer::Status(404, "<?xml version=\"1.0\"?><Error><Id>E42</Id></Error>"), 404,
         "Not Found", "E42"},
        {"/broken", ScriptedAnswer::Status(500, "upstream timeout"), 500, "Internal Server Error", std::nullopt},
        {"/dropped", ScriptedAnswer::Dropped(), 0, "Empty response", std::nullopt},
        // A success that does not read ends as a failure without a record.
        {"/unreadable", ScriptedAnswer::Status(200, "<?xml version=\"1.0\"?><Ack><Id>1</Id>"), 200, "OK", std::nullopt},
    };
    for (auto& c : cases) {
        server.Answer(c.path, c.answer);
        Outcome outcome;
        client.Apicall<Ack, Ack>(server.Url(c.path), HttpMethod::Get, Accept::XML_V2, "A", "B", outcome.Result(),
                                 outcome.Error(), true);
        ASSERT_TRUE(Run([&] { return outcome.ended() > 0; })) << c.path;
        // The wait ends at the first callback; these frames let a second one arrive before the
        // counts are checked.
        Settle();
        EXPECT_TRUE(outcome.results.empty()) << c.path;
        ASSERT_EQ(outcome.errors.size(), 1u) << c.path;
        EXPECT_EQ(outcome.errors[0].Value1, c.status) << c.path;
        EXPECT_EQ(outcome.errors[0].Value2, c.text) << c.path;
        // A missing record compares as nullopt, which differs from a record whose Id is empty.
        EXPECT_EQ(outcome.errors[0].Value3 ? std::optional(outcome.errors[0].Value3->Id) : std::nullopt, c.errorId)
            << c.path;
    }
}

TEST_F(ApiEcommerceBaseTest, JsonCallSendsOnlyItsOwnHeadersAndReadsJson) {
    server.Answer("/product", ScriptedAnswer::Status(200, R"({"id":"7"})"));
    server.Answer("/down", ScriptedAnswer::Status(503));
    // "token" stands twice on purpose of the check below: the later value, "second", has to
    // replace the first rather than be joined to it.
    ApiEcommerceBase::HeaderList headers = {
        {"Content-Type", "application/json"}, {"token", "first"}, {"lang", "TR"}, {"token", "second"}};
    zelto::EmptyJsonBody body;
    Outcome ok, down;
    client.Apicall<zelto::EmptyJsonBody, Ack, Ack>(server.Url("/product"), HttpMethod::Post, headers, &body,
                                                   ok.Result(), nullptr, true);
    client.Apicall<zelto::EmptyJsonBody, Ack, Ack>(server.Url("/down"), HttpMethod::Post, headers, &body, down.Result(),
                                                   nullptr, true);
    // The failing call has no callback to wait for, so its arrival at the server is the sign;
    // Settle then gives the 503 time to travel back.
    ASSERT_TRUE(Run([&] { return ok.ended() > 0 && server.Requests("/down").size() == 1; }));
    Settle();

    ASSERT_EQ(ok.results.size(), 1u);
    EXPECT_EQ(ok.results[0]->Id, "7");
    EXPECT_EQ(down.ended(), 0u) << "a JSON call without an error callback reports no failure";
    auto received = server.Requests("/product").at(0);
    EXPECT_EQ(received.body, "{}");
    EXPECT_EQ(received.Header("token"), "second");
    EXPECT_EQ(received.Header("lang"), "TR");
    EXPECT_EQ(received.Header("Content-Type"), "application/json");
    EXPECT_EQ(received.Header("accept").find("qorb"), std::string::npos) << "the client's own accept only";
    for (const char* retail : {"consumer", "contract"}) EXPECT_FALSE(received.HasHeader(retail)) << retail;
}

TEST_F(ApiEcommerceBaseTest, SessionCookiesComeFromEverySetCookieHeader) {
    auto answer = ScriptedAnswer::Status(200, "<?xml version=\"1.0\"?><Ack/>");
    // Attributes after the first ";" are dropped, blanks around name and value are trimmed, so
    // "cart = 7 " gives cart and 7, and an entry without "=" is left out.
    answer.headers = {
        {"Set-Cookie", "session=abc; Path=/; HttpOnly"}, {"Set-Cookie", "cart = 7 "}, {"Set-Cookie", "flagonly"}};
    server.Answer("/session", answer);
    Outcome outcome;
    // Without an error callback a failed call would leave the Outcome empty and the wait below
    // would run out.
    auto request = client.Apicall<Ack>(server.Url("/session"), outcome.Result());
    ASSERT_TRUE(Run([&] { return outcome.ended() > 0; }));
    ASSERT_TRUE(request->Response());
    EXPECT_EQ(ApiEcommerceBase::ReadCookies(*request->Response()),
              (std::vector<ApiEcommerceBase::Cookie>{{"session", "abc"}, {"cart", "7"}}));
}

// Asking is what counts: ReachedCallLimit raises the count itself, so it cannot be used as a mere
// query. The count belongs to one client, since nine calls on the first leave the second with its
// full allowance.
TEST_F(ApiEcommerceBaseTest, CallLimitCountsCallsWithoutAnswersAndTheirPace) {
    ApiEcommerceBase fast, paced;
    for (int i = 1; i <= 8; ++i) EXPECT_FALSE(fast.ReachedCallLimit()) << i;
    EXPECT_TRUE(fast.ReachedCallLimit()) << "the 9th within a second";

    for (int i = 1; i <= 16; ++i) {
        scene.Advance(1.5);
        EXPECT_FALSE(paced.ReachedCallLimit()) << i;
    }
    // Keeps the same 1.5 pace before the 17th call, so the total alone can be what trips the
    // limit.
    scene.Advance(1.5);
    EXPECT_TRUE(paced.ReachedCallLimit()) << "the 17th whatever the pace";
}

}  // namespace
