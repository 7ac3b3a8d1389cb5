/*
 * Pairs WebSocket connections into rooms and serves their world maps over plain HTTP on the same
 * port, with a single thread running the io context. An accepted socket becomes a HubSession,
 * which reads one HTTP request and then either upgrades or answers once and finishes. On an
 * upgraded connection, incoming text is split into records: the first is the handshake, and later
 * ones go to Dispatch, which changes the rooms and sends events and a completion back through
 * sessions. The mutex covers state that the public calls read or set, while sockets and the
 * session map are touched on the io thread, so the public calls that act on connections post their
 * work there.
 */
#include "sim/Hub.h"

#include "platform/HubProtocol.h"
#include "platform/Json.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <ctime>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace sim {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
namespace hub = platform::hub;

namespace {

// The second argument of InsertOrUpdate, read from a JSON object such as {"Key":"a","Value":"b"}
// through the member table in fields.
struct KeyValue {
    std::string Key;
    std::string Value;
    static constexpr auto fields =
        std::tuple{platform::Field("Key", &KeyValue::Key), platform::Field("Value", &KeyValue::Value)};
};

// Gives UTC time to the second, which the trailing Z states. The result is 20 characters long, so
// it fits the buffer with its terminator. gmtime_r fills the local tm rather than the shared
// static one that gmtime uses.
std::string NowIso() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// Turns %XX into one byte and copies everything else as it is, including a '%' without two hex
// digits after it. For "room%2D1" the digits give 2 * 16 + 13 = 45, which is '-', so the result is
// "room-1". A '+' stays a '+'.
std::string PercentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two more characters: in "%41" the test is 0 + 2 < 3 and passes, while in
        // "%4" it is 0 + 2 < 2 and the '%' is copied literally.
        if (text[i] == '%' && i + 2 < text.size()) {
            auto hex = [](char c) {
                if (c >= '0' && c <= '9') return c - '0';
                if (c >= 'a' && c <= 'f') return c - 'a' + 10;
                if (c >= 'A' && c <= 'F') return c - 'A' + 10;
                return -1;
            };
            if (hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
                out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

class HubSession;

// Sessions and handlers hold the server by plain pointer: the hub joins its thread before the server goes,
// and a handler that never ran is dropped with the io context without keeping the server alive.
struct Hub::Server {
    HubOptions options;
    // Declared before the acceptor, which is constructed from it.
    net::io_context ioc;
    tcp::acceptor acceptor{ioc};
    std::thread thread;

    mutable std::mutex lock;  // everything below
    HubFaults faults;
    std::map<std::string, HubRoom> rooms;
    std::map<std::string, std::string> worldMaps;
    std::vector<std::string> received;
    std::map<std::string, std::weak_ptr<HubSession>> sessions;  // io thread only
    // Counts upgraded connections under the lock. Connections() reads this because the session map
    // may not be touched from other threads.
    size_t open = 0;
    int nextConnection = 1;
    int nextRoom = 1;

    void Accept();
    std::string RoomJson(const HubRoom& room) const;  // under lock
    void Dispatch(const std::shared_ptr<HubSession>& from, hub::Message message);
    void SendTo(const std::string& connectionId, const std::string& record);
    void Broadcast(const HubRoom& room, const std::string& record);
    void Gone(const std::string& connectionId);
    http::response<http::string_body> WorldMapAnswer(const http::request<http::string_body>& request);
};

// One accepted connection. Pending asynchronous operations hold it through shared_from_this, and
// the server keeps just a weak pointer, so the session is destroyed once its last handler has
// finished. Its methods run on the io thread, which is why its own fields need no lock.
class HubSession : public std::enable_shared_from_this<HubSession> {
public:
    HubSession(Hub::Server* server, tcp::socket socket)
        : server_(server), stream_(std::move(socket)), keepAlive_(server_->ioc) {}

    const std::string& id() const { return id_; }

    void Start() { ReadHttp(); }

    // Queues a record and starts the write chain if none is running, since a WebSocket stream
    // allows one write at a time. Records sent after the connection ended, or before an upgrade,
    // are dropped silently.
    void Send(std::string record) {
        if (closed_ || !ws_) return;
        outbox_.push_back(std::move(record));
        if (!writing_) WriteNext();
    }

    // Sends a completion, subject to the faults. Holding wins over the delay: a held record is
    // appended to held_ and waits for Flush, whatever delay is set. Events, pings and handshake
    // answers call Send directly and are not affected. The method takes the server's lock, so the
    // caller must not hold it.
    void Answer(std::string record) {
        std::chrono::milliseconds delay;
        {
            std::lock_guard hold(server_->lock);
            delay = server_->faults.delay;
            if (server_->faults.holdAnswers) {
                held_ += record;
                return;
            }
        }
        if (delay.count() <= 0) return Send(std::move(record));
        // The handler captures the timer to keep it alive until it fires; destroying it earlier
        // would cancel the wait. The session is kept alive too, and if it has closed meanwhile,
        // Send discards the record.
        auto timer = std::make_shared<net::steady_timer>(server_->ioc, delay);
        timer->async_wait([self = shared_from_this(), timer, record = std::move(record)](beast::error_code) mutable {
            self->Send(std::move(record));
        });
    }

    // Joins the held completions and the extra text into one WebSocket message, so that the client
    // receives several records at once. With neither present nothing is sent.
    void Flush(const std::string& extra) {
        std::string frame = std::move(held_) + extra;
        held_.clear();
        if (!frame.empty()) Send(std::move(frame));
    }

    // Closes in an orderly way: the close message goes out behind whatever is already queued, and
    // the WebSocket close follows once the queue is empty.
    void CloseWith(std::optional<std::string> error) {
        if (closed_ || !ws_) return;
        Send(hub::Record(hub::CloseMessage(error)));
        // Setting this after Send is in time, because the write completes in a later handler on
        // this same thread. The Send is also what guarantees that WriteNext runs again and sees
        // the flag.
        closing_ = true;
    }

    // Cuts the TCP connection without a WebSocket close. Pending reads and writes then complete
    // with an error and call End again, which does nothing the second time. End removes the
    // session from the server's map, so a caller looping over that map must loop over a copy.
    void Drop() {
        if (closed_) return;
        beast::error_code ignored;
        Socket().shutdown(tcp::socket::shutdown_both, ignored);
        Socket().close(ignored);
        End();
    }

private:
    // The upgrade moves stream_ into ws_, so from then on the live socket is the one inside ws_.
    tcp::socket& Socket() { return ws_ ? beast::get_lowest_layer(*ws_).socket() : stream_.socket(); }

    void ReadHttp() {
        http::async_read(stream_, buffer_, request_, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return;
            self->OnHttp();
        });
    }

    // Chooses the connection's role from its first request. An upgrade to a target starting with
    // "/roomHub", query included, becomes a hub connection; anything else gets a world-map answer.
    void OnHttp() {
        std::string target(request_.target());
        if (websocket::is_upgrade(request_) && target.starts_with("/roomHub")) {
            ws_.emplace(std::move(stream_));
            ws_->set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
            // Allows one WebSocket message up to twice the record limit, since a message may carry
            // several records.
            ws_->read_message_max(hub::kMaxRecordBytes * 2);
            ws_->async_accept(request_, [self = shared_from_this()](beast::error_code ec) {
                if (ec) return;
                self->ws_->text(true);
                self->Opened();
            });
            return;
        }
        // async_write refers to the response until it completes, so the handler shares ownership
        // of it.
        auto response = std::make_shared<http::response<http::string_body>>(server_->WorldMapAnswer(request_));
        response->keep_alive(false);
        response->prepare_payload();
        http::async_write(stream_, *response, [self = shared_from_this(), response](beast::error_code, size_t) {
            beast::error_code ignored;
            // Ends the sending side after the one answer, matching the keep_alive(false) above. No
            // further request is read on this connection.
            self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        });
    }

    // Registers the session once the upgrade has succeeded. Plain HTTP requests and failed
    // upgrades therefore never get an id, are not counted in open and cannot be reached by
    // CloseAll or DropAll.
    void Opened() {
        {
            std::lock_guard hold(server_->lock);
            id_ = "conn-" + std::to_string(server_->nextConnection++);
            ++server_->open;
        }
        server_->sessions[id_] = weak_from_this();
        ArmKeepAlive();
        Read();
    }

    // Sends a ping at each interval and arms itself again. The waiting handler owns the session,
    // so End has to cancel the timer; otherwise a closed session would stay in memory until the
    // next expiry.
    void ArmKeepAlive() {
        keepAlive_.expires_after(server_->options.keepAliveInterval);
        keepAlive_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->closed_) return;
            self->Send(hub::Record(hub::PingMessage()));
            self->ArmKeepAlive();
        });
    }

    // Reads one message, handles its records in order, then asks for the next. A message need not
    // line up with records, so the splitter is a member and keeps its state between reads. If it
    // rejects the text, the socket is dropped without a close message.
    void Read() {
        ws_->async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return self->End();
            std::string text = beast::buffers_to_string(self->buffer_.data());
            self->buffer_.consume(self->buffer_.size());
            std::vector<std::string> records;
            if (!self->splitter_.Feed(text, records)) return self->Drop();
            for (auto& record : records) {
                // Handling a record can end the session, in which case the rest of the message is
                // ignored.
                if (self->closed_) return;
                self->OnRecord(std::move(record));
            }
            if (!self->closed_) self->Read();
        });
    }

    // Logs each record before parsing it, so Received() also shows malformed ones. The first
    // record must be a handshake request; a later one that cannot be parsed closes the connection
    // with the parser's message.
    void OnRecord(std::string record) {
        if (!handshaken_) {
            bool refuse;
            {
                std::lock_guard hold(server_->lock);
                refuse = server_->faults.refuseHandshake;
                server_->received.push_back(record);
            }
            auto asked = hub::ReadHandshakeRequest(record);
            if (refuse || !asked) {
                // The parse error is read just when refuse is false, and then asked is known to
                // have failed. A refused request may have parsed well and hold no error.
                Send(hub::Record(
                    hub::HandshakeResponse(refuse ? "Handshake refused by the hub." : asked.error().message)));
                closing_ = true;
                return;
            }
            handshaken_ = true;
            Send(hub::Record(hub::HandshakeResponse()));
            return;
        }
        {
            std::lock_guard hold(server_->lock);
            server_->received.push_back(record);
        }
        auto message = hub::ReadMessage(record);
        if (!message) {
            CloseWith("Connection closed with an error: " + message.error().message);
            return;
        }
        server_->Dispatch(shared_from_this(), std::move(*message));
    }

    // Drives the write chain: each completed write calls this again until the queue is empty, and
    // then a requested close begins.
    void WriteNext() {
        if (outbox_.empty()) {
            writing_ = false;
            if (closing_) {
                ws_->async_close(websocket::close_code::normal,
                                 [self = shared_from_this()](beast::error_code) { self->End(); });
            }
            return;
        }
        writing_ = true;
        // The buffer points into the front string, so that string stays queued until the write
        // completes. Records appended meanwhile do not move it, since a deque keeps references
        // valid on push_back.
        ws_->async_write(net::buffer(outbox_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return self->End();
            self->outbox_.pop_front();
            self->WriteNext();
        });
    }

    // The single end point for read errors, write errors, a finished close and Drop. Several of
    // these can happen to one connection; closed_ lets the first through, so open is decremented
    // once and members are notified once.
    void End() {
        if (closed_) return;
        closed_ = true;
        keepAlive_.cancel();
        if (!id_.empty()) server_->Gone(id_);
    }

    // Must stay declared before keepAlive_, whose initializer goes through this pointer to reach
    // the io context.
    Hub::Server* server_;
    beast::tcp_stream stream_;
    std::optional<websocket::stream<beast::tcp_stream>> ws_;
    net::steady_timer keepAlive_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> request_;
    hub::RecordSplitter splitter_;
    std::deque<std::string> outbox_;
    std::string id_;
    // Completions kept back by holdAnswers, already in record form and joined in the order they
    // were made.
    std::string held_;
    bool writing_ = false;
    bool handshaken_ = false;
    bool closing_ = false;
    bool closed_ = false;
};

