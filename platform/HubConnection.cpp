/*
 * Keeps a WebSocket connection to a hub on a background thread and carries calls, their answers
 * and the hub's own messages over it. Start posts Begin, which resolves, connects, does TLS if
 * asked and upgrades to WebSocket; SendHandshake then starts the read loop, where each frame is
 * split into records for OnRecord. Callbacks go through one delivery queue to the synchronization
 * context given to Start. Invoke files a call under an id and posts its record to the io thread,
 * where a completion with that id, or Finish, resolves it. Handlers are read there without a lock,
 * so add them before Start.
 */
#include "platform/HubConnection.h"

#include "platform/HubProtocol.h"
#include "platform/Json.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <variant>

namespace platform {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

const char* ToString(HubConnectionState state) {
    switch (state) {
        case HubConnectionState::Initial:
            return "Initial";
        case HubConnectionState::Authenticating:
            return "Authenticating";
        case HubConnectionState::Negotiating:
            return "Negotiating";
        case HubConnectionState::Connected:
            return "Connected";
        case HubConnectionState::Closed:
            return "Closed";
    }
    return "?";
}

engine::Result<HubAddress> ParseHubAddress(std::string_view url) {
    auto bad = [&](std::string why) { return engine::MakeError(engine::ErrorKind::Invalid, std::move(why)); };
    size_t colon = url.find("://");
    if (colon == std::string_view::npos) return bad("hub address without a scheme");
    std::string scheme(url.substr(0, colon));
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold.
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    HubAddress a;
    if (scheme == "ws" || scheme == "http") {
        a.tls = false;
    } else if (scheme == "wss" || scheme == "https") {
        a.tls = true;
    } else {
        return bad("hub address scheme '" + scheme + "' is not ws, wss, http or https");
    }
    std::string_view rest = url.substr(colon + 3);
    // The host part ends at the first of these, so an address may go straight from host to query.
    size_t slash = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, slash);
    a.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    if (a.target[0] != '/') a.target.insert(0, "/");
    // A fragment is never sent to a server. As the slash is already in place, "#x" alone leaves
    // "/" and not an empty target.
    if (size_t hash = a.target.find('#'); hash != std::string::npos) a.target.resize(hash);
    // Only the part before the path is searched, so an '@' in the path or query is allowed.
    if (authority.find('@') != std::string_view::npos) return bad("hub address with user information");
    std::string_view host = authority;
    std::string_view port;
    if (!authority.empty() && authority[0] == '[') {
        // Brackets keep the colons of an IPv6 host apart from the one before the port:
        // "[::1]:5000" gives host "::1" and port "5000". After the bracket only a colon or the end
        // is accepted.
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return bad("hub address with an unclosed IPv6 host");
        host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return bad("hub address with text after its host");
            port = authority.substr(close + 2);
        }
    } else if (size_t c = authority.rfind(':'); c != std::string_view::npos) {
        host = authority.substr(0, c);
        port = authority.substr(c + 1);
    }
    if (host.empty()) return bad("hub address without a host");
    // With digits alone left, the std::stoi calls below cannot throw for text that is no number.
    for (char c : port)
        if (c < '0' || c > '9') return bad("hub address with a port that is not a number");
    a.host = std::string(host);
    a.port = port.empty() ? (a.tls ? "443" : "80") : std::string(port);
    // The length is tested first, so std::stoi sees five digits at most and cannot overflow:
    // "99999" is rejected by value, "100000" by length.
    if (a.port.size() > 5 || std::stoi(a.port) > 65535 || std::stoi(a.port) == 0)
        return bad("hub address port out of range");
    return a;
}

// Everything the background thread touches. Socket work happens only on that thread; the pending calls
// are shared with the callers' threads under `lock`.
struct HubConnection::Io {
    using PlainWs = websocket::stream<beast::tcp_stream>;
    using TlsWs = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

    // A call waiting for its answer. The work ticket keeps the call open in the context until its
    // completion is posted, and the method name is kept for the observer, since the answer carries
    // only the id.
    struct Pending {
        Completion completion;
        engine::SyncContext::Work work;
        std::string method;
    };

