#pragma once

// A small HTTP server on its own threads, for the local back end and for tests. It listens on 127.0.0.1,
// on a free port unless one is given, and hands every request to routes by method and path, then to a
// fallback (404 without one). A handler may also answer with a reason phrase of its own or drop the
// connection without answering, which the real back ends do in their bad moments.
// Handlers run on the server's threads; Start and Stop belong to one owning thread.

#include "engine/Result.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpServerPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string content;
};

struct HttpServerRequest {
    std::string method;
    std::string path;   // without the query
    std::string query;  // the raw text after '?'
    HeaderList headers;
    std::string body;                   // empty for multipart bodies, which arrive as parts
    std::vector<HttpServerPart> parts;  // multipart form data
    int remotePort = 0;

    // Case-insensitive; "" when absent.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

struct HttpServerReply {
    int status = 200;
    std::string reason;  // empty: the usual phrase for the status
    HeaderList headers;  // repeated names are sent as separate lines
    std::string body;
    bool drop = false;  // close the connection without any answer

    static HttpServerReply Text(int status, std::string body, std::string contentType = "text/plain");
};

class HttpServer {
public:
    using Handler = std::function<HttpServerReply(const HttpServerRequest&)>;

    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Before Start. An exact path; method "GET", "POST", ... ("*" for any).
    void Route(std::string method, std::string path, Handler handler);
    void SetFallback(Handler handler);

    // Returns the port listened on.
    engine::Result<int> Start(const std::string& host = "127.0.0.1", int port = 0);
    void Stop();

    bool running() const;
    int port() const;
    std::string BaseUrl() const;  // "http://127.0.0.1:port"

    // For handlers that answer late: waits, but ends at once when the server stops. False when stopped.
    bool SleepFor(std::chrono::milliseconds duration);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
