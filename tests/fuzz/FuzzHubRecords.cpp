// The signalling hub's bytes: frames cut into records (the first byte says where the frame breaks), the
// handshake answer, every message, and the room records and product values their arguments carry, read
// as the hub client reads them.

#include "multiuser/Signaling.h"
#include "platform/HubProtocol.h"
#include "tests/fuzz/FuzzWorld.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string text(zelto::fuzz::AsText(data + 1, size - 1));
    size_t cut = size > 1 ? data[0] % (text.size() + 1) : 0;
    platform::hub::RecordSplitter splitter;
    std::vector<std::string> records;
    if (!splitter.Feed(std::string_view(text).substr(0, cut), records)) return 0;
    if (!splitter.Feed(std::string_view(text).substr(cut), records)) return 0;
    bool first = true;
    for (const auto& record : records) {
        if (first) (void)platform::hub::ReadHandshakeResponse(record);
        first = false;
        auto message = platform::hub::ReadMessage(record);
        if (!message) continue;
        using Signaling = zelto::Signaling;
        for (const auto& argument : message->arguments) {
            (void)Signaling::HubJsonEncoder::Read<Signaling::Room>(argument);
            (void)Signaling::HubJsonEncoder::Read<Signaling::MultiZeltoProduct>(argument);
            (void)Signaling::HubJsonEncoder::Read<std::string>(argument);
        }
        if (message->result) {
            (void)Signaling::HubJsonEncoder::Read<Signaling::Room>(*message->result);
            (void)Signaling::HubJsonEncoder::Read<Signaling::ValueMap>(*message->result);
        }
    }
    return 0;
}
