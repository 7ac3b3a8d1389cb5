/*
 * Turns engagement events into trace lines and adds two script verbs that drive the same pieces.
 * The subscriptions are kept in the caller's `connections`, while the callbacks hold the trace and
 * the engine by reference, so both must outlive them. Support and push lines come only from the
 * recording services; with another implementation the casts give null and those subscriptions are
 * skipped. Registration belongs after the scene is built, because it checks whether push has
 * already started.
 */
#include "app/EngagementVerbs.h"

#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "engagement/ChatController.h"
#include "engagement/HamburgerMenu.h"
#include "engagement/NotificationHandler.h"
#include "engine/NetworkReachability.h"
#include "platform/PushNotifications.h"
#include "platform/SupportService.h"

namespace zelto::app {
namespace {

// Parts "a" and "b" give "a|b", and an empty list gives an empty string. The separator depends on
// the output so far, so an empty first part adds none.
std::string Joined(const std::vector<std::string>& parts) {
    std::string out;
    for (auto& part : parts) out += (out.empty() ? "" : "|") + part;
    return out;
}

}  // namespace

void RegisterEngagementVerbs(sim::SessionRunner& runner, engine::Engine& engine, sim::Trace& trace,
                             engine::ConnectionSet& connections) {
    if (auto* support = dynamic_cast<platform::RecordingSupportService*>(&platform::SupportService::Instance()))
        connections += support->OnRequest.Subscribe([&trace](const platform::SupportTicket& t) {
            trace.Emit("support", {{"event", "request"}, {"subject", t.subject}, {"tags", Joined(t.tags)}});
        });
    if (auto* push = dynamic_cast<platform::RecordingPushNotifications*>(&platform::PushNotifications::Instance())) {
        // A stored allow started the service while the scene was built, before this subscription.
        if (NotificationHandler::instance && NotificationHandler::instance->PushStarted)
            trace.Emit("push", {{"event", "started"}, {"app", push->appId()}});
        // Live starts are traced as "start", which tells them apart from the "started" line for
        // one that came before the subscription.
        connections += push->OnStart.Subscribe([&trace](const std::string& appId) {
            trace.Emit("push", {{"event", "start"}, {"app", appId}});
        });
        connections += push->OnTag.Subscribe([&trace](const std::string& key, const std::string& value) {
            trace.Emit("push", {{"event", "tag"}, {"key", key}, {"value", value}});
        });
    }
    connections += HamburgerMenu::OnHeightSaved.Subscribe([&trace](bool metric, int large, int small) {
        trace.Emit("height", {{"units", std::string(metric ? "metric" : "imperial")},
                              {"large", static_cast<int64_t>(large)},
                              {"small", static_cast<int64_t>(small)}});
    });
    connections += ChatController::OnFeedbackRefused.Subscribe([&trace](int step) {
        trace.Emit("chat", {{"event", "refused"}, {"step", static_cast<int64_t>(step)}});
    });

    // The first word is the verb itself, so two words mean exactly one tag.
    runner.AddVerb("feedback", [&engine](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        if (line.words.size() != 2) return engine::MakeError(engine::ErrorKind::Invalid, "usage: feedback TAG");
        auto* chat = ChatController::instance;
        auto* hub = TilkController::instance;
        // All three are checked before anything changes, so a failed call leaves the stored tag
        // and the current view as they were.
        if (!chat || !hub || !hub->FSM)
            return engine::MakeError(engine::ErrorKind::NotFound, "no chat layer or main view machine");
        // The tag is stored before the switch so that it is in place when the view opens.
        chat->TagZendeskTicketView = line.words[1];
        hub->FSM->SwitchState("ConversationalView");
        // One frame runs here so that the next script line meets the view after the switch has had
        // a frame to act.
        engine.StepFrames(1);
        return {};
    });
    runner.AddVerb("network", [](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        using R = engine::NetworkReachability;
        // A missing or surplus word leaves the kind empty, which matches no branch and ends in the
        // usage error.
        std::string kind = line.words.size() == 2 ? line.words[1] : "";
        if (kind == "wifi") {
            engine::Network::SetReachability(R::ReachableViaLocalAreaNetwork);
        } else if (kind == "carrier" || kind == "mobile") {
            engine::Network::SetReachability(R::ReachableViaCarrierDataNetwork);
        } else if (kind == "none") {
            engine::Network::SetReachability(R::NotReachable);
        } else {
            return engine::MakeError(engine::ErrorKind::Invalid, "usage: network wifi|carrier|mobile|none");
        }
        // No frame is stepped here, unlike in `feedback`; only the reachability value has changed
        // on return.
        return {};
    });
}

}  // namespace zelto::app
