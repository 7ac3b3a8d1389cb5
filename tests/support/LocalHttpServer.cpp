/*
 * Answers HTTP requests from scripts kept per path and records what arrived. The test thread fills
 * scripts_ and reads received_ while Serve runs on the server's threads, so mutex_ guards both.
 * Serve stores the request, picks an answer under the lock, wakes waiters, and only then runs a
 * handler or waits out a delay.
 */
#include "tests/support/LocalHttpServer.h"

#include <stdexcept>

namespace zelto::test {
LocalHttpServer::LocalHttpServer() {
    // Set before Start, so that the first request already finds Serve in place.
    server_.SetFallback([this](const sim::HttpServerRequest& request) { return Serve(request); });
    if (auto started = server_.Start(); !started) throw std::runtime_error(started.error().message);
}

// Stops the server while the scripts, the record and the mutex that Serve uses still exist.
LocalHttpServer::~LocalHttpServer() {
    server_.Stop();
}

std::string LocalHttpServer::Url(std::string_view path) const {
    return server_.BaseUrl() + std::string(path);
}

void LocalHttpServer::Answer(const std::string& path, ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    // Replaces only the standing answer: queued answers for the path still go first, and a handler
    // set for it still wins.
    scripts_[path].standing = std::move(answer);
}

void LocalHttpServer::Queue(const std::string& path, ScriptedAnswer answer, int times) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < times; ++i) scripts_[path].queued.push_back(answer);
}

void LocalHttpServer::Handle(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    scripts_[path].handler = std::move(handler);
}

// Returns a copy, so the caller can walk through it while further requests arrive.
std::vector<ReceivedRequest> LocalHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<ReceivedRequest> LocalHttpServer::Requests(std::string_view path) const {
    std::lock_guard lock(mutex_);
    std::vector<ReceivedRequest> out;
    for (const auto& r : received_) {
        if (r.path == path) out.push_back(r);
    }
    return out;
}

size_t LocalHttpServer::Count() const {
    std::lock_guard lock(mutex_);
    return received_.size();
}

bool LocalHttpServer::WaitForRequests(size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate is tested before waiting, so requests that came earlier count, whatever their
    // path. On timeout the result is the predicate's last value.
    return arrived_.wait_for(lock, timeout, [&] { return received_.size() >= n; });
}

sim::HttpServerReply LocalHttpServer::Serve(const sim::HttpServerRequest& request) {
    ReceivedRequest record{request, std::chrono::steady_clock::now()};
    // Stays the answer when the path has no script, or when its queue is used up and it has
    // neither handler nor standing answer.
    ScriptedAnswer answer = ScriptedAnswer::Status(404, "Not Found");
    Handler handler;
    {
        // One lock covers recording and choosing, so two requests at once cannot take the same
        // queued answer. It ends before the handler runs, which may therefore call this object's
        // own methods, and before the delay, which would otherwise hold up other requests.
        std::lock_guard lock(mutex_);
        received_.push_back(record);
        auto it = scripts_.find(request.path);
        if (it != scripts_.end()) {
            Script& script = it->second;
            if (!script.queued.empty()) {
                answer = script.queued.front();
                script.queued.pop_front();
            } else if (script.handler) {
                handler = script.handler;
            } else if (script.standing) {
                answer = *script.standing;
            }
        }
    }
    // Waiters wake before the delay, so a test can act while an answer is still pending.
    arrived_.notify_all();
    if (handler) answer = handler(record);
    sim::HttpServerReply reply;
    if (answer.delay.count() > 0 && !server_.SleepFor(answer.delay)) {
        reply.drop = true;  // stopping: nobody waits for the answer any more
        return reply;
    }
    reply.status = answer.status;
    reply.reason = answer.reason;
    reply.headers = answer.headers;
    reply.body = answer.body;
    reply.drop = answer.drop;
    return reply;
}

}  // namespace zelto::test
