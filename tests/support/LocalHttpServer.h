#pragma once

// A scripted HTTP server on 127.0.0.1 (a free port) for tests. Each path has a standing answer, and may
// have a queue of answers used once each before it ("500 four times, then 200"); an answer can be late,
// carry its own reason phrase, or drop the connection. Every request is recorded with its arrival time.
// Set-up and reads from the test thread; answers come from the server's threads.

#include "sim/HttpServer.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto::test {

struct ScriptedAnswer {
    int status = 200;
    std::string reason;  // empty: the usual phrase
    sim::HeaderList headers;
    std::string body;
    std::chrono::milliseconds delay{0};
    bool drop = false;

    static ScriptedAnswer Status(int status, std::string body = {}) {
        ScriptedAnswer a;
        a.status = status;
        a.body = std::move(body);
        return a;
    }
    static ScriptedAnswer Dropped() {
        ScriptedAnswer a;
        a.drop = true;
        return a;
    }
};

// What the server received, as its handlers saw it, and when.
struct ReceivedRequest : sim::HttpServerRequest {
    std::chrono::steady_clock::time_point arrival;
};

class LocalHttpServer {
public:
    using Handler = std::function<ScriptedAnswer(const ReceivedRequest&)>;

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::string Url(std::string_view path) const;
    int port() const { return server_.port(); }

    void Answer(const std::string& path, ScriptedAnswer answer);
    void Queue(const std::string& path, ScriptedAnswer answer, int times = 1);
    void Handle(const std::string& path, Handler handler);

    std::vector<ReceivedRequest> Requests() const;
    std::vector<ReceivedRequest> Requests(std::string_view path) const;
    size_t Count() const;
    // Real time, bounded: true once at least n requests have arrived.
    bool WaitForRequests(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    void Stop() { server_.Stop(); }

private:
    sim::HttpServerReply Serve(const sim::HttpServerRequest& request);

    struct Script {
        std::deque<ScriptedAnswer> queued;
        std::optional<ScriptedAnswer> standing;
        Handler handler;
    };

    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::map<std::string, Script, std::less<>> scripts_;
    std::vector<ReceivedRequest> received_;
    sim::HttpServer server_;
};

}  // namespace zelto::test
