#pragma once

// HTTP for the whole app. A request is built on the caller's thread and sent; one background thread per
// client runs every transfer (libcurl's multi interface) and posts progress and the completion to the
// synchronization context captured at Send, so callers get them on the main thread; a request is open
// work of that context from Send until its completion is posted (a simulated clock holds meanwhile, and
// completions of one frame run in the order of sending). TLS peers are always
// verified. Each request ends in exactly one completion with its final state, and, when an answer
// arrived, the answer: status code, reason phrase, headers (lower-case names, in arrival order, repeated
// ones such as "set-cookie" kept apart) and body.
//
// Our own small response cache (off unless asked for, GET only) keeps answers that carry a validator
// (ETag or Last-Modified), revalidates them with the server, and answers a 304 from the stored copy.
// A request whose connection dropped before a whole answer came is sent once more when resending is on
// (the default for GET and HEAD, which are safe to repeat).

#include "engine/MainThread.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

enum class HttpState { Initial, Queued, Processing, Finished, Error, Aborted, ConnectionTimedOut, TimedOut };
const char* ToString(HttpState state);
inline bool IsDone(HttpState state) {
    return state >= HttpState::Finished;
}

enum class HttpMethod { Get, Head, Post, Put, Patch, Delete };
// The method as it goes on the wire ("GET", "POST", ...).
const char* HttpMethodName(HttpMethod method);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    int statusCode = 0;
    std::string statusText;  // the reason phrase, e.g. "Not Found"
    HttpHeaders headers;     // names in lower case
    std::vector<uint8_t> body;
    bool fromCache = false;  // a 304 answered from the response cache

    bool IsSuccess() const { return (statusCode >= 200 && statusCode < 300) || statusCode == 304; }
    std::string BodyText() const { return {body.begin(), body.end()}; }
    std::vector<std::string> HeaderValues(std::string_view lowerCaseName) const;
    std::optional<std::string> FirstHeader(std::string_view lowerCaseName) const;
    std::vector<std::string> Cookies() const { return HeaderValues("set-cookie"); }
};

class HttpRequest;

class HttpClient {
public:
    HttpClient();
    // Stops the background thread; requests still running end as Aborted.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The app's client, started on first use.
    static HttpClient& Shared();

    void ClearCache();

    struct Impl;

private:
    friend class HttpRequest;
    std::shared_ptr<Impl> impl_;
};

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    using FinishedCallback = std::function<void(HttpRequest& request)>;
    // Body bytes received so far, and the announced length (0 when unknown).
    using ProgressCallback = std::function<void(uint64_t received, uint64_t total)>;

    static constexpr std::chrono::milliseconds kDefaultTimeout{60'000};
    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{20'000};
    static constexpr size_t kDefaultMaxBody = size_t{512} << 20;

    static std::shared_ptr<HttpRequest> Create(HttpMethod method, std::string url, FinishedCallback onFinished = {});

    // Set-up, before Send. A header replaces one of the same name (in any case); line breaks are removed.
    void SetHeader(std::string name, std::string value);
    bool HasHeader(std::string_view name) const;
    void SetRawBody(std::vector<uint8_t> body);
    void SetRawBody(std::string_view body);
    // URL-encoded form fields; when any multipart part is added the body is multipart instead.
    void AddField(std::string name, std::string value);
    void AddTextPart(std::string name, std::string value, std::string contentType = {});
    void AddFilePart(std::string name, std::string fileName, std::vector<uint8_t> data, std::string contentType);
    void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    void SetConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }
    void SetUseCache(bool on) { useCache_ = on; }
    void SetRetryOnDrop(bool on) { retryOnDrop_ = on; }
    void SetMaxBodySize(size_t bytes) { maxBody_ = bytes; }
    void SetOnFinished(FinishedCallback callback) { onFinished_ = std::move(callback); }
    void SetOnProgress(ProgressCallback callback) { onProgress_ = std::move(callback); }

    // Progress and completion are posted to `context`; the first form takes the running engine's.
    void Send();
    void Send(std::shared_ptr<engine::SyncContext> context, HttpClient& client = HttpClient::Shared());
    // Any thread. A request that has not ended yet ends as Aborted, without an answer.
    void Abort();

    HttpState State() const;
    // The answer, once the request has ended (absent when none arrived).
    const std::optional<HttpResponse>& Response() const { return response_; }
    // Why a request ended in Error or a time-out, for logs.
    std::string ErrorText() const;

    HttpMethod Method() const { return method_; }
    const std::string& Url() const { return url_; }
    std::chrono::milliseconds Timeout() const { return timeout_; }
    std::chrono::milliseconds ConnectTimeout() const { return connectTimeout_; }
    bool UseCache() const { return useCache_; }
    bool RetryOnDrop() const;

    struct Part {
        std::string name;
        std::string fileName;  // empty for a text part
        std::string contentType;
        std::vector<uint8_t> data;
    };

private:
    friend struct HttpClient::Impl;
    friend struct HttpTransfer;
    HttpRequest(HttpMethod method, std::string url) : method_(method), url_(std::move(url)) {}

    // Worker thread.
    bool AbortRequested() const;
    void MarkProcessing();
    void Complete(HttpState state, std::optional<HttpResponse> response, std::string errorText);
    void PostProgress(uint64_t received, uint64_t total);

    HttpMethod method_;
    std::string url_;
    HttpHeaders headers_;
    std::optional<std::vector<uint8_t>> rawBody_;
    std::vector<std::pair<std::string, std::string>> fields_;
    std::vector<Part> parts_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
    std::chrono::milliseconds connectTimeout_ = kDefaultConnectTimeout;
    bool useCache_ = false;
    std::optional<bool> retryOnDrop_;
    size_t maxBody_ = kDefaultMaxBody;
    FinishedCallback onFinished_;
    ProgressCallback onProgress_;

    mutable std::mutex mutex_;
    HttpState state_ = HttpState::Initial;
    bool abortRequested_ = false;
    std::string errorText_;
    std::optional<HttpResponse> response_;
    engine::SyncContext::Work work_;
    std::weak_ptr<HttpClient::Impl> client_;
    std::atomic<bool> progressPosted_{false};
    std::atomic<uint64_t> progressReceived_{0};
    std::atomic<uint64_t> progressTotal_{0};
};

// Percent-encoding as form fields and query strings need it (unreserved characters stay).
std::string UrlEncode(std::string_view text);

}  // namespace platform