    HubConnection* owner = nullptr;
    std::shared_ptr<engine::SyncContext> context;
    // Posted functions hold their own reference, so they can still ask whether the connection
    // exists after this struct is freed.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

    net::io_context ioc;
    // Keeps ioc.run() from returning at moments when no operation is outstanding.
    std::optional<net::executor_work_guard<net::io_context::executor_type>> guard;
    std::thread thread;
    net::ssl::context tls{net::ssl::context::tls_client};
    tcp::resolver resolver{ioc};
    // Empty until Begin picks the plain or the TLS stream. The stream is on the heap, so its
    // address stays fixed for the handlers that refer to it.
    std::variant<std::monostate, std::unique_ptr<PlainWs>, std::unique_ptr<TlsWs>> ws;
    net::steady_timer keepAlive{ioc};
    net::steady_timer serverTimeout{ioc};
    beast::flat_buffer buffer;
    hub::RecordSplitter splitter;
    // The front record stays here while it is being written, because the write reads straight from
    // it. Appending to a deque does not move existing elements.
    std::deque<std::string> outbox;
    // Beast allows one write at a time on a stream; this flag makes later records wait in the
    // outbox.
    bool writing = false;
    bool handshaken = false;
    bool finished = false;  // io thread
    // Open from Start until the handshake is answered or the connection ends.
    engine::SyncContext::Work connecting;

    std::mutex lock;
    std::map<std::string, Pending> pending;
    uint64_t nextId = 0;
    std::function<void(const Delivered&)> observer;

    // The observer is copied under the lock and called outside it, so it may itself call Invoke or
    // replace the observer without a deadlock. It runs on the io thread, not on the main thread.
    void Observe(const Delivered& delivered) {
        std::function<void(const Delivered&)> observe;
        {
            std::lock_guard hold(lock);
            observe = observer;
        }
        if (observe) observe(delivered);
    }

    template <class F>
    void Visit(F&& f) {
        // Before Begin there is no stream and the function is not called. It is compiled for both
        // stream types, so it may use only what they share.
        std::visit(
            [&](auto& stream) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(stream)>, std::monostate>) f(*stream);
            },
            ws);
    }

    // What arrives is run on the main thread in arrival order, whichever post runs first: each post runs
    // the oldest delivery. A completion posts through its call's ticket, so a simulated clock holds until
    // it is there. Nothing runs once the connection object is gone.
    struct Deliveries {
        std::mutex lock;
        std::deque<std::function<void()>> items;
    };
    std::shared_ptr<Deliveries> deliveries = std::make_shared<Deliveries>();

    // Queues the item and posts one pump for it. If the pump for item B runs before that for A, it
    // runs A, and the other pump then runs B. With neither an open ticket nor a context, the item
    // stays queued and does not run.
    void Deliver(std::function<void()> item, engine::SyncContext::Work* work = nullptr) {
        {
            std::lock_guard hold(deliveries->lock);
            deliveries->items.push_back(std::move(item));
        }
        auto pump = [alive = alive, d = deliveries] {
            std::function<void()> next;
            {
                std::lock_guard hold(d->lock);
                if (d->items.empty()) return;
                // Taken out under the lock but run after its release, so a slow callback does not
                // hold up the io thread's next delivery.
                next = std::move(d->items.front());
                d->items.pop_front();
            }
            if (*alive) next();
        };
        if (work && work->open()) {
            work->Post(std::move(pump));
        } else if (context) {
            context->Post(std::move(pump));
        }
    }

    void Begin();
    void Connected();
    void SendHandshake();
    void Read();
    void OnFrame(std::string_view text);
    void OnRecord(const std::string& record);
    void Write(std::string record);
    void WriteNext();
    void ArmKeepAlive();
    void ArmServerTimeout();
    void Finish(std::optional<std::string> error);
    void FailPending(const std::string& why);
    void FailOne(const std::string& id);
};