// Accepts one connection and then arms itself for the next. An error ends the chain, which is how
// closing the acceptor in the destructor stops it.
void Hub::Server::Accept() {
    acceptor.async_accept([self = this](beast::error_code ec, tcp::socket socket) {
        if (ec) return;
        std::make_shared<HubSession>(self, std::move(socket))->Start();
        self->Accept();
    });
}

// Writes the room with its member names in the case the fault asks for: "RoomId" becomes "roomId".
// The keys inside Values are user data and keep their case.
std::string Hub::Server::RoomJson(const HubRoom& room) const {
    auto name = [&](std::string_view n) {
        std::string out(n);
        if (faults.camelCase) out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
        return out;
    };
    platform::JsonWriter w;
    w.BeginObject();
    w.Key(name("RoomId"));
    w.String(room.RoomId);
    w.Key(name("HostId"));
    w.String(room.HostId);
    w.Key(name("ClientId"));
    w.String(room.ClientId);
    w.Key(name("CloudAnchorId"));
    w.String(room.CloudAnchorId);
    w.Key(name("State"));
    w.Int(room.State);
    w.Key(name("CreatedDate"));
    w.String(room.CreatedDate);
    w.Key(name("AnchorHostingType"));
    w.Int(room.AnchorHostingType);
    w.Key(name("Values"));
    w.BeginObject();
    for (const auto& [key, value] : room.Values) {
        w.Key(key);
        w.String(value);
    }
    w.EndObject();
    w.EndObject();
    return w.Dump();
}

