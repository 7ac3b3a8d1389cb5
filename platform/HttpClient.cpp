/*
 * Runs HTTP requests on one worker thread that drives a libcurl multi handle. Send puts a request
 * in the client's inbox and wakes the worker; Start hands it to libcurl, Done turns the outcome
 * into a final state, and Complete posts the callback to the context given to Send. The client's
 * mutex guards just the inbox and the stop flag, since running transfers belong to the worker
 * alone. Each request has a mutex of its own for its state, result and open work.
 */
#include "platform/HttpClient.h"

#include "platform/HttpCache.h"
#include "platform/HttpTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace platform {
namespace {

using http_detail::SameName;
using http_detail::StandardReason;

// A line break would end a header line early, so each CR or LF becomes a blank; a CR LF pair
// becomes two.
std::string WithoutLineBreaks(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

// The connection went away before a whole answer came: worth one more try for a safe request.
bool IsDrop(CURLcode code) {
    // A failed connect or a timeout is not counted as a drop and gets no second try.
    return code == CURLE_GOT_NOTHING || code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR ||
           code == CURLE_PARTIAL_FILE;
}

}  // namespace

const char* ToString(HttpState state) {
    // Indexed by the enumerator's value, so the names must stand in the order of HttpState; a
    // value past the end reads as "Initial".
    static constexpr const char* kNames[] = {"Initial", "Queued",  "Processing",         "Finished",
                                             "Error",   "Aborted", "ConnectionTimedOut", "TimedOut"};
    auto i = static_cast<size_t>(state);
    return i < std::size(kNames) ? kNames[i] : "Initial";
}

std::vector<std::string> HttpResponse::HeaderValues(std::string_view lowerCaseName) const {
    std::vector<std::string> values;
    for (const auto& [name, value] : headers) {
        // An exact comparison: a header is found only if its stored name has the same case as the
        // argument.
        if (name == lowerCaseName) values.push_back(value);
    }
    return values;
}

std::optional<std::string> HttpResponse::FirstHeader(std::string_view lowerCaseName) const {
    for (const auto& [name, value] : headers) {
        if (name == lowerCaseName) return value;
    }
    return std::nullopt;
}

// Works byte by byte on the UTF-8 text: a blank becomes "%20", and "é", the bytes C3 A9, becomes
// "%C3%A9". The unsigned cast keeps the table index within 0..15 for bytes above 127.
std::string UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

// ---- the client's worker ----

struct HttpClient::Impl {
    // Guards incoming, cancels and stopping, which other threads fill and the worker reads.
    std::mutex mutex;
    std::vector<std::shared_ptr<HttpRequest>> incoming;
    std::vector<std::shared_ptr<HttpRequest>> cancels;
    bool stopping = false;

    CURLM* multi = nullptr;
    // The transfers libcurl is working on, by their easy handle. Touched by the worker only, so it
    // needs no lock.
    std::map<CURL*, std::unique_ptr<HttpTransfer>> active;
    HttpCache cache;
    std::thread worker;

    Impl() {
        static std::once_flag once;
        // libcurl's global setup must come before any handle is made, and once per process is
        // enough however many clients exist.
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi = curl_multi_init();
        // Started last, because Run uses the multi handle at once.
        worker = std::thread([this] { Run(); });
    }

    ~Impl() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        // The worker uses the multi handle until it sees the stop flag, so it must have ended
        // before the handle is freed. On its way out it completes what is queued or running as
        // Aborted.
        worker.join();
        curl_multi_cleanup(multi);
    }

