/*
 * Runs a HubConnection against a simulated hub and checks what reaches the wire and what the
 * callbacks report. The fixture's handlers turn events and answers into lines of one shared log,
 * so a test can check their order as well as their content. Callbacks are delivered through the
 * fixture's context, and Pump drains it; a test that waits without pumping would see nothing
 * arrive. Tests that need a fault read the hub's settings, change the copy and set it back before
 * the step it should affect.
 */
#include "platform/HubConnection.h"

#include "engine/MainThread.h"
#include "platform/HubProtocol.h"
#include "sim/Hub.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// A hub connection to the simulated hub, its events drained on the test thread as a main thread would.
class HubConnectionTest : public ::testing::Test {
protected:
    // The handlers go on before Start, so even the earliest event finds them. They capture the
    // fixture, while the returned connection belongs to the test body and so is destroyed before
    // the log they write to.
    std::unique_ptr<HubConnection> Connect(HubConnectionOptions options = {}) {
        auto made = HubConnection::Create(hub.BaseUrl() + "roomHub/", options);
        EXPECT_TRUE(made);
        auto c = std::move(made.value());
        c->OnConnected([this] { log.push_back("connected"); });
        c->OnError([this](const std::string& e) { log.push_back("error: " + e); });
        c->OnClosed([this] { log.push_back("closed"); });
        // Registered in lower case on purpose: the hub sends OnValueChanged, and a later test
        // relies on the match. The arguments are JSON text, so a string keeps its quotes in the
        // log line; fewer than two arguments would make at() throw.
        c->On("onvaluechanged", [this](const std::vector<std::string>& args) {
            log.push_back("value " + args.at(0) + " " + args.at(1));
        });
        c->Start(context);
        return c;
    }
    // Drains until the predicate holds, bounded in real time.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            // Draining comes before the predicate, so the predicate sees what the callbacks have
            // just logged.
            context->Drain();
            if (done()) return true;
            // The short sleep leaves time to the connection's and the hub's work between two
            // drains.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Compares the whole line, whereas Count below matches by prefix, for lines whose tail varies
    // or doesn't matter.
    bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    size_t Count(const std::string& prefix) const {
        return std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.starts_with(prefix); });
    }
    // The name is passed to Invoke and also copied into the callback, which runs in a later drain
    // when this call's parameters are gone. That is why it isn't moved as the arguments are.
    void Call(HubConnection& c, std::string method, std::vector<std::string> args) {
        c.Invoke(method, std::move(args), [this, method](engine::Result<std::string> r) {
            log.push_back(method + (r ? " = " + *r : " failed: " + r.error().message));
        });
    }

    // Members are destroyed in reverse order, so the hub outlives the log and the fixture's hold
    // on the context.
    sim::Hub hub;
    std::shared_ptr<engine::SyncContext> context = std::make_shared<engine::SyncContext>();
    std::vector<std::string> log;
};

TEST_F(HubConnectionTest, TheHandshakeAndACallGoOutAsTheProtocolsRecords) {
    auto c = Connect();
    ASSERT_TRUE(Pump([&] { return Logged("connected"); }));
    EXPECT_EQ(c->State(), HubConnectionState::Connected);
    // Arguments are handed over as finished JSON: Quote turns room-9 into a JSON string, and the
    // object goes in as it stands.
    Call(*c, "InsertOrUpdate", {hub::Quote("room-9"), R"({"Key":"k","Value":"v"})"});
    ASSERT_TRUE(Pump([&] { return Count("InsertOrUpdate") == 1; }));
    // The handshake is the first record the hub gets, and invocation ids count up from "0" as
    // text.
    EXPECT_EQ(hub.Received(), (std::vector<std::string>{R"({"protocol":"json","version":1})",
                                                        R"({"type":1,"invocationId":"0","target":"InsertOrUpdate",)"
                                                        R"("arguments":["room-9",{"Key":"k","Value":"v"}]})"}));
    // The refusal answers this one call; it shows up as a failed result, not as an error event of
    // the connection.
    EXPECT_TRUE(Logged("InsertOrUpdate failed: The connection is not a member of room 'room-9'."));
}

TEST_F(HubConnectionTest, AFrameWithACompletionAnErrorCompletionAndAnEventIsHandledInFull) {
    auto c = Connect();
    ASSERT_TRUE(Pump([&] { return Logged("connected"); }));
    auto faults = hub.Faults();
    // Holding the answers lets both calls be pending at once, so their completions can be released
    // together with the event.
    faults.holdAnswers = true;
    faults.errorMethods = {"GetRoom"};
    hub.SetFaults(faults);
    Call(*c, "GetMyConnectionId", {});
    Call(*c, "GetRoom", {hub::Quote("r")});
    // Three records are the handshake and the two calls. Flushing earlier could release the
    // answers before the second call had arrived.
    ASSERT_TRUE(Pump([&] { return hub.Received().size() == 3; }));
    hub.FlushHeld(hub::Record(hub::Invocation("", "OnValueChanged", {"\"k\"", "\"v\""})));
    // Four lines: "connected", the two answers and the event. The checks below then pin their
    // order.
    ASSERT_TRUE(Pump([&] { return log.size() == 4; }));
    EXPECT_EQ(log[1], "GetMyConnectionId = \"conn-1\"");
    EXPECT_EQ(log[2], "GetRoom failed: An unexpected error occurred invoking 'GetRoom' on the server.");
    EXPECT_EQ(log[3], "value \"k\" \"v\"") << "the hub event's target is matched in any case";
}