void HubConnection::Io::Begin() {
    const HubAddress& a = owner->address_;
    if (a.tls) {
        tls.set_default_verify_paths();
        tls.set_verify_mode(net::ssl::verify_peer);
        auto stream = std::make_unique<TlsWs>(ioc, tls);
        // Names the host in the TLS greeting (SNI), which servers with several certificates need
        // to pick the right one.
        SSL_set_tlsext_host_name(stream->next_layer().native_handle(), a.host.c_str());
        // Checking the chain alone would accept a valid certificate of any other host; this also
        // ties it to the host asked for.
        stream->next_layer().set_verify_callback(net::ssl::host_name_verification(a.host));
        ws = std::move(stream);
    } else {
        ws = std::make_unique<PlainWs>(ioc);
    }
    owner->state_ = HubConnectionState::Negotiating;
    resolver.async_resolve(a.host, a.port, [this](beast::error_code ec, tcp::resolver::results_type results) {
        if (ec) return Finish("could not resolve the hub: " + ec.message());
        Visit([&](auto& stream) {
            auto& socket = beast::get_lowest_layer(stream);
            socket.expires_after(owner->options_.connectTimeout);
            // Takes the whole list of resolved addresses and tries them in turn until one accepts.
            socket.async_connect(results, [this](beast::error_code ec, const tcp::endpoint&) {
                if (ec) return Finish("could not connect to the hub: " + ec.message());
                Connected();
            });
        });
    });
}

void HubConnection::Io::Connected() {
    Visit([&](auto& stream) {
        using Stream = std::decay_t<decltype(stream)>;
        // The last steps are the same for both streams: run at once on a plain one, and after the
        // TLS handshake on the other.
        auto upgrade = [this, &stream] {
            // The connect deadline also covers the TLS handshake and ends here. The WebSocket
            // layer has its own time-outs, and a deadline left on the socket would cut the
            // connection later.
            beast::get_lowest_layer(stream).expires_never();
            // Beast's suggested client settings put no limit on idle time, so a silent hub is
            // noticed by serverTimeout alone.
            auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::client);
            timeouts.handshake_timeout = owner->options_.connectTimeout;
            stream.set_option(timeouts);
            // A limit for one whole WebSocket message, which may carry several records; a larger
            // one makes the read fail.
            stream.read_message_max(hub::kMaxRecordBytes * 2);
            std::string host = owner->address_.host + ":" + owner->address_.port;
            stream.async_handshake(host, owner->address_.target, [this](beast::error_code ec) {
                if (ec) return Finish("the hub refused the WebSocket: " + ec.message());
                Visit([](auto& s) { s.text(true); });
                SendHandshake();
            });
        };
        if constexpr (std::is_same_v<Stream, TlsWs>) {
            stream.next_layer().async_handshake(net::ssl::stream_base::client, [this, upgrade](beast::error_code ec) {
                if (ec) return Finish("TLS with the hub failed: " + ec.message());
                upgrade();
            });
        } else {
            upgrade();
        }
    });
}

void HubConnection::Io::SendHandshake() {
    // Must be the first record sent: the hub's first record is taken as the answer to it.
    Write(hub::Record(hub::HandshakeRequest()));
    ArmKeepAlive();
    // Started before any answer has come, so a hub that accepts the WebSocket but stays silent
    // also ends in a time-out.
    ArmServerTimeout();
    Read();
}

void HubConnection::Io::Read() {
    Visit([&](auto& stream) {
        stream.async_read(buffer, [this](beast::error_code ec, size_t) {
            if (ec) {
                // Finish closes the socket, which makes the outstanding read fail; that failure is
                // our own doing and is not reported again.
                if (finished) return;
                // A regular WebSocket close by the peer ends the connection without an error text.
                if (ec == websocket::error::closed) return Finish(std::nullopt);
                return Finish("the hub connection was lost: " + ec.message());
            }
            std::string text = beast::buffers_to_string(buffer.data());
            // The text was copied out, so the buffer can be emptied; otherwise the next read would
            // append to the old message.
            buffer.consume(buffer.size());
            OnFrame(text);
            if (!finished) Read();
        });
    });
}