    void Enqueue(std::shared_ptr<HttpRequest> request) {
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(request));
        }
        // Ends the worker's poll early; without it a new request could wait up to a second.
        curl_multi_wakeup(multi);
    }

    void Cancel(std::shared_ptr<HttpRequest> request) {
        {
            std::lock_guard lock(mutex);
            cancels.push_back(std::move(request));
        }
        curl_multi_wakeup(multi);
    }

    void Start(std::shared_ptr<HttpRequest> request, int attempt) {
        auto transfer = std::make_unique<HttpTransfer>();
        transfer->request = request;
        transfer->attempt = attempt;
        if (!transfer->Configure(cache) || curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
            request->Complete(HttpState::Error, std::nullopt, "the request could not be set up");
            return;
        }
        request->MarkProcessing();
        // Read before the transfer is moved into the map, where it serves as the key.
        CURL* easy = transfer->easy;
        active.emplace(easy, std::move(transfer));
    }

    // Takes a transfer out of the map and off the multi handle and passes its ownership to the
    // caller. Gives null for a handle that is not active.
    std::unique_ptr<HttpTransfer> Detach(CURL* easy) {
        auto it = active.find(easy);
        if (it == active.end()) return nullptr;
        auto transfer = std::move(it->second);
        active.erase(it);
        curl_multi_remove_handle(multi, easy);
        return transfer;
    }

    // Returns true when the request was started again.
    bool Done(CURL* easy, CURLcode code) {
        // Held to the end of the method, as the request reference, the response and the error
        // buffer used below all hang on it.
        auto t = Detach(easy);
        if (!t) return false;
        HttpRequest& r = *t->request;
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            t->response.statusCode = static_cast<int>(status);
            if (t->response.statusText.empty()) t->response.statusText = StandardReason(t->response.statusCode);
            // The server confirmed the cached answer, so the caller gets that stored response,
            // marked fromCache, and not the 304. A 304 with no cached entry goes on below and is
            // delivered like any other status.
            if (status == 304 && t->cached) {
                cache.Refresh(r.url_, t->response);
                HttpResponse stored = t->cached->response;
                stored.fromCache = true;
                r.Complete(HttpState::Finished, std::move(stored), {});
                return false;
            }
            // Must come before Complete, which moves the response away.
            if (r.useCache_ && r.method_ == HttpMethod::Get) cache.Store(r.url_, t->response);
            r.Complete(HttpState::Finished, std::move(t->response), {});
            return false;
        }
        // The retry runs as attempt 1 on a new transfer, so a second drop fails this test and is
        // reported as an error.
        if (IsDrop(code) && t->attempt == 0 && r.RetryOnDrop()) {
            Start(t->request, 1);
            return true;
        }
        // The most telling reason wins: the size limit, then libcurl's detailed message, then its
        // general text for the code.
        std::string why = t->tooLarge         ? "the answer is larger than allowed"
                          : t->errorBuffer[0] ? std::string(t->errorBuffer)
                                              : std::string(curl_easy_strerror(code));
        if (code == CURLE_OPERATION_TIMEDOUT) {
            curl_off_t connected = 0;
            // A connect time of 0 is taken to mean that the time ran out before a connection
            // stood.
            curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
            r.Complete(connected == 0 ? HttpState::ConnectionTimedOut : HttpState::TimedOut, std::nullopt, why);
        } else {
            r.Complete(HttpState::Error, std::nullopt, why);
        }
        return false;
    }

    void AbortActive(const std::shared_ptr<HttpRequest>& request) {
        for (auto& [easy, transfer] : active) {
            if (transfer->request == request) {
                // Detach erases the element the loop stands on, so the loop has to be left here
                // and not advanced.
                auto t = Detach(easy);
                t->request->Complete(HttpState::Aborted, std::nullopt, {});
                return;
            }
        }
    }

    // Each round empties the inbox, starts and cancels requests, lets libcurl move data, handles
    // finished transfers and then sleeps until something happens.
    void Run() {
        for (;;) {
            std::vector<std::shared_ptr<HttpRequest>> starting, cancelling;
            bool stop = false;
            {
                std::lock_guard lock(mutex);
                // Swapping keeps the lock short, and Start and Complete then run without it.
                starting.swap(incoming);
                cancelling.swap(cancels);
                stop = stopping;
            }
            if (stop) {
                for (auto& request : starting) request->Complete(HttpState::Aborted, std::nullopt, {});
                while (!active.empty()) Detach(active.begin()->first)->request->Complete(HttpState::Aborted, {}, {});
                return;
            }
            for (auto& request : starting) {
                // Aborted before the worker reached it: it is not in active, so AbortActive could
                // not find it.
                if (request->AbortRequested()) {
                    request->Complete(HttpState::Aborted, std::nullopt, {});
                } else {
                    Start(request, 0);
                }
            }
            // A request that has finished meanwhile is no longer in active, and its cancel has no
            // effect.
            for (auto& request : cancelling) AbortActive(request);

            int running = 0;
            curl_multi_perform(multi, &running);
            bool restarted = false;
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                // Done stands left of the || so that it runs for each finished transfer; the other
                // way round, one restart would leave the later ones unhandled.
                if (msg->msg == CURLMSG_DONE) restarted = Done(msg->easy_handle, msg->data.result) || restarted;
            }
            // Sleeps until a socket is ready, a wakeup comes or a second passes. A restarted
            // transfer was added after curl_multi_perform, so the loop goes round at once to set
            // it going.
            if (!restarted) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
};

HttpClient::HttpClient() : impl_(std::make_shared<Impl>()) {}
HttpClient::~HttpClient() = default;

HttpClient& HttpClient::Shared() {
    static HttpClient client;
    return client;
}

void HttpClient::ClearCache() {
    impl_->cache.Clear();
}

// ---- the request ----

std::shared_ptr<HttpRequest> HttpRequest::Create(HttpMethod method, std::string url, FinishedCallback onFinished) {
    // Requests must be owned by a shared_ptr, because Send, Abort and Complete call
    // shared_from_this.
    std::shared_ptr<HttpRequest> request(new HttpRequest(method, std::move(url)));
    request->onFinished_ = std::move(onFinished);
    return request;
}

void HttpRequest::SetHeader(std::string name, std::string value) {
    name = WithoutLineBreaks(std::move(name));
    value = WithoutLineBreaks(std::move(value));
    for (auto& [existing, current] : headers_) {
        if (SameName(existing, name)) {
            // A header set again keeps its place in the list and takes the newer value.
            current = std::move(value);
            return;
        }
    }
    headers_.emplace_back(std::move(name), std::move(value));
}

