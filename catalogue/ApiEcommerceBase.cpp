/*
 * Sends the retail services' requests and turns each finished one into a single outcome for its
 * Completion. Send builds the request, adds body, headers and cookies, and sorts the answer on
 * arrival: an aborted one ends silently, a failed one goes straight to `failed`, a successful one
 * is parsed on a worker and posted back to the main thread. The call-rate count is shared state:
 * ReachedCallLimit raises it and the completion handler in Send lowers it. The remaining functions
 * load settings and examine or build the texts used on the way.
 */
#include "catalogue/ApiEcommerceBase.h"

#include "engine/Worker.h"
#include "core/Debug.h"
#include "core/StringExtensions.h"
#include "core/TilkController.h"
#include "engine/Application.h"
#include "engine/MainThread.h"
#include "engine/Time.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdlib>

namespace zelto {
namespace {

using platform::HttpRequest;
using platform::HttpState;
using namespace std::chrono_literals;

// Send sets this on every request; the literal converts to 80,000 ms.
constexpr std::chrono::milliseconds kTimeout = 80s;

// The answers' parsers; each answer gets a thread of its own, and the threads still running are joined
// when the program ends.
engine::WorkerGroup& Parsers() {
    // Built when the first successful answer arrives, not at program start.
    static engine::WorkerGroup parsers("reading a retail answer");
    return parsers;
}

// Only the leading white space: what follows stays as it came.
std::string_view TrimStart(std::string_view text) {
    // The offset of the trimmed view is the number of leading blanks: "  <a> " gives 2, so "<a> "
    // comes back with its last blank. An all-blank text returns early, before any pointer
    // arithmetic on an empty view.
    std::string_view trimmed = StringExtensions::TrimAscii(text);
    return trimmed.empty() ? trimmed : text.substr(static_cast<size_t>(trimmed.data() - text.data()));
}

}  // namespace

// Without the resource the member defaults stand, so both service addresses are empty and
// IsRetailServiceUrl matches nothing.
RetailServiceSettings RetailServiceSettings::Load() {
    RetailServiceSettings settings;
    auto text = engine::Resources::LoadText("retailservice");
    if (!text) return settings;
    if (auto read = platform::FromJsonInto(*text, settings); !read) {
        // The message names the member, never its value.
        Debug::LogError()("The resource \"retailservice\" does not read: " + read.error().message);
        // A fresh object, because the failed read may already have filled some members of
        // `settings`.
        return RetailServiceSettings{};
    }
    return settings;
}

ApiEcommerceBase::ApiEcommerceBase() : ApiEcommerceBase(RetailServiceSettings::Load()) {}

ApiEcommerceBase::ApiEcommerceBase(RetailServiceSettings settings) : settings_(std::move(settings)) {}

ApiEcommerceBase::~ApiEcommerceBase() = default;

// Virtual, so a derived client can supply other cookies. Unset authorizationCookies count as an
// empty list.
std::vector<ApiEcommerceBase::Cookie> ApiEcommerceBase::GetCookies() {
    return authorizationCookies.value_or(std::vector<Cookie>{});
}

std::string ApiEcommerceBase::Locale() const {
    return TilkController::instance ? TilkController::instance->Locale() : std::string();
}

bool ApiEcommerceBase::ReachedCallLimit() {
    CallRate& rate = *callRate_;
    rate._callCounter += 1;
    if (rate._callCounter > 16) return true;
    double now = engine::Time::time();
    // With eight calls outstanding, the next raises the count to 9: it is refused 0.4 s after the
    // last accepted call but passes after a full second.
    if (now - rate._lastTime < 1.0 && rate._callCounter >= 9) return true;
    rate._lastTime = now;
    return false;
}

bool ApiEcommerceBase::IsXML(std::string_view text) {
    return TrimStart(text).starts_with("<?xml");
}

// Looks at the first character only, so a bare number or string does not count as JSON.
bool ApiEcommerceBase::IsJson(std::string_view text) {
    text = TrimStart(text);
    return text.starts_with('{') || text.starts_with('[');
}

std::vector<ApiEcommerceBase::Cookie> ApiEcommerceBase::ReadCookies(const platform::HttpResponse& answer) {
    std::vector<Cookie> cookies;
    for (const std::string& header : answer.Cookies()) {
        std::string_view pair(header);
        pair = pair.substr(0, pair.find(';'));
        // The first "=" splits the pair, so "sid=ab=c; Path=/" yields the name "sid" and the value
        // "ab=c". An empty value is kept; a pair without "=" or without a name is dropped.
        auto equals = pair.find('=');
        if (equals == std::string_view::npos) continue;
        std::string name = std::string(StringExtensions::TrimAscii(pair.substr(0, equals)));
        if (name.empty()) continue;
        cookies.push_back({std::move(name), std::string(StringExtensions::TrimAscii(pair.substr(equals + 1)))});
    }
    return cookies;
}

std::string ApiEcommerceBase::PathSegment(std::string_view value) {
    // "." and ".." would be read as steps up the path, whatever their encoding elsewhere.
    if (value == "." || value == "..") return value.size() == 1 ? "%2E" : "%2E%2E";
    return platform::UrlEncode(value);
}

// No separator is inserted, so belowRoot must bring its own leading slash.
std::string ApiEcommerceBase::DocumentNamespace(const std::string& root, std::string_view belowRoot) {
    return belowRoot.empty() ? std::string() : root + std::string(belowRoot);
}

std::string ApiEcommerceBase::TypeNameOf(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    // The demangler allocates with malloc, so the buffer needs free; a null from a failed call is
    // harmless here.
    std::free(name);
    return out;
}

void ApiEcommerceBase::LogReadError(const std::string& typeName, const engine::Error& error) {
    Debug::LogError()("The answer does not read as " + typeName + ": " + error.message);
}

void ApiEcommerceBase::LogErrorAnswer(int status, const std::string& statusText, const std::string& body) {
    Debug::LogError()("Error " + std::to_string(status) + ": " + statusText + " " + body);
}

ApiEcommerceBase::HeaderList ApiEcommerceBase::RetailHeaders(AcceptHeader accept, const std::string& consumer,
                                                             const std::string& contract) const {
    return {{"accept", std::string(accept == AcceptHeader::XML_V2 ? kAcceptV2 : kAcceptV1)},
            {"consumer", consumer},
            {"contract", contract}};
}

bool ApiEcommerceBase::IsRetailServiceUrl(std::string_view url) const {
    // The scheme and host, followed by the end or a path: "https://host" does not take "https://host.evil".
    auto on = [url](const std::string& base) {
        // Every text starts with an empty string, so an unset address has to be ruled out first or
        // it would match any URL.
        if (base.empty() || !url.starts_with(base)) return false;
        return url.size() == base.size() || url[base.size()] == '/' || base.ends_with('/');
    };
    return on(settings_.ProductionUrl) || on(settings_.TestUrl);
}

ApiEcommerceBase::RequestPtr ApiEcommerceBase::Send(std::string url, platform::HttpMethod method,
                                                    std::optional<std::string> body, const HeaderList& headers,
                                                    Completion completion, bool sendImmediately, bool withCookies) {
    Debug::Log()(completion.json ? "HTTP call in ApiEcommerce2" : "HTTP call in Ecommerce1");
    Debug::Log()("url: " + url);
    // Shared, because the request's handler and later the worker both need it after Send has
    // returned.
    auto done = std::make_shared<Completion>(std::move(completion));
    auto rate = callRate_;
    auto request = HttpRequest::Create(method, std::move(url), [done, rate](HttpRequest& r) {
        // Comes before every early return, so aborted and failed requests also give back their
        // place in the count.
        rate->_callCounter -= 1;
        HttpState state = r.State();
        if (state == HttpState::Aborted) return;
        const auto& answer = r.Response();
        if (!answer) {
            done->failed(0, "Empty response", {}, false);
            return;
        }
        std::string text = answer->BodyText();
        if (state != HttpState::Finished || !answer->IsSuccess()) {
            done->failed(answer->statusCode, answer->statusText, text, true);
            return;
        }
        Debug::Log()("== Response: " + text);
        if (done->succeeded) done->succeeded(*answer);
        // Taken here, before the worker starts, so the worker has the context it must post to.
        auto context = engine::MainThread::Current();
        Parsers().Start(engine::ThreadPriority::Normal, [done, context, status = answer->statusCode,
                                                         statusText = answer->statusText, text = std::move(text)] {
            // Parsing happens on the worker; the function it returns carries the record and runs
            // later on the main thread.
            auto deliver = done->parse(status, statusText, text);
            // Through the main thread first: a worker never touches the hub, which may be going away.
            context->Post([deliver = std::move(deliver)] {
                // The hub is looked up when the posted step runs, not when the answer came. If it
                // has gone by then, the result is delivered directly.
                if (auto* hub = TilkController::instance) {
                    hub->AddAction(deliver);
                } else {
                    deliver();
                }
            });
        });
    });
    if (body) request->SetRawBody(*body);
    for (const auto& [name, value] : headers) request->SetHeader(name, value);
    request->SetTimeout(kTimeout);
    auto cookies = withCookies ? GetCookies() : std::vector<Cookie>();
    // A "Cookie" header from the caller's own list wins over the session cookies. Otherwise they
    // join into one line, such as "a=1; b=2".
    if (!cookies.empty() && !request->HasHeader("Cookie")) {
        std::string line;
        for (const auto& cookie : cookies) line += (line.empty() ? "" : "; ") + cookie.Name + "=" + cookie.Value;
        request->SetHeader("Cookie", line);
    }
    // When false, the caller must send the returned request itself; its cookies are those held at
    // this moment, not at sending.
    if (sendImmediately) request->Send();
    return request;
}

}  // namespace zelto