void HubConnection::Io::OnFrame(std::string_view text) {
    // Any message counts as a sign of life, even one that does not complete a record.
    ArmServerTimeout();
    std::vector<std::string> records;
    auto fed = splitter.Feed(text, records);
    for (const auto& record : records) {
        // An earlier record of the same frame may have ended the connection, as a close message
        // does; those after it are dropped.
        if (finished) return;
        OnRecord(record);
    }
    // Comes after the loop so that whole records split off before the failure still take effect.
    if (!fed && !finished) Finish("the hub sent a record that is too long");
}

void HubConnection::Io::OnRecord(const std::string& record) {
    if (!handshaken) {
        auto answer = hub::ReadHandshakeResponse(record);
        if (!answer) return Finish("the hub refused the handshake: " + answer.error().message);
        handshaken = true;
        // Set before the callback is queued, so onConnected_ can already use Invoke.
        owner->state_ = HubConnectionState::Connected;
        Deliver(
            [owner = owner] {
                if (owner->onConnected_) owner->onConnected_();
            },
            &connecting);
        connecting.End();
        return;
    }
    auto message = hub::ReadMessage(record);
    if (!message) return Finish("the hub sent a broken message: " + message.error().message);
    switch (message->type) {
        case hub::MessageType::Invocation: {
            for (const auto& [target, handler] : owner->handlers_) {
                // Target names match without regard to case, and the first registered match alone
                // is run: a second handler for the same target gets nothing.
                if (!json_detail::EqualsIgnoreCase(target, message->target)) continue;
                // Handler and arguments are copied because the message is gone by the time the
                // main thread runs them.
                Deliver([handler = handler, arguments = message->arguments] { handler(arguments); });
                break;
            }
            // Reported even when no handler matched. The arguments are passed as a pointer into
            // the local message, valid only during the call.
            Observe(Delivered{true, message->target, &message->arguments});
            return;
        }
        case hub::MessageType::Completion: {
            Pending call;
            {
                std::lock_guard hold(lock);
                auto it = pending.find(message->invocationId);
                if (it == pending.end()) return;  // not ours, or already failed
                // Taken out and erased under the lock, so a call is resolved once, even if an
                // answer with the same id comes again.
                call = std::move(it->second);
                pending.erase(it);
            }
            // An error text from the hub makes a failed result; an answer without a result counts
            // as the JSON text "null".
            engine::Result<std::string> result =
                message->error
                    ? engine::Result<std::string>(engine::MakeError(engine::ErrorKind::Invalid, *message->error))
                    : engine::Result<std::string>(message->result.value_or("null"));
            Deliver([completion = std::move(call.completion), result = std::move(result)] { completion(result); },
                    &call.work);
            Observe(Delivered{false, call.method, nullptr});
            return;
        }
        case hub::MessageType::Close:
            if (message->error) return Finish("Server returned an error on close: " + *message->error);
            return Finish(std::nullopt);
        default:
            return;  // keep-alives reset the time-out above; streams are not used
    }
}

// Call on the io thread only, since the outbox has no lock. Records are sent in the order of these
// calls, and after the end they are dropped.
void HubConnection::Io::Write(std::string record) {
    if (finished) return;
    outbox.push_back(std::move(record));
    if (!writing) WriteNext();
}

void HubConnection::Io::WriteNext() {
    if (outbox.empty() || finished) {
        writing = false;
        return;
    }
    writing = true;
    // Each write restarts the keep-alive interval, so pings go out only when nothing else was sent
    // for that long.
    ArmKeepAlive();
    Visit([&](auto& stream) {
        stream.async_write(net::buffer(outbox.front()), [this](beast::error_code ec, size_t) {
            if (ec) {
                writing = false;
                if (!finished) Finish("could not write to the hub: " + ec.message());
                return;
            }
            // Only now is the record's memory free to go; the next call sends what was queued
            // meanwhile or clears `writing`.
            outbox.pop_front();
            WriteNext();
        });
    });
}