// Does nothing for an id that is unknown or has disconnected. ClientId comes straight from a
// caller's argument, so a room may name a connection that never existed.
void Hub::Server::SendTo(const std::string& connectionId, const std::string& record) {
    auto it = sessions.find(connectionId);
    if (it == sessions.end()) return;
    if (auto session = it->second.lock()) session->Send(record);
}

// The host hears first. When both ids are the same the record is sent once.
void Hub::Server::Broadcast(const HubRoom& room, const std::string& record) {
    SendTo(room.HostId, record);
    if (room.ClientId != room.HostId) SendTo(room.ClientId, record);
}

// Tells the other member of each room the connection was in. If conn-1 hosts a room with conn-2
// and disconnects, conn-2 gets OnRoomMemberDisconnected with "conn-1" and the room. The room
// itself stays stored, unlike after Leave.
void Hub::Server::Gone(const std::string& connectionId) {
    // Erased first, so a room whose host and guest are this same connection sends nothing to the
    // closed session.
    sessions.erase(connectionId);
    std::vector<std::pair<std::string, std::string>> notices;  // member, record
    {
        std::lock_guard hold(lock);
        --open;
        for (auto& [id, room] : rooms) {
            if (room.HostId != connectionId && room.ClientId != connectionId) continue;
            std::string other = room.HostId == connectionId ? room.ClientId : room.HostId;
            notices.emplace_back(other, hub::Record(hub::Invocation("", "OnRoomMemberDisconnected",
                                                                    {hub::Quote(connectionId), RoomJson(room)})));
        }
    }
    for (const auto& [member, record] : notices) SendTo(member, record);
}

