#include "catalogue/ApiDownloadChunk.h"

#include "catalogue/ApiV2.h"
#include "core/TilkController.h"
#include "engine/Log.h"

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
    std::optional<std::chrono::milliseconds> timeout;
    std::optional<bool> useCache;
    std::optional<bool> resend;
    int pauseMs = 3000;
    bool logReload = false;
    int retries = 0;
    Report report = Report::Plain;
    std::function<bool(const HttpResponse&)> extraCondition;
    std::function<void(const HttpResponse&)> onSuccess;
    std::function<void(const std::string& message, int status)> onFailure;
    std::function<void(uint64_t received)> onProgress;
};

void Issue(std::shared_ptr<PendingCall> call);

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

void OnDone(const std::shared_ptr<PendingCall>& call, HttpRequest& request) {
    const auto& answer = request.Response();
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
    auto next = std::make_shared<PendingCall>(*call);
    next->retries -= 1;
    hub->AddAction(
        [next] {
            if (next->logReload) engine::PlatformLog::Log("===============> Try reload");
            Issue(next);
        },
        call->pauseMs);
}

void Issue(std::shared_ptr<PendingCall> call) {
    auto request = HttpRequest::Create(call->method, call->url, [call](HttpRequest& r) { OnDone(call, r); });
    for (const auto& [name, value] : call->headers) request->SetHeader(name, value);
    if (call->body) request->SetRawBody(*call->body);
    if (call->timeout) request->SetTimeout(*call->timeout);
    if (call->useCache) request->SetUseCache(*call->useCache);
    if (call->resend) request->SetRetryOnDrop(*call->resend);
    if (call->onProgress) {
        request->SetOnProgress([call](uint64_t received, uint64_t) { call->onProgress(received); });
    }
    request->Send();
}

std::shared_ptr<PendingCall> NewCall(std::string url, int retries) {
    auto call = std::make_shared<PendingCall>();
    call->url = std::move(url);
    call->retries = retries;
    return call;
}

template <class T>
T BodyAs(const HttpResponse& answer) {
    if constexpr (std::is_same_v<T, std::string>) {
        return answer.BodyText();
    } else {
        return answer.body;
    }
}

}  // namespace

template <class T>
void ApiDownloadChunk::Get(std::string url, std::string token, int index, IndexedResultCallback<T> onResult,
                           IndexedErrorCallback onError, std::string contentType, ProgressCallback onProgress,
                           int retries) {
    auto call = NewCall(std::move(url), retries);
    if (!token.empty()) call->headers.emplace_back("Token", token);
    if (!contentType.empty()) call->headers.emplace_back("Content-Type", contentType);
    call->timeout = 3min;
    call->report = Report::Indexed;
    call->onSuccess = [onResult, index](const HttpResponse& answer) {
        if (onResult) onResult(BodyAs<T>(answer), index);
    };
    call->onFailure = [onError, index](const std::string& message, int status) {
        if (onError) onError(message, status, index);
    };
    if (onProgress) call->onProgress = [onProgress](uint64_t received) { onProgress(static_cast<float>(received)); };
    Issue(std::move(call));
}

template void ApiDownloadChunk::Get<std::string>(std::string, std::string, int, IndexedResultCallback<std::string>,
                                                 IndexedErrorCallback, std::string, ProgressCallback, int);
template void ApiDownloadChunk::Get<std::vector<uint8_t>>(std::string, std::string, int,
                                                          IndexedResultCallback<std::vector<uint8_t>>,
                                                          IndexedErrorCallback, std::string, ProgressCallback, int);

void ApiDownloadChunk::GetXml(std::string url, BytesCallback onResult, ErrorCallback onError, int retries) {
    auto call = NewCall(std::move(url), retries);
    call->useCache = true;
    call->resend = true;
    call->timeout = 80s;
    call->onSuccess = [onResult](const HttpResponse& answer) {
        if (onResult) onResult(answer.body);
    };
    call->onFailure = std::move(onError);
    Issue(std::move(call));
}

void ApiDownloadChunk::BGet(std::string url, std::string xcookie, TextCallback onResult, ErrorCallback onError,
                            int retries) {
    auto call = NewCall(std::move(url), retries);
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

void ApiDownloadChunk::BPost(std::string url, std::string authKey, std::string authValue, std::string data,
                             TextCallback onResult, ErrorCallback onError, int retries) {
    auto call = NewCall(std::move(url), retries);
    call->method = HttpMethod::Post;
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

void ApiDownloadChunk::BPost(std::string url, std::string xcookie, std::string data, TextCallback onResult,
                             ErrorCallback onError, int retries) {
    BPost(std::move(url), "X-Cookie", std::move(xcookie), std::move(data), std::move(onResult), std::move(onError),
          retries);
}

void ApiDownloadChunk::BPost(std::string url, std::string data, TextCallback onResult, ErrorCallback onError,
                             int retries) {
    BPost(std::move(url), "Token", ApiV2::CurrToken, std::move(data), std::move(onResult), std::move(onError), retries);
}

void ApiDownloadChunk::GetImg(std::string url, ImageCallback onResult) {
    _imgHttpRequest = HttpRequest::Create(HttpMethod::Get, std::move(url), [onResult](HttpRequest& request) {
        if (!onResult) return;
        const auto& answer = request.Response();
        if (request.State() != HttpState::Finished || !answer || !answer->IsSuccess()) {
            onResult(nullptr);
            return;
        }
        // A web page instead of the picture: a portal or an error page answered.
        for (const auto& type : answer->HeaderValues("content-type")) {
            if (type == "text/html") {
                onResult(nullptr);
                return;
            }
        }
        auto texture = std::make_shared<engine::Texture2D>();
        if (!texture->LoadImage(answer->body)) texture = nullptr;
        onResult(std::move(texture));
    });
    _imgHttpRequest->SetUseCache(true);
    _imgHttpRequest->Send();
}

void ApiDownloadChunk::Cancel() {
    if (_imgHttpRequest && _imgHttpRequest->State() < HttpState::Finished) _imgHttpRequest->Abort();
}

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

}  // namespace zelto
