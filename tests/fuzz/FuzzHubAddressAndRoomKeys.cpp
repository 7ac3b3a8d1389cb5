// The hub's address as the settings give it, and a peer's room: its values by key as the room store
// reads them (product values under GUID keys, world-map pieces under "armap_INDEX_COUNT" keys). The
// first byte picks the reader.

#include "multiuser/Signaling.h"
#include "platform/HubConnection.h"
#include "tests/fuzz/FuzzWorld.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelto::fuzz::FuzzWorld::Get();
    if (size == 0) return 0;
    std::string_view text = zelto::fuzz::AsText(data + 1, size - 1);
    using Signaling = zelto::Signaling;
    if (data[0] % 2 == 0) {
        if (auto address = platform::ParseHubAddress(text)) {
            FUZZ_CHECK(!address.value().host.empty());
            FUZZ_CHECK(address.value().target.starts_with("/"));
        }
        return 0;
    }
    auto values = Signaling::HubJsonEncoder::Read<Signaling::ValueMap>(text);
    if (!values) return 0;
    for (const auto& [key, value] : values.value()) {
        if (Signaling::IsGuid(key) && value.size() <= Signaling::kMaxRoomValueLength)
            (void)Signaling::HubJsonEncoder::Read<Signaling::MultiZeltoProduct>(value);
        if (auto piece = Signaling::ReadMapPieceKey(key))
            FUZZ_CHECK(piece->first >= 0 && piece->first < piece->second && piece->second <= Signaling::kMaxMapPieces);
    }
    return 0;
}
