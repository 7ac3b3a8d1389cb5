/*
 * Turns frame text into records and records into checked messages, and writes the JSON for the
 * opposite direction. Incoming text goes through RecordSplitter::Feed, then each record goes to a
 * handshake reader or to ReadMessage, which hand failures back as an error result. The writers
 * return bare JSON, so their output has to pass through Record before it is sent, or the other
 * end's splitter keeps waiting for the separator. Only the splitter holds state between calls, so
 * each incoming stream needs its own.
 */
#include "platform/HubProtocol.h"

#include "platform/Json.h"

namespace platform::hub {

namespace {

engine::Error ProtocolError(std::string message) {
    return engine::MakeError(engine::ErrorKind::Parse, std::move(message));
}

// An absent or null member counts as success and leaves `out` as it was, so callers see their own
// initial value. Only a member of another type returns false.
bool ReadString(JsonValue object, std::string_view name, std::string& out) {
    JsonValue v;
    if (!object.FindMember(name, v) || v.IsNull()) return true;
    std::string_view text;
    if (!v.GetString(text)) return false;
    out = std::string(text);
    return true;
}

}  // namespace

engine::Result<void> RecordSplitter::Feed(std::string_view frame, std::vector<std::string>& records) {
    while (!frame.empty()) {
        // Without a separator `end` is npos, and substr then takes the whole rest of the frame as
        // an unfinished piece.
        size_t end = frame.find(kRecordSeparator);
        std::string_view piece = frame.substr(0, end);
        // Checked before appending, so the buffer never grows past the limit, even when a record
        // trickles in over many frames. On failure the rest of the frame is dropped, but records
        // already cut from it stay in `records`.
        if (partial_.size() + piece.size() > kMaxRecordBytes) {
            partial_.clear();
            return ProtocolError("record too long");
        }
        partial_.append(piece);
        if (end == std::string_view::npos) break;
        records.push_back(std::move(partial_));
        // A moved-from string has unspecified contents, so it is cleared before the next record
        // starts. For example, "ab", separator, "c" yields the record "ab" and leaves "c"
        // buffered.
        partial_.clear();
        frame.remove_prefix(end + 1);
    }
    return {};
}

std::string Record(std::string_view json) {
    std::string out(json);
    out.push_back(kRecordSeparator);
    return out;
}

std::string Quote(std::string_view text) {
    return ToJson(std::string(text));
}

std::string HandshakeRequest() {
    return R"({"protocol":"json","version":1})";
}

engine::Result<void> ReadHandshakeRequest(std::string_view json) {
    std::string protocol;
    // Stays -1 when the request has no version, so the check below refuses it.
    int64_t version = -1;
    auto read = ParseJson(json, [&](JsonValue root, JsonReadError& err) {
        if (root.type() != JsonValue::Type::Object) return err.Fail("expected an object");
        JsonValue v;
        if (root.FindMember("version", v) && !v.GetInt64(version)) return err.Fail("version is not a number");
        return ReadString(root, "protocol", protocol) || err.Fail("protocol is not a string");
    });
    if (!read) return read.error();
    if (protocol != "json") return ProtocolError("protocol '" + protocol + "' is not supported");
    if (version != 1) return ProtocolError("protocol version is not supported");
    return {};
}

std::string HandshakeResponse(const std::optional<std::string>& error) {
    if (!error) return "{}";
    return R"({"error":)" + Quote(*error) + "}";
}

engine::Result<void> ReadHandshakeResponse(std::string_view json) {
    std::string error;
    auto read = ParseJson(json, [&](JsonValue root, JsonReadError& err) {
        if (root.type() != JsonValue::Type::Object) return err.Fail("expected an object");
        return ReadString(root, "error", error) || err.Fail("error is not a string");
    });
    if (!read) return read.error();
    // An empty error text passes as acceptance. A refusal is of kind Invalid, which tells it apart
    // from the Parse errors made here.
    if (!error.empty()) return engine::MakeError(engine::ErrorKind::Invalid, error);
    return {};
}

engine::Result<Message> ReadMessage(std::string_view json) {
    Message m;
    auto read = ParseJson(json, [&](JsonValue root, JsonReadError& err) {
        if (root.type() != JsonValue::Type::Object) return err.Fail("expected an object");
        JsonValue v;
        int64_t type = 0;
        if (!root.FindMember("type", v) || !v.GetInt64(type)) return err.Fail("no message type");
        // The range check must come before the cast, since it keeps `m.type` to the enumerators 1
        // to 7.
        if (type < 1 || type > 7) return err.Fail("unknown message type " + std::to_string(type));
        m.type = static_cast<MessageType>(type);
        if (!ReadString(root, "invocationId", m.invocationId)) return err.Fail("invocationId is not a string");
        if (!ReadString(root, "target", m.target)) return err.Fail("target is not a string");
        if (root.FindMember("arguments", v) && !v.IsNull()) {
            if (v.type() != JsonValue::Type::Array) return err.Fail("arguments is not an array");
            v.ForEachElement([&](JsonValue item) {
                m.arguments.push_back(item.ToString());
                return true;
            });
        }
        // Unlike the other members, null is not skipped: a null result is still a given result,
        // while an absent one leaves the optional empty.
        if (root.FindMember("result", v)) m.result = v.ToString();
        if (root.FindMember("error", v) && !v.IsNull()) {
            std::string_view text;
            if (!v.GetString(text)) return err.Fail("error is not a string");
            m.error = std::string(text);
        }
        if (root.FindMember("allowReconnect", v) && !v.IsNull() && !v.GetBool(m.allowReconnect))
            return err.Fail("allowReconnect is not a flag");
        // These checks run last because they need the fields read above; a missing, null or empty
        // string fails them alike.
        if (m.type == MessageType::Invocation && m.target.empty()) return err.Fail("invocation without target");
        if (m.type == MessageType::Completion && m.invocationId.empty()) return err.Fail("completion without id");
        return true;
    });
    if (!read) return read.error();
    return m;
}

// Id "7", target "Add" and arguments "2" and "3" give
// {"type":1,"invocationId":"7","target":"Add","arguments":[2,3]}. An empty id leaves the member
// out.
std::string Invocation(std::string_view invocationId, std::string_view target,
                       const std::vector<std::string>& arguments) {
    std::string out = R"({"type":1,)";
    if (!invocationId.empty()) out += R"("invocationId":)" + Quote(invocationId) + ",";
    out += R"("target":)" + Quote(target) + R"(,"arguments":[)";
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i) out += ",";
        out += arguments[i];
    }
    return out + "]}";
}

// `resultJson` is inserted unquoted and unchecked, so it must be one complete JSON value; an empty
// text would make the record unparsable.
std::string CompletionWithResult(std::string_view invocationId, std::string_view resultJson) {
    return R"({"type":3,"invocationId":)" + Quote(invocationId) + R"(,"result":)" + std::string(resultJson) + "}";
}

std::string CompletionWithError(std::string_view invocationId, std::string_view error) {
    return R"({"type":3,"invocationId":)" + Quote(invocationId) + R"(,"error":)" + Quote(error) + "}";
}

std::string CompletionEmpty(std::string_view invocationId) {
    return R"({"type":3,"invocationId":)" + Quote(invocationId) + "}";
}

std::string PingMessage() {
    return R"({"type":6})";
}

std::string CloseMessage(const std::optional<std::string>& error, bool allowReconnect) {
    std::string out = R"({"type":7)";
    if (error) out += R"(,"error":)" + Quote(*error);
    // Written only when true, because ReadMessage takes an absent flag as false.
    if (allowReconnect) out += R"(,"allowReconnect":true)";
    return out + "}";
}

}  // namespace platform::hub