void HubConnection::Io::ArmKeepAlive() {
    // Setting a new expiry cancels the earlier wait, whose handler then gets an error code and
    // returns. So re-arming replaces the timer and does not add one.
    keepAlive.expires_after(owner->options_.keepAliveInterval);
    keepAlive.async_wait([this](beast::error_code ec) {
        if (ec || finished) return;
        Write(hub::Record(hub::PingMessage()));
        // Needed for the case where a write is under way: Write then only queues the ping, and no
        // new interval would start.
        ArmKeepAlive();
    });
}

void HubConnection::Io::ArmServerTimeout() {
    serverTimeout.expires_after(owner->options_.serverTimeout);
    serverTimeout.async_wait([this](beast::error_code ec) {
        if (ec || finished) return;
        Finish("Server timeout elapsed without receiving a message from the server.");
    });
}

void HubConnection::Io::FailPending(const std::string& why) {
    std::map<std::string, Pending> failed;
    {
        std::lock_guard hold(lock);
        // Swapping empties the table in one step under the lock; the completions are then
        // delivered without it, and an answer that comes later finds no entry.
        failed.swap(pending);
    }
    for (auto& [id, call] : failed) {
        Deliver([completion = std::move(call.completion),
                 why] { completion(engine::MakeError(engine::ErrorKind::Network, why)); },
                &call.work);
    }
}

// For a call filed just before the connection ended but whose record came up for sending after it.
// If FailPending took the call first, nothing is found and its completion is not run twice.
void HubConnection::Io::FailOne(const std::string& id) {
    Pending call;
    {
        std::lock_guard hold(lock);
        auto it = pending.find(id);
        if (it == pending.end()) return;
        call = std::move(it->second);
        pending.erase(it);
    }
    Deliver(
        [completion = std::move(call.completion)] {
            completion(engine::MakeError(engine::ErrorKind::Network, "the hub connection is closed"));
        },
        &call.work);
}

