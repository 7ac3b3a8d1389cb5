/*
 * Tells whether the web can really be reached, by fetching one configured page on the calling
 * thread and looking for a marker in its text. Load runs once, when instance() is first called,
 * and CheckInternet then polls its request until it is done or a deadline passes. A different page
 * that answers in place of the expected one counts as no connection.
 */
#include "placement/Checker.h"

#include "core/Debug.h"
#include "engine/MainThread.h"
#include "engine/Resources.h"
#include "platform/HttpClient.h"

#include <chrono>
#include <thread>

namespace zelto {
namespace {

constexpr size_t kReadChars = 80;
constexpr size_t kMaxBody = size_t{1} << 20;
constexpr std::string_view kPageMarker = "schema.org/WebPage";

}  // namespace

ReachabilitySettings ReachabilitySettings::Load() {
    ReachabilitySettings settings;
    auto text = engine::Resources::LoadText("reachability");
    if (!text) return settings;
    if (auto read = platform::FromJsonInto(*text, settings); !read) {
        // The message names the member, never its value.
        Debug::LogError()("The resource \"reachability\" does not read: " + read.error().message);
        // A new default object, so that whatever the failed read had already filled in is dropped;
        // its empty ProbeUrl makes CheckInternet answer false.
        return ReachabilitySettings{};
    }
    return settings;
}

Checker& Checker::instance() {
    static Checker checker(ReachabilitySettings::Load());
    return checker;
}

bool Checker::CheckInternet() const {
    if (settings_.ProbeUrl.empty()) return false;
    try {
        using namespace std::chrono;
        // A zero or negative setting still gives the request 100 ms.
        auto timeout = duration_cast<milliseconds>(duration<double>(std::max(0.1, settings_.TimeoutSeconds)));
        auto request = platform::HttpRequest::Create(platform::HttpMethod::Get, settings_.ProbeUrl);
        request->SetTimeout(timeout);
        request->SetConnectTimeout(timeout);
        request->SetMaxBodySize(kMaxBody);
        // Its own context, never drained: the answer is read here, not on a later frame.
        auto context = std::make_shared<engine::SyncContext>();
        request->Send(context);
        // The request's own time-out gets one more second to show before the abort: with the
        // default of 5 seconds the wait ends after about 6.
        auto deadline = steady_clock::now() + timeout + seconds(1);
        while (!platform::IsDone(request->State()) && steady_clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(2));
        if (!platform::IsDone(request->State())) request->Abort();
        context->Close();
        if (request->State() != platform::HttpState::Finished || !request->Response()) return false;
        const auto& response = *request->Response();
        if (response.statusCode < 200 || response.statusCode > 298) return false;
        std::string head = response.BodyText().substr(0, kReadChars);
        return head.find(kPageMarker) != std::string::npos;
    } catch (...) {
        return false;
    }
}

}  // namespace zelto
