/*
 * Checks the hub protocol's text handling and address parsing with no socket involved. Incoming
 * bytes pass through a RecordSplitter, which carries an unfinished record from one Feed to the
 * next, and ReadMessage then turns a record into its typed parts. The writing functions are tested
 * by reading their output back. Arguments and results stay JSON text throughout, while error texts
 * are plain strings that get escaped and unescaped on the way.
 */
#include "platform/HubProtocol.h"

#include "platform/HubConnection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::hub {
namespace {

TEST(HubProtocolTest, RecordsAreCutFromFramesWhereverTheSeparatorsFall) {
    RecordSplitter splitter;
    std::vector<std::string> records;
    // The byte 0x1e ends a record. The hex escape stops at the brace, since that is no hex digit.
    ASSERT_TRUE(splitter.Feed("{\"type\":6}\x1e{\"ty", records));
    ASSERT_TRUE(splitter.Feed("pe\":3,", records));
    // The open record so far is four bytes from the first feed and six from the second.
    EXPECT_EQ(splitter.Buffered(), 10u);
    // Two separators in a row yield an empty record, which is passed on and not dropped.
    ASSERT_TRUE(splitter.Feed("\"invocationId\":\"0\"}\x1e\x1e{}\x1e", records));
    EXPECT_EQ(records, (std::vector<std::string>{R"({"type":6})", R"({"type":3,"invocationId":"0"})", "", "{}"}));
    EXPECT_EQ(splitter.Buffered(), 0u);
}

TEST(HubProtocolTest, ARecordLongerThanTheBoundFailsTheStream) {
    RecordSplitter splitter;
    std::vector<std::string> records;
    // One half fits the bound, but two make at least kMaxRecordBytes + 1 bytes with no separator
    // among them, so the second feed must fail.
    std::string half(kMaxRecordBytes / 2 + 1, 'x');
    ASSERT_TRUE(splitter.Feed(half, records));
    EXPECT_FALSE(splitter.Feed(half, records));
    EXPECT_TRUE(records.empty());
}

TEST(HubProtocolTest, MessagesAreReadWithArgumentsAndResultsAsTheirJsonText) {
    auto invocation = ReadMessage(R"({"type":1,"target":"OnValueChanged","arguments":["k",{"A":1},null]})");
    ASSERT_TRUE(invocation);
    EXPECT_EQ(invocation->type, MessageType::Invocation);
    EXPECT_EQ(invocation->target, "OnValueChanged");
    // A string keeps its quotes and null becomes the text "null", so an argument can be parsed
    // again by whoever knows its type.
    EXPECT_EQ(invocation->arguments, (std::vector<std::string>{"\"k\"", R"({"A":1})", "null"}));
    // An absent id reads as an empty string, not as an error.
    EXPECT_TRUE(invocation->invocationId.empty());

    auto result = ReadMessage(R"({"type":3,"invocationId":"4","result":{"x":1.5}})");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->result, R"({"x":1.5})");
    EXPECT_FALSE(result->error);

    auto error = ReadMessage(R"({"type":3,"invocationId":"5","error":"boom"})");
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->result);
    // Unlike a result, an error is decoded: boom comes without quotes.
    EXPECT_EQ(error->error, "boom");

    auto close = ReadMessage(R"({"type":7,"error":"bye","allowReconnect":true})");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->type, MessageType::Close);
    EXPECT_TRUE(close->allowReconnect);
}

TEST(HubProtocolTest, BrokenMessagesAreErrors) {
    // In order: no text, an array as root, no type, a type that is text, an unknown type, an
    // invocation without target, a completion without id, arguments that aren't a list, an error
    // that isn't text, and a target that isn't text.
    for (const char* text : {"", "[]", "{}", R"({"type":"1"})", R"({"type":9})", R"({"type":1,"arguments":[]})",
                             R"({"type":3})", R"({"type":1,"target":"X","arguments":{}})",
                             R"({"type":3,"invocationId":"1","error":5})", R"({"type":1,"target":7})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ReadMessage(text));
    }
}

TEST(HubProtocolTest, HandshakeBothWays) {
    EXPECT_TRUE(ReadHandshakeRequest(HandshakeRequest()));
    EXPECT_FALSE(ReadHandshakeRequest(R"({"protocol":"messagepack","version":1})"));
    EXPECT_FALSE(ReadHandshakeRequest(R"({"protocol":"json","version":2})"));
    EXPECT_TRUE(ReadHandshakeResponse(HandshakeResponse()));
    // A response carrying an error reads as a failed result whose message is that error, with its
    // inner quotes restored.
    auto refused = ReadHandshakeResponse(HandshakeResponse("no \"json\" here"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "no \"json\" here");
}

TEST(HubProtocolTest, WrittenMessagesReadBack) {
    auto call = ReadMessage(Invocation("7", "InsertOrUpdate", {"\"room\"", R"({"Key":"a","Value":"b"})"}));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->invocationId, "7");
    EXPECT_EQ(call->arguments[1], R"({"Key":"a","Value":"b"})");
    EXPECT_EQ(ReadMessage(CompletionWithError("7", "a \"quoted\" error"))->error, "a \"quoted\" error");
    EXPECT_EQ(ReadMessage(CloseMessage("gone"))->error, "gone");
}

// Refused addresses fill in just the first two members; the defaults stand in for parts that are
// then not compared.
struct AddressCase {
    const char* url;
    bool ok;
    bool tls = false;
    const char* host = "";
    const char* port = "";
    const char* target = "";
};

TEST(HubAddressTest, OnlyWebSocketAndHttpSchemesAreAccepted) {
    // Accepted rows show the normalising: the scheme matches in any case and sets the default port
    // (80 or 443), a fragment is dropped but a query kept, IPv6 brackets come off, and an empty
    // path becomes "/". Refused rows include an empty host, user details, and a port that is out
    // of range or not wholly digits.
    const AddressCase cases[] = {
        {"ws://127.0.0.1:5000/roomHub/", true, false, "127.0.0.1", "5000", "/roomHub/"},
        {"http://hub.example/roomHub/", true, false, "hub.example", "80", "/roomHub/"},
        {"HTTPS://hub.example/x/roomHub/?a=1#frag", true, true, "hub.example", "443", "/x/roomHub/?a=1"},
        {"wss://[::1]:8443", true, true, "::1", "8443", "/"},
        {"ftp://hub.example/roomHub/", false},
        {"file:///etc/passwd", false},
        {"hub.example/roomHub/", false},
        {"ws://:80/", false},
        {"ws://user:pw@hub.example/", false},
        {"ws://hub.example:99999/", false},
        {"ws://hub.example:8x/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto a = ParseHubAddress(c.url);
        // Has to be an assertion that stops the test, because the lines below dereference the
        // result.
        ASSERT_EQ(static_cast<bool>(a), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(a->tls, c.tls);
        EXPECT_EQ(a->host, c.host);
        EXPECT_EQ(a->port, c.port);
        EXPECT_EQ(a->target, c.target);
    }
}

}  // namespace
}  // namespace platform::hub
