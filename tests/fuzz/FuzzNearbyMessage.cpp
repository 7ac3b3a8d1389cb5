// The nearby-discovery bridge's bytes: a found or lost message from another phone, read as the app reads
// it, with its timestamp.

#include "multiuser/NearbyDevices.h"
#include "tests/fuzz/FuzzWorld.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(zelto::fuzz::AsText(data, size));
    using zelto::NearbyDevices;
    (void)NearbyDevices::ParseTimestamp(text);
    auto message = NearbyDevices::ReadMessage(text);
    if (message && message->Timestamp) {
        if (auto stamp = NearbyDevices::ParseTimestamp(*message->Timestamp))
            (void)NearbyDevices::FormatTimestamp(*stamp);
    }
    if (message) (void)platform::ToJson(*message);
    return 0;
}
