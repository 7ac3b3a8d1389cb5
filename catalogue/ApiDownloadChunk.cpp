/*
 * Sends the catalogue's HTTP calls and hands their outcome to callbacks. A plain GET or POST fills
 * a PendingCall and passes it to Issue; OnDone then delivers the body, reports the failure, or
 * queues a copy with one attempt fewer, which leads back to Issue. Visual search takes other
 * routes: a crop-box find goes through SendFind and OnFindDone, which post again with another
 * corpus when the answer says the current one is not configured, while the token request and the
 * older find end in OnPlainDone. The re-posts of one find share their list of corpora, which is
 * what brings that chain to an end.
 */
#include "catalogue/ApiDownloadChunk.h"

#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "core/StringExtensions.h"
#include "core/TilkController.h"
#include "engine/Application.h"
#include "engine/Log.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <optional>
#include <utility>

namespace zelto {
namespace {

using platform::HttpMethod;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::HttpState;
using namespace std::chrono_literals;

// How a failure after the last attempt is told to the caller.
enum class Report {
    Indexed,    // onError(status text, code, index)
    Plain,      // onError(status text, code)
    WithState,  // onError(status text + " [" + state + "]", code)
};

// One pending call: its own arguments and the attempts still allowed. A re-issue copies it with one
// attempt fewer; nothing else is shared between calls.
struct PendingCall {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    platform::HttpHeaders headers;
    std::optional<std::string> body;
    // An empty optional here, as in the next two fields, means that Issue does not call the setter
    // and the HTTP client's own default stands.
    std::optional<std::chrono::milliseconds> timeout;
    std::optional<bool> useCache;
    // Passed to the client as SetRetryOnDrop. It is separate from the attempts counted in retries,
    // which OnDone handles.
    std::optional<bool> resend;
    // The wait before each re-issue. It does not grow: three retries at 3000 add 9 seconds of
    // waiting in total.
    int pauseMs = 3000;
    bool logReload = false;
    // Attempts left after the current one, so 2 allows up to three sends; zero or less allows just
    // one.
    int retries = 0;
    Report report = Report::Plain;
    // A further test of an answer whose status is already a success. Returning false sends that
    // answer down the failure path, retries included.
    std::function<bool(const HttpResponse&)> extraCondition;
    std::function<void(const HttpResponse&)> onSuccess;
    std::function<void(const std::string& message, int status)> onFailure;
    std::function<void(uint64_t received)> onProgress;
};

// Declared ahead because Issue and OnDone call each other.
void Issue(std::shared_ptr<PendingCall> call);

// Report::Indexed needs no branch here: the index is added by the callback that Get wraps around
// its onError. With no answer at all, the state is left out even for WithState, and the caller
// gets "EMPTY CALL" with 0.
void ReportFailure(const PendingCall& call, const HttpRequest& request) {
    if (!call.onFailure) return;
    const auto& answer = request.Response();
    if (!answer) {
        call.onFailure("EMPTY CALL", 0);
        return;
    }
    std::string message = answer->statusText;
    if (call.report == Report::WithState) message += " [" + std::string(platform::ToString(request.State())) + "]";
    call.onFailure(message, answer->statusCode);
}

// Runs once per attempt. With retries at 2, the first failure queues a copy holding 1, the next a
// copy holding 0, and a third failure is reported. Failures in between are not told to the caller.
void OnDone(const std::shared_ptr<PendingCall>& call, HttpRequest& request) {
    const auto& answer = request.Response();
    // The order matters: answer is tested before it is dereferenced, and extraCondition sees only
    // answers that have already passed the status check.
    bool ok = request.State() == HttpState::Finished && answer && answer->IsSuccess() &&
              (!call->extraCondition || call->extraCondition(*answer));
    if (ok) {
        if (call->onSuccess) call->onSuccess(*answer);
        return;
    }
    // Without the hub there is no queue to wait on; the call ends now rather than never.
    auto* hub = TilkController::instance;
    if (call->retries <= 0 || !hub) {
        ReportFailure(*call, request);
        return;
    }
    // A copy, because the old call is still held by the finished request's callbacks; lowering its
    // count in place would change the shared object.
    auto next = std::make_shared<PendingCall>(*call);
    next->retries -= 1;
    // The queued action owns next, which keeps the url, body and callbacks alive through the
    // pause, after the old request has let go of its own call.
    hub->AddAction(
        [next] {
            if (next->logReload) engine::PlatformLog::Log("===============> Try reload");
            Issue(next);
        },
        call->pauseMs);
}

// Builds a fresh HttpRequest for every attempt from the same settings. The callbacks hold call by
// shared pointer, so it outlives this function. Everything has to be set before Send.
void Issue(std::shared_ptr<PendingCall> call) {
    auto request = HttpRequest::Create(call->method, call->url, [call](HttpRequest& r) { OnDone(call, r); });
    for (const auto& [name, value] : call->headers) request->SetHeader(name, value);
    if (call->body) request->SetRawBody(*call->body);
    if (call->timeout) request->SetTimeout(*call->timeout);
    if (call->useCache) request->SetUseCache(*call->useCache);
    if (call->resend) request->SetRetryOnDrop(*call->resend);
    if (call->onProgress) {
        // The client's second number is dropped; callers get only the bytes received. A re-issue
        // starts a new request, so the count can fall back between attempts.
        request->SetOnProgress([call](uint64_t received, uint64_t) { call->onProgress(received); });
    }
    request->Send();
}

// Leaves the defaults of PendingCall in place: GET, a 3000 ms pause and Report::Plain. Each
// operation overrides just what differs.
std::shared_ptr<PendingCall> NewCall(std::string url, int retries) {
    auto call = std::make_shared<PendingCall>();
    call->url = std::move(url);
    call->retries = retries;
    return call;
}

// Picks the form of the body at compile time. if constexpr is needed because the two branches
// return different types, and only the one matching T may be compiled.
template <class T>
T BodyAs(const HttpResponse& answer) {
    if constexpr (std::is_same_v<T, std::string>) {
        return answer.BodyText();
    } else {
        return answer.body;
    }
}

}  // namespace

// Both headers are optional: an empty token or contentType leaves its header out altogether,
// rather than sending it blank.
template <class T>
void ApiDownloadChunk::Get(std::string url, std::string token, int index, IndexedResultCallback<T> onResult,
                           IndexedErrorCallback onError, std::string contentType, ProgressCallback onProgress,
                           int retries) {
    auto call = NewCall(std::move(url), retries);
    if (!token.empty()) call->headers.emplace_back("Token", token);
    if (!contentType.empty()) call->headers.emplace_back("Content-Type", contentType);
    // Applies to a single attempt, since Issue sets it again on each new request.
    call->timeout = 3min;
    call->report = Report::Indexed;
    // The index is carried through untouched and handed back with the result, which lets a caller
    // running several downloads tell them apart whatever order they end in.
    call->onSuccess = [onResult, index](const HttpResponse& answer) {
        if (onResult) onResult(BodyAs<T>(answer), index);
    };
    call->onFailure = [onError, index](const std::string& message, int status) {
        if (onError) onError(message, status, index);
    };
    // Set only when the caller wants it, so that Issue registers no progress handler otherwise. A
    // float holds whole numbers exactly up to 16,777,216; larger byte counts are rounded.
    if (onProgress) call->onProgress = [onProgress](uint64_t received) { onProgress(static_cast<float>(received)); };
    Issue(std::move(call));
}

// The template's body is in this source file, so the types callers may use have to be instantiated
// here. Another T would compile at the call but fail to link.
template void ApiDownloadChunk::Get<std::string>(std::string, std::string, int, IndexedResultCallback<std::string>,
                                                 IndexedErrorCallback, std::string, ProgressCallback, int);
template void ApiDownloadChunk::Get<std::vector<uint8_t>>(std::string, std::string, int,
                                                          IndexedResultCallback<std::vector<uint8_t>>,
                                                          IndexedErrorCallback, std::string, ProgressCallback, int);

// The one operation here that turns the client's cache on; Get leaves the setting alone and the
// others turn it off.
void ApiDownloadChunk::GetXml(std::string url, BytesCallback onResult, ErrorCallback onError, int retries) {
    auto call = NewCall(std::move(url), retries);
    call->useCache = true;
    call->resend = true;
    call->timeout = 80s;
    call->onSuccess = [onResult](const HttpResponse& answer) {
        if (onResult) onResult(answer.body);
    };
    // Moved in without a wrapper. A null onError is fine, because ReportFailure tests onFailure
    // before calling it.
    call->onFailure = std::move(onError);
    Issue(std::move(call));
}

void ApiDownloadChunk::BGet(std::string url, std::string xcookie, TextCallback onResult, ErrorCallback onError,
                            int retries) {
    auto call = NewCall(std::move(url), retries);
    // Unlike the token in Get, X-Cookie is added even when its value is empty.
    call->headers = {{"X-Cookie", std::move(xcookie)}, {"Content-Type", "application/json"}};
    call->useCache = false;
    call->resend = true;
    call->logReload = true;
    call->report = Report::WithState;
    call->onSuccess = [onResult](const HttpResponse& answer) {
        if (onResult) onResult(answer.BodyText());
    };
    call->onFailure = std::move(onError);
    Issue(std::move(call));
}

// An empty body counts as a failure here, whatever the status. With retries at 1, a 200 without
// bytes leads to a 5 second pause and a second request; if that is empty too, onError receives the
// status text with the state appended, and the code 200.
void ApiDownloadChunk::GenericByteGet(std::string url, BytesCallback onResult, ErrorCallback onError, int retries) {
    auto call = NewCall(std::move(url), retries);
    call->useCache = false;
    call->resend = true;
    call->pauseMs = 5000;
    call->logReload = true;
    call->report = Report::WithState;
    call->extraCondition = [](const HttpResponse& answer) { return !answer.body.empty(); };
    call->onSuccess = [onResult](const HttpResponse& answer) {
        if (onResult) onResult(answer.body);
    };
    call->onFailure = std::move(onError);
    Issue(std::move(call));
}

// Follows the same rule as GenericByteGet, applied to the body as text, with the default 3000 ms
// pause.
void ApiDownloadChunk::GenericGet(std::string url, TextCallback onResult, ErrorCallback onError, int retries) {
    auto call = NewCall(std::move(url), retries);
    call->useCache = false;
    call->resend = true;
    call->logReload = true;
    call->report = Report::WithState;
    call->extraCondition = [](const HttpResponse& answer) { return !answer.BodyText().empty(); };
    call->onSuccess = [onResult](const HttpResponse& answer) {
        if (onResult) onResult(answer.BodyText());
    };
    call->onFailure = std::move(onError);
    Issue(std::move(call));
}

// The other two overloads end here with their header name filled in. The body is stored in the
// call, so a retry posts the same data again.
void ApiDownloadChunk::BPost(std::string url, std::string authKey, std::string authValue, std::string data,
                             TextCallback onResult, ErrorCallback onError, int retries) {
    auto call = NewCall(std::move(url), retries);
    call->method = HttpMethod::Post;
    // An empty authKey drops authValue as well, since a header cannot go without a name.
    if (!authKey.empty()) call->headers.emplace_back(std::move(authKey), std::move(authValue));
    call->headers.emplace_back("Content-Type", "application/json");
    call->body = std::move(data);
    call->useCache = false;
    call->onSuccess = [onResult](const HttpResponse& answer) {
        if (onResult) onResult(answer.BodyText());
    };
    call->onFailure = std::move(onError);
    Issue(std::move(call));
}

// The overloads differ only in how many strings come before the callbacks: three select the
// X-Cookie header, two the Token header, and four let the caller name the header.
void ApiDownloadChunk::BPost(std::string url, std::string xcookie, std::string data, TextCallback onResult,
                             ErrorCallback onError, int retries) {
    BPost(std::move(url), "X-Cookie", std::move(xcookie), std::move(data), std::move(onResult), std::move(onError),
          retries);
}

void ApiDownloadChunk::BPost(std::string url, std::string data, TextCallback onResult, ErrorCallback onError,
                             int retries) {
    // CurrToken is read now and copied into the headers. Retries of this call keep that value even
    // if the token changes during the pause.
    BPost(std::move(url), "Token", ApiV2::CurrToken, std::move(data), std::move(onResult), std::move(onError), retries);
}

void ApiDownloadChunk::GetImg(std::string url, ImageCallback onResult) {
    // Through the app's picture cache: each address is fetched and decoded once a run.
    auto alive = _life.alive;
    auto ticket = platform::ImageCache::Shared().Get(url, [onResult](std::shared_ptr<engine::Texture2D> texture) {
        if (onResult) onResult(std::move(texture));
    });
    // onResult may already have run inside Get and destroyed this object. The local copy of the
    // flag outlives it and tells whether _imgTicket can still be written; if not, the ticket is
    // simply dropped. A new ticket replaces the previous one, so Cancel reaches only the latest
    // picture.
    if (*alive) _imgTicket = std::move(ticket);
}

// Does nothing before the first GetImg. The ticket is kept afterwards, not reset.
void ApiDownloadChunk::Cancel() {
    if (_imgTicket) _imgTicket->Cancel();
}

// Any number outside 0 to 4, negative ones included, gives an empty string.
std::string ApiDownloadChunk::GetName(int x) {
    switch (x) {
        case 0:
            return "PRODCUTS";
        case 1:
            return "HIGHLIGHTS";
        case 2:
            return "GETSTARTED";
        case 3:
            return "NEWPRODUCTS";
        case 4:
            return "CATEGORIES";
        default:
            return "";
    }
}

// ---- visual search ----

namespace {

// VSAuthenticate appends this directly to the host text, so the leading slash has to stay.
constexpr std::string_view kTokenPath = "/api/v1/token";
constexpr std::string_view kTextPart = "text/plain; charset=utf-8";
constexpr std::string_view kBinaryPart = "application/octet-stream";
// This platform has no device model or version text of its own.
constexpr std::string_view kDeviceModel = "Zelto desktop";

// Empty when there is no hub; callers then send an empty corpus rather than stopping.
std::string HubLocale() {
    return TilkController::instance ? TilkController::instance->Locale() : std::string();
}

std::string LowerAscii(std::string text) {
    // The cast to unsigned char is required: tolower is undefined for negative values, which a
    // plain char above 127 can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string UpperAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Trimming removes the line end a text file usually closes with, which would otherwise land in the
// middle of an address. A resource that cannot be loaded gives an empty string.
std::string OneLineResource(std::string_view name) {
    auto text = engine::Resources::LoadText(name);
    return text ? std::string(StringExtensions::TrimAscii(*text)) : std::string();
}

// The headers of a find as debug builds show them: the token's presence, never its value.
void LogFindHeaders(const char* when, bool withForm) {
    // This line is written by hand and not read from the request, so a header changed in SendFind
    // has to be changed here too.
    std::string line = std::string("VS request headers ") + when + ": Token: [not shown], Accept: application/json";
    if (withForm) line += ", Content-Type: multipart/form-data";
    Debug::Log()(line);
}

// One find of a search, with what its re-posts share.
struct FindCall {
    std::string url;
    std::string authorization;
    // Kept for the whole search, because a re-post has to send the same bytes again.
    std::vector<uint8_t> image;
    glm::vec2 leftTop{0};
    glm::vec2 rightBottom{0};
    ApiDownloadChunk::TextCallback onResult;
    ApiDownloadChunk::ErrorCallback onError;
    // A shared list, not a copy: each SendFind adds to it, and a caller that passed its own list
    // sees the additions.
    ApiDownloadChunk::CorpusList checked;
};

// Compares without regard to case, so "en-us" in the list counts as a match for "en-US".
bool Tried(const std::vector<std::string>& checked, const std::string& corpus) {
    std::string lower = LowerAscii(corpus);
    for (const auto& c : checked) {
        if (LowerAscii(c) == lower) return true;
    }
    return false;
}

void ReportError(const ApiDownloadChunk::ErrorCallback& onError, const std::string& message, int status) {
    if (onError) onError(message, status);
}

// Declared ahead because OnFindDone posts again through SendFind, whose request ends in
// OnFindDone.
std::shared_ptr<HttpRequest> SendFind(std::shared_ptr<FindCall> call, const std::string& overrideLocale);

// Ends the search or moves it to the next corpus. Suppose the hub's locale is "fr-ca" and the
// markets include "en-CA". The first post sends "fr-CA"; refused, the next sends "en-CA", then
// "en-US". If that is refused as well, OverrideLocale offers "en-US" again, Tried finds it in the
// list, and the error is reported.
void OnFindDone(const std::shared_ptr<FindCall>& call, HttpRequest& request) {
    HttpState state = request.State();
    const auto& answer = request.Response();
    // An abort is silent: neither callback runs.
    if (state == HttpState::Aborted) return;
    if (state != HttpState::Finished) {
        engine::PlatformLog::Log("Failed request -> " + std::string(platform::ToString(state)) + " " +
                                 request.ErrorText());
        ReportError(call->onError, "EMPTY CALL", 0);
        return;
    }
    if (!answer) {
        ReportError(call->onError, "EMPTY CALL", 0);
        return;
    }
    if (answer->IsSuccess()) {
        if (call->onResult) call->onResult(answer->BodyText());
        return;
    }
    // The refusal is recognised by this text in the body, not by the status code. Other failures
    // skip the search for a new corpus.
    if (answer->BodyText().find("Corpus not configured") != std::string::npos) {
        std::string next = ApiDownloadChunk::OverrideLocale(*call->checked);
        // This test ends the chain, because OverrideLocale falls back to "en-US" even when that
        // has been sent before.
        if (!Tried(*call->checked, ApiDownloadChunk::VSCorpus(next))) {
            SendFind(call, next);
            return;
        }
    }
    engine::PlatformLog::Log("Request failed -> " + request.ErrorText() + "-> " + answer->statusText);
    // The code goes into the message, while the status argument is 0 as in the branches without an
    // answer.
    ReportError(call->onError, "Unexpected response code " + std::to_string(answer->statusCode), 0);
}

// One post of a find. A non-empty overrideLocale takes precedence over the hub's locale, and
// either one passes through VSCorpus first.
std::shared_ptr<HttpRequest> SendFind(std::shared_ptr<FindCall> call, const std::string& overrideLocale) {
    std::string corpus = ApiDownloadChunk::VSCorpus(overrideLocale.empty() ? HubLocale() : overrideLocale);
    // Recorded before sending, so that a refusal of this post already finds its corpus in the
    // list. Without it the same corpus could be chosen again.
    call->checked->push_back(corpus);
    auto request = HttpRequest::Create(HttpMethod::Post, call->url, [call](HttpRequest& r) { OnFindDone(call, r); });
    request->SetUseCache(false);
    request->SetHeader("Token", call->authorization);
    request->SetHeader("Accept", "application/json");
    LogFindHeaders("before the form", false);
    std::string part(kTextPart);
    request->AddTextPart("bbox.rect_x0", ApiDownloadChunk::VSNumber(call->leftTop.x), part);
    request->AddTextPart("bbox.rect_y0", ApiDownloadChunk::VSNumber(call->leftTop.y), part);
    request->AddTextPart("bbox.rect_x1", ApiDownloadChunk::VSNumber(call->rightBottom.x), part);
    request->AddTextPart("bbox.rect_y1", ApiDownloadChunk::VSNumber(call->rightBottom.y), part);
    // The image is passed as it stands and not moved out of call, since a later re-post reads it
    // again.
    request->AddFilePart("image", "img.jpg", call->image, std::string(kBinaryPart));
    request->AddTextPart("corpus", corpus, part);
    LogFindHeaders("after the form", true);
    request->Send();
    return request;
}

// The token request and the older find: an answer or "EMPTY CALL"; an aborted one reports nothing.
void OnPlainDone(const ApiDownloadChunk::TextCallback& onResult, const ApiDownloadChunk::ErrorCallback& onError,
                 HttpRequest& request) {
    HttpState state = request.State();
    if (state == HttpState::Aborted) return;
    const auto& answer = request.Response();
    // Both tests are needed: a request can stop in a state other than Finished, and the answer is
    // dereferenced below.
    if (state != HttpState::Finished || !answer) {
        ReportError(onError, "EMPTY CALL", 0);
    } else if (answer->IsSuccess()) {
        if (onResult) onResult(answer->BodyText());
    } else {
        ReportError(onError, answer->statusText, answer->statusCode);
    }
}

}  // namespace

// Only the part after the first dash, up to a second one, is put in upper case. "zh-hans-cn"
// becomes "zh-HANS", losing its last part; a locale without a dash comes back unchanged.
std::string ApiDownloadChunk::VSCorpus(const std::string& locale) {
    auto dash = locale.find('-');
    if (dash == std::string::npos) return locale;
    std::string country = locale.substr(dash + 1);
    country = country.substr(0, country.find('-'));
    return locale.substr(0, dash) + "-" + UpperAscii(country);
}

// The match is exact, so a lower-case "a" or an empty action gives plain "click".
std::string ApiDownloadChunk::VSAction(const std::string& action) {
    if (action == "A") return "click-ar";
    if (action == "P") return "click-external";
    if (action == "L") return "click-like";
    return "click";
}

// 0.5 gives "0.5" and one third gives "0.3333333". Very small values switch to exponent form:
// 0.00001 gives "1e-05".
std::string ApiDownloadChunk::VSNumber(float value) {
    char text[32];
    // to_chars writes no closing zero byte, hence the string is built from the range up to end.
    // The longest text at 7 digits, such as "-1.234567e-38", fits well within 32 characters.
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

std::string ApiDownloadChunk::OverrideLocale(const std::vector<std::string>& checkedLocales) {
    std::string locale = HubLocale();
    auto dash = locale.find('-');
    std::string country = dash == std::string::npos ? std::string() : UpperAscii(locale.substr(dash + 1));
    const auto& api = WebAPI::Instance().api;
    auto settings = api ? api->Settings() : nullptr;
    // An empty country has to be kept out: the search below would then look for "-" alone and
    // match every name with a dash.
    if (settings && settings->Locales && !country.empty()) {
        for (const auto& market : *settings->Locales) {
            // Looks for the dash and the upper-case country together, case-sensitively, so "-CA"
            // finds "en-CA" and "fr-CA". Among the matches, the order of the settings decides.
            if (market.LocaleName.find("-" + country) == std::string::npos) continue;
            if (Tried(checkedLocales, market.LocaleName)) {
                Debug::Log()("Already tried: " + market.LocaleName);
                continue;
            }
            Debug::Log()("VS Override locale found: " + market.LocaleName);
            return market.LocaleName;
        }
    }
    // The fallback is returned without checking it against checkedLocales; OnFindDone makes that
    // check.
    Debug::LogWarning()("No VS Override locale found for: " + locale + ", using: en-US");
    return "en-US";
}

ApiDownloadChunk::RequestPtr ApiDownloadChunk::VSPost(std::string url, std::string authorization,
                                                      std::vector<uint8_t> imageData, glm::vec2 leftTop,
                                                      glm::vec2 rightBottom, TextCallback onResult,
                                                      ErrorCallback onError, CorpusList checkedLocales,
                                                      std::string overrideLocale) {
    auto call = std::make_shared<FindCall>();
    call->url = std::move(url);
    call->authorization = std::move(authorization);
    call->image = std::move(imageData);
    call->leftTop = leftTop;
    call->rightBottom = rightBottom;
    call->onResult = std::move(onResult);
    call->onError = std::move(onError);
    // A null list is replaced by a new one, because SendFind writes to it without testing.
    call->checked = checkedLocales ? std::move(checkedLocales) : std::make_shared<std::vector<std::string>>();
    return SendFind(std::move(call), overrideLocale);
}

// Posts once and never with another corpus, so the bytes can be moved into the request instead of
// kept.
ApiDownloadChunk::RequestPtr ApiDownloadChunk::VSPost(std::string url, std::string authorization,
                                                      std::vector<uint8_t> data, std::string filename,
                                                      TextCallback onResult, ErrorCallback onError) {
    auto request = HttpRequest::Create(HttpMethod::Post, std::move(url),
                                       [onResult, onError](HttpRequest& r) { OnPlainDone(onResult, onError, r); });
    request->SetUseCache(false);
    request->SetHeader("authorization", std::move(authorization));
    request->AddFilePart("image_file", std::move(filename), std::move(data), "image/jpg");
    request->AddTextPart("corpus", HubLocale(), std::string(kTextPart));
    request->AddTextPart("fetch_image_url", "false", std::string(kTextPart));
    request->Send();
    return request;
}

// Missing ids are reported at once, before this returns, and the query id is checked first: with
// both empty, the caller hears only of the query id. No handle is returned, so the caller cannot
// abort the request.
void ApiDownloadChunk::VSTrack(std::string url, std::string query_id, std::string product_id, std::string action,
                               TextCallback onResult, ErrorCallback onError, int positionInVSResults) {
    if (query_id.empty()) return ReportError(onError, "query_id Empty", 0);
    if (product_id.empty()) return ReportError(onError, "product_id Empty", 0);
    // Differs from OnPlainDone in looking at the answer first: a request that has an answer but is
    // not Finished reports that answer's text and code.
    auto request = HttpRequest::Create(HttpMethod::Post, std::move(url), [onResult, onError](HttpRequest& r) {
        const auto& answer = r.Response();
        if (!answer) {
            ReportError(onError, "EMPTY CALL", 0);
        } else if (r.State() == HttpState::Finished && answer->IsSuccess()) {
            if (onResult) onResult(answer->BodyText());
        } else {
            ReportError(onError, answer->statusText, answer->statusCode);
        }
    });
    request->SetUseCache(false);
    request->SetHeader("Token", ApiV2::CurrToken);
    request->AddField("query_id", std::move(query_id));
    request->AddField("product_id", std::move(product_id));
    request->AddField("action", VSAction(action));
    request->AddField("product_display_index", std::to_string(positionInVSResults));
    request->AddField("corpus", HubLocale());
    request->Send();
}

// Without settings the client id and secret go out as empty fields, and without a hub the version
// goes out as 0; the request is sent either way.
ApiDownloadChunk::RequestPtr ApiDownloadChunk::VSAuthenticate(std::string platform, std::string uuid,
                                                              TextCallback onResult, ErrorCallback onError) {
    const auto& api = WebAPI::Instance().api;
    auto settings = api ? api->Settings() : nullptr;
    std::string url = OneLineResource("vstokenhost") + std::string(kTokenPath);
    auto request = HttpRequest::Create(HttpMethod::Post, std::move(url),
                                       [onResult, onError](HttpRequest& r) { OnPlainDone(onResult, onError, r); });
    request->SetUseCache(false);
    std::string part(kTextPart);
    request->AddTextPart("client_id", settings ? settings->VisualSearchClientId : std::string(), part);
    request->AddTextPart("client_secret", settings ? settings->VisualSearchClientSecret : std::string(), part);
    request->AddTextPart("user_uuid", std::move(uuid), part);
    request->AddTextPart("user_platform", std::move(platform), part);
    request->AddTextPart("user_device", std::string(kDeviceModel), part);
    request->AddTextPart("user_app_version",
                         std::to_string(TilkController::instance ? TilkController::instance->AppVersion : 0), part);
    request->Send();
    return request;
}

}  // namespace zelto
