#pragma once

// The hub's JSON protocol as both ends of a hub connection speak it: records of compact JSON, each ended by
// the record separator 0x1E, carried in WebSocket text frames that may hold several records or part of
// one. The handshake record names the protocol; after it every record is a message whose "type" says what
// it is. Arguments, results and the like are kept as their JSON text, so each side reads them as the type
// it expects. Shared by the phone's hub client and the simulated hub; pure functions, any thread.

#include "engine/Result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::hub {

inline constexpr char kRecordSeparator = '\x1e';
// Longest record either end accepts; a peer that sends more is dropped.
inline constexpr size_t kMaxRecordBytes = size_t{1} << 20;

enum class MessageType {
    Invocation = 1,
    StreamItem = 2,
    Completion = 3,
    StreamInvocation = 4,
    CancelInvocation = 5,
    Ping = 6,
    Close = 7,
};

struct Message {
    MessageType type = MessageType::Ping;
    std::string invocationId;            // empty: none (a call that wants no completion)
    std::string target;                  // Invocation
    std::vector<std::string> arguments;  // Invocation: each argument's JSON text
    std::optional<std::string> result;   // Completion: the result's JSON text, when one was given
    std::optional<std::string> error;    // Completion, Close
    bool allowReconnect = false;         // Close
};

// Cuts a stream of frames into records. A record longer than kMaxRecordBytes fails the stream.
class RecordSplitter {
public:
    // Appends the frame's text and moves every whole record out into `records` (without the separator).
    engine::Result<void> Feed(std::string_view frame, std::vector<std::string>& records);
    size_t Buffered() const { return partial_.size(); }

private:
    std::string partial_;
};

// `json` with the separator appended.
std::string Record(std::string_view json);

std::string HandshakeRequest();  // {"protocol":"json","version":1}
// The server's side of the handshake: the protocol and version it was asked for.
engine::Result<void> ReadHandshakeRequest(std::string_view json);
std::string HandshakeResponse(const std::optional<std::string>& error = std::nullopt);
// The client's side: ok for "{}", the server's error text otherwise.
engine::Result<void> ReadHandshakeResponse(std::string_view json);

engine::Result<Message> ReadMessage(std::string_view json);

// Arguments are JSON texts, written as they are.
std::string Invocation(std::string_view invocationId, std::string_view target,
                       const std::vector<std::string>& arguments);
std::string CompletionWithResult(std::string_view invocationId, std::string_view resultJson);
std::string CompletionWithError(std::string_view invocationId, std::string_view error);
std::string CompletionEmpty(std::string_view invocationId);
std::string PingMessage();
std::string CloseMessage(const std::optional<std::string>& error = std::nullopt, bool allowReconnect = false);

// A JSON string literal of `text`.
std::string Quote(std::string_view text);

}  // namespace platform::hub