// The hub's methods. Answers and events are made under the lock and sent after it.
void Hub::Server::Dispatch(const std::shared_ptr<HubSession>& from, hub::Message message) {
    if (message.type != hub::MessageType::Invocation) return;
    const std::string& method = message.target;
    const auto& args = message.arguments;
    // Arguments are kept as JSON text. A missing argument or one of the wrong type reads as "",
    // and number() gives 0 likewise, so the methods below need no checks of their own for it.
    auto text = [&](size_t i) -> std::string {
        if (i >= args.size()) return {};
        return platform::FromJson<std::string>(args[i]).value_or("");
    };
    auto number = [&](size_t i) -> int {
        if (i >= args.size()) return 0;
        return platform::FromJson<int>(args[i]).value_or(0);
    };
    std::optional<std::string> result;  // JSON text
    std::optional<std::string> error;
    std::vector<std::pair<HubRoom, std::string>> broadcasts;  // room, record
    {
        std::lock_guard hold(lock);
        // Tested before any method, so a method chosen to fail changes no state and sends no
        // event.
        if (faults.errorMethods.count(method)) {
            error = "An unexpected error occurred invoking '" + method + "' on the server.";
        } else if (method == "Ping") {
            // Leaves without any completion, so the caller's invocation stays pending.
            if (faults.silentPing) return;
            result = "true";
        } else if (method == "GetMyConnectionId") {
            result = hub::Quote(from->id());
        } else if (method == "StartNewSessionWith") {
            // The new room gets the next number, the caller as host and the first argument as
            // guest, without checking that the guest is connected. Both learn the room id from the
            // event, since result stays unset and the caller's completion is empty.
            HubRoom room;
            room.RoomId = "room-" + std::to_string(nextRoom++);
            room.HostId = from->id();
            room.ClientId = text(0);
            room.AnchorHostingType = number(1);
            room.CreatedDate = NowIso();
            rooms[room.RoomId] = room;
            broadcasts.emplace_back(room, hub::Record(hub::Invocation("", "OnStartNewSession", {RoomJson(room)})));
        } else if (method == "GetRoom") {
            auto it = rooms.find(text(0));
            result = it == rooms.end() ? "null" : RoomJson(it->second);
        } else if (method == "GetValuesInRoom") {
            auto it = rooms.find(text(0));
            result = platform::ToJson(it == rooms.end() ? std::map<std::string, std::string>{} : it->second.Values);
        } else {
            // The remaining methods act on a room and require the caller to be its host or guest.
            // An unknown room gives the same error as a foreign one, and an unknown method name is
            // reported just to members.
            auto it = rooms.find(text(0));
            bool member = it != rooms.end() && (it->second.HostId == from->id() || it->second.ClientId == from->id());
            if (!member) {
                error = "The connection is not a member of room '" + text(0) + "'.";
            } else if (HubRoom& room = it->second; method == "SetSessionAvailable") {
                room.CloudAnchorId = text(1);
                room.State = 1;
                result = "true";
                broadcasts.emplace_back(room, hub::Record(hub::Invocation("", "OnSessionAvailable", {RoomJson(room)})));
            } else if (method == "ClientJoin") {
                room.State = 2;
                result = "true";
                broadcasts.emplace_back(room, hub::Record(hub::Invocation("", "OnClientJoined", {RoomJson(room)})));
            } else if (method == "Leave") {
                // Copied because erasing the room invalidates the reference, while the event still
                // has to describe it.
                HubRoom left = room;
                rooms.erase(it);
                result = "null";
                std::string other = left.HostId == from->id() ? left.ClientId : left.HostId;
                HubRoom notice;
                notice.HostId = other;
                notice.ClientId = other;
                broadcasts.emplace_back(notice, hub::Record(hub::Invocation("", "OnRoomMemberDisconnected",
                                                                            {hub::Quote(from->id()), RoomJson(left)})));
            } else if (method == "InsertOrUpdate") {
                auto pair = args.size() > 1 ? platform::FromJson<KeyValue>(args[1])
                                            : engine::MakeError(engine::ErrorKind::Invalid, "");
                if (!pair || pair->Key.empty()) {
                    error = "InsertOrUpdate needs a key and a value.";
                } else {
                    room.Values[pair->Key] = pair->Value;
                    result = "true";
                    broadcasts.emplace_back(
                        room, hub::Record(hub::Invocation("", "OnValueChanged",
                                                          {hub::Quote(pair->Key), hub::Quote(pair->Value)})));
                }
            } else if (method == "Delete") {
                // Deleting a key that is not there also succeeds and is announced.
                room.Values.erase(text(1));
                result = "true";
                broadcasts.emplace_back(room, hub::Record(hub::Invocation("", "OnDelete", {hub::Quote(text(1))})));
            } else {
                error = "Unknown hub method '" + method + "'";
            }
        }
    }
    // Events go out before the answer, as a hub method that sends them does.
    for (const auto& [room, record] : broadcasts) Broadcast(room, record);
    // A call without an invocation id expects no completion, though its effects and events have
    // already happened.
    if (message.invocationId.empty()) return;
    if (error) {
        from->Answer(hub::Record(hub::CompletionWithError(message.invocationId, *error)));
    } else if (result && *result != "null") {
        from->Answer(hub::Record(hub::CompletionWithResult(message.invocationId, *result)));
    } else {
        from->Answer(hub::Record(hub::CompletionEmpty(message.invocationId)));
    }
}