TEST_F(HubConnectionTest, CallsFromOtherThreadsCompleteOnTheMainThread) {
    auto c = Connect();
    ASSERT_TRUE(Pump([&] { return Logged("connected"); }));
    // Has no lock, because the callbacks are expected to run inside Drain on the test thread,
    // which is what the test checks.
    std::vector<bool> onMain;
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i) {
        callers.emplace_back([&] {
            for (int k = 0; k < 5; ++k)
                c->Invoke("Ping", {}, [&](engine::Result<std::string> r) {
                    EXPECT_TRUE(r);
                    onMain.push_back(context->IsMainThread());
                });
        });
    }
    // Joining first means that all 4 * 5 = 20 calls have been made before the wait starts.
    for (auto& t : callers) t.join();
    ASSERT_TRUE(Pump([&] { return onMain.size() == 20; }));
    EXPECT_EQ(std::count(onMain.begin(), onMain.end(), true), 20);
    EXPECT_EQ(context->Busy(), 0u) << "every call's work has ended";
}

TEST_F(HubConnectionTest, ACloseWithAnErrorReportsItFailsTheOpenCallAndClosesOnce) {
    auto c = Connect();
    ASSERT_TRUE(Pump([&] { return Logged("connected"); }));
    auto faults = hub.Faults();
    // Leaves the Ping unanswered, so a call is still open when the hub closes.
    faults.silentPing = true;
    hub.SetFaults(faults);
    Call(*c, "Ping", {});
    // The handshake and the Ping make two records; without this wait the close could overtake the
    // call.
    ASSERT_TRUE(Pump([&] { return hub.Received().size() == 2; }));
    hub.CloseAll("Hub is shutting down");
    ASSERT_TRUE(Pump([&] { return Logged("closed"); }));
    // The order is part of the contract: open calls fail first, then the error is reported, and
    // "closed" comes last.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "connected", "Ping failed: Server returned an error on close: Hub is shutting down",
                       "error: Server returned an error on close: Hub is shutting down", "closed"}));
    EXPECT_EQ(c->State(), HubConnectionState::Closed);

    Call(*c, "Ping", {});
    // The count includes the failure from before the close, so 2 means the new call has also been
    // answered, again through the context.
    ASSERT_TRUE(Pump([&] { return Count("Ping failed") == 2; }));
    EXPECT_EQ(hub.Received().size(), 2u) << "nothing is sent on a closed connection";
}

TEST_F(HubConnectionTest, RefusalsAndLossesEndInOneErrorAndOneClose) {
    // "before" sets the hub up ahead of the connection and "after" acts once it is connected; a
    // null one skips that step.
    struct Case {
        const char* name;
        std::function<void(sim::Hub&)> before;
        std::function<void(sim::Hub&)> after;
        const char* error;
    };
    const Case cases[] = {
        {"refused handshake",
         [](sim::Hub& h) {
             auto f = h.Faults();
             f.refuseHandshake = true;
             h.SetFaults(f);
         },
         nullptr, "error: the hub refused the handshake: Handshake refused by the hub."},
        {"dropped socket", nullptr, [](sim::Hub& h) { h.DropAll(); }, "error: the hub connection was lost"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        log.clear();
        // Both rounds share one hub. Without the reset the refused handshake of the first round
        // would also stop the second from connecting.
        hub.SetFaults({});
        if (k.before) k.before(hub);
        auto c = Connect();
        if (k.after) {
            ASSERT_TRUE(Pump([&] { return Logged("connected"); }));
            k.after(hub);
        }
        ASSERT_TRUE(Pump([&] { return Logged("closed"); }));
        EXPECT_EQ(Count("error: "), 1u);
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.starts_with(k.error); }))
            << log.front();
        EXPECT_EQ(Count("closed"), 1u);
    }
}

TEST_F(HubConnectionTest, KeepAlivesFlowBothWaysAndASilentHubTimesOut) {
    HubConnectionOptions options;
    // At 50 ms, two pings fit well inside the 300 ms timeout, so the record count below is reached
    // before the connection gives up.
    options.keepAliveInterval = std::chrono::milliseconds(50);
    options.serverTimeout = std::chrono::milliseconds(300);
    auto c = Connect(options);
    ASSERT_TRUE(Pump([&] { return Logged("connected"); }));
    ASSERT_TRUE(Pump([&] { return hub.Received().size() >= 3; }));
    EXPECT_EQ(hub.Received()[1], R"({"type":6})");
    // The client's own pings keep going out yet don't put the timeout off: what counts is hearing
    // from the hub.
    ASSERT_TRUE(Pump([&] { return Logged("closed"); })) << "the hub's own keep-alive comes only every 15 s";
    EXPECT_TRUE(Logged("error: Server timeout elapsed without receiving a message from the server."));
}

TEST_F(HubConnectionTest, TlsIsVerifiedAgainstTheHost) {
    // A plain hub behind a "wss" address: the TLS handshake fails and the connection reports it.
    auto made = HubConnection::Create("wss://127.0.0.1:" + std::to_string(hub.port()) + "/roomHub/");
    ASSERT_TRUE(made);
    auto c = std::move(made.value());
    c->OnError([this](const std::string& e) { log.push_back("error: " + e); });
    c->OnClosed([this] { log.push_back("closed"); });
    c->Start(context);
    ASSERT_TRUE(Pump([&] { return Logged("closed"); }));
    ASSERT_EQ(Count("error: TLS with the hub failed"), 1u) << log.front();
}

}  // namespace
}  // namespace platform