bool HttpRequest::HasHeader(std::string_view name) const {
    return std::any_of(headers_.begin(), headers_.end(), [&](const auto& h) { return SameName(h.first, name); });
}

void HttpRequest::SetRawBody(std::vector<uint8_t> body) {
    rawBody_ = std::move(body);
}
void HttpRequest::SetRawBody(std::string_view body) {
    rawBody_ = std::vector<uint8_t>(body.begin(), body.end());
}

void HttpRequest::AddField(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
}

void HttpRequest::AddTextPart(std::string name, std::string value, std::string contentType) {
    parts_.push_back({std::move(name), {}, std::move(contentType), std::vector<uint8_t>(value.begin(), value.end())});
}

void HttpRequest::AddFilePart(std::string name, std::string fileName, std::vector<uint8_t> data,
                              std::string contentType) {
    parts_.push_back({std::move(name), std::move(fileName), std::move(contentType), std::move(data)});
}

bool HttpRequest::RetryOnDrop() const {
    // An explicit setting wins. By default only GET and HEAD are repeated, since a server may have
    // carried out a POST before the connection dropped.
    return retryOnDrop_.value_or(method_ == HttpMethod::Get || method_ == HttpMethod::Head);
}

HttpState HttpRequest::State() const {
    std::lock_guard lock(mutex_);
    return state_;
}

std::string HttpRequest::ErrorText() const {
    std::lock_guard lock(mutex_);
    return errorText_;
}

bool HttpRequest::AbortRequested() const {
    std::lock_guard lock(mutex_);
    return abortRequested_;
}

void HttpRequest::Send() {
    Send(engine::MainThread::Current());
}

void HttpRequest::Send(std::shared_ptr<engine::SyncContext> context, HttpClient& client) {
    {
        std::lock_guard lock(mutex_);
        // A request can be sent once; a second Send, or one after Abort, does nothing.
        if (state_ != HttpState::Initial) return;
        state_ = HttpState::Queued;
        // Named without its query, which may carry a key.
        work_ = context->BeginWork(std::string("HTTP ") + HttpMethodName(method_) + " " +
                                   url_.substr(0, url_.find_first_of("?#")));
        client_ = client.impl_;
    }
    // The queue's shared pointer keeps the request alive even if the caller drops its own handle.
    client.impl_->Enqueue(shared_from_this());
}

void HttpRequest::Abort() {
    std::shared_ptr<HttpClient::Impl> client;
    {
        std::lock_guard lock(mutex_);
        if (IsDone(state_) || abortRequested_) return;
        if (state_ == HttpState::Initial) {
            state_ = HttpState::Aborted;  // never sent: nothing to report
            return;
        }
        // The state is left as it is here; the worker changes it to Aborted through Complete,
        // which also reports the end to the caller.
        abortRequested_ = true;
        client = client_.lock();
    }
    if (client) client->Cancel(shared_from_this());
}

void HttpRequest::MarkProcessing() {
    std::lock_guard lock(mutex_);
    // On a retry the state is already Processing, and a finished one must not be turned back.
    if (state_ == HttpState::Queued) state_ = HttpState::Processing;
}

void HttpRequest::Complete(HttpState state, std::optional<HttpResponse> response, std::string errorText) {
    engine::SyncContext::Work work;
    {
        std::lock_guard lock(mutex_);
        // The first completion wins, so the callback is posted at most once.
        if (IsDone(state_)) return;
        // An abort asked for while the answer was on its way still wins: the caller has moved on.
        if (abortRequested_) {
            state = HttpState::Aborted;
            response.reset();
            errorText.clear();
        }
        state_ = state;
        response_ = std::move(response);
        errorText_ = std::move(errorText);
        work = std::move(work_);
    }
    if (!work.open()) return;
    work.Post([self = shared_from_this()] {
        // Moved to a local so that the members are empty before it runs, and what it captured is
        // let go when this task ends.
        auto callback = std::move(self->onFinished_);
        self->onFinished_ = nullptr;
        self->onProgress_ = nullptr;  // also breaks cycles through captured handles
        if (callback) callback(*self);
    });
}

// Merges bursts of progress: a hundred calls before the context gets to run lead to one callback
// with the newest counts.
void HttpRequest::PostProgress(uint64_t received, uint64_t total) {
    progressReceived_ = received;
    progressTotal_ = total;
    if (progressPosted_.exchange(true)) return;  // the pending post will read the newest count
    std::lock_guard lock(mutex_);
    work_.Post([self = shared_from_this()] {
        // Cleared before the counts are read, so that an update arriving during the callback posts
        // again and is not lost.
        self->progressPosted_ = false;
        if (self->onProgress_) self->onProgress_(self->progressReceived_, self->progressTotal_);
    });
}

}  // namespace platform