// Stores and returns maps by room id; the room need not exist. POST takes a JSON string and stores
// its decoded text, which GET returns as plain text without quotes. A GET for an id with no map
// gives 204, other methods 405, and paths outside the prefix 404 even when worldMapStatus is set.
http::response<http::string_body> Hub::Server::WorldMapAnswer(const http::request<http::string_body>& request) {
    http::response<http::string_body> response{http::status::not_found, request.version()};
    std::string whole(request.target());
    std::string_view target = std::string_view(whole).substr(0, whole.find('?'));
    constexpr std::string_view kPrefix = "/api/WorldMap/";
    if (!target.starts_with(kPrefix)) return response;
    // For "/api/WorldMap/room-1?x=2" the '?' is at 20 and the prefix is 14 long, which leaves
    // "room-1".
    std::string roomId = PercentDecode(target.substr(kPrefix.size()));
    std::lock_guard hold(lock);
    if (faults.worldMapStatus) {
        response.result(static_cast<unsigned>(*faults.worldMapStatus));
        return response;
    }
    if (request.method() == http::verb::post) {
        auto map = platform::FromJson<std::string>(request.body());
        if (!map) {
            response.result(http::status::bad_request);
            return response;
        }
        worldMaps[roomId] = std::move(*map);
        response.result(http::status::ok);
        response.body() = "true";
        return response;
    }
    if (request.method() == http::verb::get) {
        auto it = worldMaps.find(roomId);
        if (it == worldMaps.end()) {
            response.result(http::status::no_content);
            return response;
        }
        response.result(http::status::ok);
        response.set(http::field::content_type, "text/plain");
        response.body() = it->second;
        return response;
    }
    response.result(http::status::method_not_allowed);
    return response;
}