// The one way a connection ends: once, on the io thread.
void HubConnection::Io::Finish(std::optional<std::string> error) {
    if (finished) return;
    // Set before anything is cancelled or closed, so the handlers that fail because of it see the
    // flag and do not start another ending.
    finished = true;
    owner->state_ = HubConnectionState::Closed;
    keepAlive.cancel();
    serverTimeout.cancel();
    resolver.cancel();
    Visit([](auto& stream) {
        beast::error_code ignored;
        // Shutting down and closing makes an outstanding read or write return with an error. An
        // error of the shutdown itself does not matter, as the socket may never have been
        // connected.
        beast::get_lowest_layer(stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(stream).close();
    });
    // Queued ahead of the closing callbacks, so open calls learn of their failure before onError_
    // and onClosed_ run.
    FailPending(error ? *error : "Invocation canceled due to the underlying connection being closed.");
    auto alive = this->alive;
    Deliver(
        [alive, owner = owner, error] {
            if (error && owner->onError_) owner->onError_(*error);
            // Tested again because onError_ may have destroyed the connection, and `owner` would
            // then point to freed memory.
            if (*alive && owner->onClosed_) owner->onClosed_();
        },
        &connecting);
    connecting.End();
}

HubConnection::HubConnection(HubAddress address, HubConnectionOptions options)
    : address_(std::move(address)), options_(options), io_(std::make_unique<Io>()) {
    io_->owner = this;
}

// Only the address can make this fail; no network work is done until Start.
engine::Result<std::unique_ptr<HubConnection>> HubConnection::Create(std::string_view url,
                                                                     HubConnectionOptions options) {
    auto address = ParseHubAddress(url);
    if (!address) return address.error();
    return std::unique_ptr<HubConnection>(new HubConnection(std::move(*address), options));
}

HubConnection::~HubConnection() {
    *io_->alive = false;
    if (io_->thread.joinable()) {
        net::post(io_->ioc, [io = io_.get()] { io->Finish(std::nullopt); });
        io_->guard.reset();
        io_->ioc.stop();
        // Handlers hold raw pointers to Io, so it may be freed only after the thread that runs
        // them has ended.
        io_->thread.join();
    }
    // With `alive` already false, the completions queued here are dropped when their posts run.
    io_->FailPending("the hub connection was dropped");
    io_->connecting.End();
}

void HubConnection::On(std::string target, Handler handler) {
    handlers_.emplace_back(std::move(target), std::move(handler));
}

void HubConnection::Start() {
    Start(engine::MainThread::Current());
}

void HubConnection::Start(std::shared_ptr<engine::SyncContext> context) {
    // A connection starts once: after Stop or a failure the state is no longer Initial, and a new
    // object is needed.
    if (io_->thread.joinable() || state_ != HubConnectionState::Initial) return;
    io_->context = std::move(context);
    // Opened before the thread exists, so a simulated clock holds from here until the handshake is
    // answered or the connection ends.
    io_->connecting = io_->context->BeginWork("the hub connection to " + address_.host + ":" + address_.port);
    io_->guard.emplace(io_->ioc.get_executor());
    state_ = HubConnectionState::Negotiating;
    // Posted before the thread starts, so Begin is ahead of whatever Stop or Invoke may post
    // later.
    net::post(io_->ioc, [io = io_.get()] { io->Begin(); });
    io_->thread = std::thread([io = io_.get()] { io->ioc.run(); });
}

void HubConnection::Stop() {
    if (!io_->thread.joinable()) {
        // A connection that never started has no thread to end. It just becomes Closed, without
        // callbacks, and a later Start does nothing.
        state_ = HubConnectionState::Closed;
        return;
    }
    net::post(io_->ioc, [io = io_.get()] {
        if (io->finished) return;
        // Before the hub has answered there may be no WebSocket yet to close politely, so the
        // connection is simply cut.
        if (!io->handshaken) return io->Finish(std::nullopt);
        // A clean close: the WebSocket's closing handshake, then the end.
        io->Visit([io](auto& stream) {
            // The outstanding read may report the close first and call Finish itself; whichever
            // comes second changes nothing.
            stream.async_close(websocket::close_code::normal, [io](beast::error_code) { io->Finish(std::nullopt); });
        });
    });
}

// The completion is posted to the context in each outcome: the hub's result, the hub's error, or a
// failure because the connection is not open.
void HubConnection::Invoke(std::string method, std::vector<std::string> arguments, Completion completion) {
    // Before Start no context is stored, so the failure goes to the main thread that is current
    // here.
    auto context = io_->context ? io_->context : engine::MainThread::Current();
    engine::SyncContext::Work work = context->BeginWork("the hub call " + method);
    if (state_ != HubConnectionState::Connected) {
        work.Post([alive = io_->alive, completion = std::move(completion)] {
            if (*alive)
                completion(engine::MakeError(engine::ErrorKind::Invalid,
                                             "Cannot send data if the connection is not in the 'Connected' State."));
        });
        return;
    }
    std::string id;
    {
        std::lock_guard hold(io_->lock);
        id = std::to_string(io_->nextId++);
        // Filed before the record is posted, so the answer cannot arrive while its id is still
        // unknown. Ids count up from "0" under the lock, and several threads can call without
        // sharing one.
        io_->pending.emplace(id, Io::Pending{std::move(completion), std::move(work), method});
    }
    std::string record = hub::Record(hub::Invocation(id, method, arguments));
    net::post(io_->ioc, [io = io_.get(), id, record = std::move(record)]() mutable {
        if (io->finished) return io->FailOne(id);  // closed between the check above and now
        io->Write(std::move(record));
    });
}

// Observe works on a copy, so the previous observer may still be running when this returns.
void HubConnection::SetDeliveryObserver(std::function<void(const Delivered&)> observer) {
    std::lock_guard hold(io_->lock);
    io_->observer = std::move(observer);
}

}  // namespace platform
