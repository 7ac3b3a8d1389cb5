/*
 * Runs Checker against a local HTTP server with scripted answers and checks when CheckInternet()
 * returns true. CheckerFor points the checker at the server's /probe address, so the answer has to
 * be scripted for that same path. The first test goes through a table of status codes and bodies;
 * the second covers an unset address, a dropped connection and an answer later than the time-out.
 */
#include "placement/Checker.h"

#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <string>

namespace zelto::test {
namespace {

// The type name ends at character 52, so it lies within the first 80; put behind 80 spaces it
// starts beyond them.
const std::string kPage = R"(<html itemscope itemtype="https://schema.org/WebPage"><body>hello</body></html>)";

Checker CheckerFor(const LocalHttpServer& server, double timeout = 5) {
    return Checker(ReachabilitySettings{server.Url("/probe"), timeout});
}

// Only a 200..298 answer whose first 80 characters name the page type counts.
TEST(CheckerTest, OnlyASuccessAnswerNamingThePageTypeEarlyIsReachable) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool reachable;
    };
    const Case cases[] = {
        {"the page", 200, kPage, true},
        {"298 is still success", 298, kPage, true},
        {"299 is not", 299, kPage, false},
        {"not found", 404, kPage, false},
        {"an empty body", 200, "", false},
        {"another page", 200, "<html><body>captive portal</body></html>", false},
        {"the type after 80 characters", 200, std::string(80, ' ') + kPage, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server;
        server.Answer("/probe", ScriptedAnswer::Status(c.status, c.body));
        EXPECT_EQ(CheckerFor(server).CheckInternet(), c.reachable);
    }
}

TEST(CheckerTest, NoAddressADroppedConnectionOrASilentPeerIsUnreachable) {
    EXPECT_FALSE(Checker(ReachabilitySettings{}).CheckInternet());

    LocalHttpServer server;
    server.Answer("/probe", ScriptedAnswer::Dropped());
    EXPECT_FALSE(CheckerFor(server).CheckInternet());

    // The probe's own time-out ends the wait for an answer that comes too late.
    auto late = ScriptedAnswer::Status(200, kPage);
    // 1.5 s against a time-out of 0.2 s: the page itself would count, so only the wait can make
    // this check fail.
    late.delay = std::chrono::milliseconds(1500);
    server.Answer("/probe", late);
    EXPECT_FALSE(CheckerFor(server, 0.2).CheckInternet());
}

}  // namespace
}  // namespace zelto::test