Hub::Hub(HubOptions options) : server_(std::make_shared<Server>()) {
    server_->options = options;
    tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(options.port));
    beast::error_code ec;
    server_->acceptor.open(endpoint.protocol(), ec);
    server_->acceptor.set_option(net::socket_base::reuse_address(true), ec);
    server_->acceptor.bind(endpoint, ec);
    // If the wanted port cannot be bound, the hub takes any free one instead, so callers must use
    // port() and not the number they asked for.
    if (ec && options.port != 0) {
        ec.clear();
        server_->acceptor.bind(tcp::endpoint(endpoint.address(), 0), ec);
    }
    server_->acceptor.listen(net::socket_base::max_listen_connections, ec);
    port_ = server_->acceptor.local_endpoint(ec).port();
    // Queued before the thread starts, because run() returns at once when the io context has no
    // work.
    server_->Accept();
    server_->thread = std::thread([server = server_.get()] { server->ioc.run(); });
}

// Closes the sockets on the io thread, which owns them, and waits at most two seconds for that.
// The join then guarantees that no handler is still using the server when it is freed. The promise
// is shared, so it outlives whichever side finishes later.
Hub::~Hub() {
    auto closed = std::make_shared<std::promise<void>>();
    net::post(server_->ioc, [server = server_.get(), closed] {
        beast::error_code ignored;
        server->acceptor.close(ignored);
        // A copy, because Drop leads to Gone, which erases from the original map.
        auto sessions = server->sessions;
        for (auto& [id, weak] : sessions)
            if (auto session = weak.lock()) session->Drop();
        closed->set_value();
    });
    closed->get_future().wait_for(std::chrono::seconds(2));
    server_->ioc.stop();
    server_->thread.join();
}

std::string Hub::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

// Replaces the whole set at once, so to change one fault, start from Faults(). Answers already
// waiting on a delay keep it, and turning holdAnswers off does not release held completions.
void Hub::SetFaults(HubFaults faults) {
    std::lock_guard hold(server_->lock);
    server_->faults = std::move(faults);
}

HubFaults Hub::Faults() const {
    std::lock_guard hold(server_->lock);
    return server_->faults;
}

// Returns before the closes have happened. Looping over the live map is fine here: CloseWith just
// queues a write, and the session leaves the map in a later handler.
void Hub::CloseAll(std::optional<std::string> error) {
    net::post(server_->ioc, [server = server_.get(), error] {
        for (auto& [id, weak] : server->sessions)
            if (auto session = weak.lock()) session->CloseWith(error);
    });
}

void Hub::DropAll() {
    net::post(server_->ioc, [server = server_.get()] {
        auto sessions = server->sessions;
        for (auto& [id, weak] : sessions)
            if (auto session = weak.lock()) session->Drop();
    });
}

void Hub::FlushHeld(std::string extra) {
    net::post(server_->ioc, [server = server_.get(), extra = std::move(extra)] {
        for (auto& [id, weak] : server->sessions)
            if (auto session = weak.lock()) session->Flush(extra);
    });
}

size_t Hub::Connections() const {
    std::lock_guard hold(server_->lock);
    return server_->open;
}

std::vector<std::string> Hub::Received() const {
    std::lock_guard hold(server_->lock);
    return server_->received;
}

// Returns a copy taken under the lock, so it does not follow later changes to the room.
std::optional<HubRoom> Hub::Room(const std::string& roomId) const {
    std::lock_guard hold(server_->lock);
    auto it = server_->rooms.find(roomId);
    if (it == server_->rooms.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> Hub::WorldMap(const std::string& roomId) const {
    std::lock_guard hold(server_->lock);
    auto it = server_->worldMaps.find(roomId);
    if (it == server_->worldMaps.end()) return std::nullopt;
    return it->second;
}

}  // namespace sim
