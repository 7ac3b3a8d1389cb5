/*
 * Runs an HTTP server on a background thread and passes requests to handlers chosen by method and
 * path. Each library request is converted to a plain HttpServerRequest, dispatched to a route or
 * the fallback, and the reply is copied back into the library's response. Replies that ask for a
 * dropped connection or their own reason phrase bypass the library and act on the raw socket.
 * Start binds, launches the listener and waits for it; Stop wakes sleeping handlers, then ends the
 * listener and joins its thread.
 */
#include "sim/HttpServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace sim {
namespace {

// Header names compare without regard to case. The casts matter because tolower is undefined for
// negative char values.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The library gives handlers no hold on the connection, so it is found by its two ports. Dropping or
// answering by hand needs the raw socket; the library's own answer afterwards goes nowhere.
int FindConnection(int localPort, int remotePort) {
    long limit = sysconf(_SC_OPEN_MAX);
    for (int fd = 0; fd < limit && fd < 65536; ++fd) {
        sockaddr_in local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // Descriptors that are files or pipes fail here, and sockets other than IPv4 are passed
        // over.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 || local.sin_family != AF_INET) {
            continue;
        }
        // The listening socket has the same local port but no peer, so it drops out here.
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
        if (ntohs(local.sin_port) == localPort && ntohs(peer.sin_port) == remotePort) return fd;
    }
    return -1;
}

void SendRaw(int fd, const HttpServerReply& reply) {
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
    size_t sent = 0;
    while (sent < out.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error instead of a signal that would end the process.
        ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
}

HttpServerRequest Convert(const httplib::Request& req) {
    HttpServerRequest out;
    out.method = req.method;
    out.path = req.path;
    // The query is cut from the raw target without its question mark: "/a?x=1" gives "x=1", and a
    // target without one leaves it empty.
    auto q = req.target.find('?');
    if (q != std::string::npos) out.query = req.target.substr(q + 1);
    for (const auto& [name, value] : req.headers) {
        // The library adds these for its own bookkeeping; they were not sent.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
        out.headers.emplace_back(name, value);
    }
    out.body = req.body;
    for (const auto& [name, file] : req.files) {
        out.parts.push_back({file.name, file.filename, file.content_type, file.content});
    }
    out.remotePort = req.remote_port;
    return out;
}

}  // namespace

// The first match wins. A missing header and an empty one both give an empty string; HasHeader
// tells them apart.
std::string HttpServerRequest::Header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        if (SameName(n, name)) return v;
    }
    return {};
}

bool HttpServerRequest::HasHeader(std::string_view name) const {
    for (const auto& h : headers) {
        if (SameName(h.first, name)) return true;
    }
    return false;
}

HttpServerReply HttpServerReply::Text(int status, std::string body, std::string contentType) {
    HttpServerReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers.emplace_back("Content-Type", std::move(contentType));
    return reply;
}

struct HttpServer::Impl {
    httplib::Server server;
    std::thread thread;
    std::atomic<int> port{0};
    std::atomic<bool> running{false};

    struct RouteEntry {
        std::string method;
        std::string path;
        Handler handler;
    };
    std::vector<RouteEntry> routes;
    Handler fallback;

    std::mutex sleepMutex;
    std::condition_variable sleepWake;
    bool stopping = false;

    // Routes are tried in the order they were added and the first match answers, so a "*" route
    // hides later ones for the same path. Paths must match exactly, without patterns.
    HttpServerReply Dispatch(const HttpServerRequest& request) const {
        for (const auto& route : routes) {
            if ((route.method == "*" || route.method == request.method) && route.path == request.path) {
                return route.handler(request);
            }
        }
        if (fallback) return fallback(request);
        return HttpServerReply::Text(404, "Not Found");
    }

    void Handle(const httplib::Request& req, httplib::Response& res) {
        HttpServerReply reply;
        // A handler's std::exception becomes a 500 with its message as the body.
        try {
            reply = Dispatch(Convert(req));
        } catch (const std::exception& e) {
            reply = HttpServerReply::Text(500, e.what());
        }
        if (reply.drop || !reply.reason.empty()) {
            int fd = FindConnection(req.local_port, req.remote_port);
            if (fd >= 0) {
                if (!reply.drop) SendRaw(fd, reply);
                // Shut down but not closed: the library still owns the descriptor and closes it
                // itself, and closing it here could hit a number already reused.
                shutdown(fd, SHUT_RDWR);
                return;
            }
        }
        res.status = reply.status;
        std::string contentType;
        for (const auto& [name, value] : reply.headers) {
            // Kept aside because set_content adds this header itself, and copying it as well would
            // send it twice.
            if (SameName(name, "Content-Type")) {
                contentType = value;
            } else {
                res.headers.emplace(name, value);
            }
        }
        if (contentType.empty()) {
            res.body = reply.body;
        } else {
            res.set_content(reply.body, contentType);
        }
    }
};

HttpServer::HttpServer() : impl_(std::make_unique<Impl>()) {}

HttpServer::~HttpServer() {
    Stop();
}

// The list has no lock and request threads read it, so routes and the fallback are to be set
// before Start.
void HttpServer::Route(std::string method, std::string path, Handler handler) {
    impl_->routes.push_back({std::move(method), std::move(path), std::move(handler)});
}

void HttpServer::SetFallback(Handler handler) {
    impl_->fallback = std::move(handler);
}

engine::Result<int> HttpServer::Start(const std::string& host, int port) {
    // A second Start while running changes nothing and returns the port in use.
    if (impl_->running) return impl_->port.load();
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->Handle(req, res); };
    auto& s = impl_->server;
    s.Get(".*", handler);
    s.Post(".*", handler);
    s.Put(".*", handler);
    s.Patch(".*", handler);
    s.Delete(".*", handler);
    s.Options(".*", handler);
    // One request per connection: an idle kept-alive connection would hold Stop for seconds.
    s.set_keep_alive_max_count(1);
    // Port 0 lets the system pick a free port, which replaces the argument so that it can be
    // stored and returned.
    bool bound = port == 0 ? (port = s.bind_to_any_port(host)) > 0 : s.bind_to_port(host, port);
    if (!bound) {
        return engine::MakeError(engine::ErrorKind::Io,
                                 "HTTP server: cannot listen on " + host + ":" + std::to_string(port));
    }
    impl_->port = port;
    impl_->running = true;
    // listen_after_bind blocks until the server stops, so it needs its own thread.
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // A stop before the listener runs would be missed by the library, so Start returns only once it runs.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!s.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return port;
}

void HttpServer::Stop() {
    // The exchange lets one caller through, so the destructor after an explicit Stop, or a Stop
    // without a Start, does nothing.
    if (!impl_->running.exchange(false)) return;
    {
        std::lock_guard lock(impl_->sleepMutex);
        impl_->stopping = true;
    }
    // Wakes handlers inside SleepFor before the join, which would otherwise wait until their sleep
    // ran out.
    impl_->sleepWake.notify_all();
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

bool HttpServer::running() const {
    return impl_->running;
}
int HttpServer::port() const {
    return impl_->port;
}
std::string HttpServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port.load());
}

bool HttpServer::SleepFor(std::chrono::milliseconds duration) {
    std::unique_lock lock(impl_->sleepMutex);
    // True when the whole time passed, false when Stop cut it short. The predicate ignores
    // spurious wake-ups and returns at once if the stop came before the wait.
    return !impl_->sleepWake.wait_for(lock, duration, [this] { return impl_->stopping; });
}

}  // namespace sim
