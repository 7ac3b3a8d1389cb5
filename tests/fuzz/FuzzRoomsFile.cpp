// The rooms file as the gallery reads it at start, then written again and read back: what was read once
// must write out as a file that reads.

#include "ar/RoomsContainer.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelto::fuzz::FuzzWorld::Get();
    auto read = platform::FromXml<zelto::RoomsContainer>(std::span<const uint8_t>(data, size), {"RoomsContainer"});
    if (!read) return 0;
    std::erase(read.value().Rooms, nullptr);
    for (const auto& room : read.value().Rooms) {
        (void)room->StyleItemCount();
        (void)room->StyleDate(zelto::RoomClock::now());
    }
    std::string again = read.value().ToXml();
    FUZZ_CHECK(platform::FromXmlText<zelto::RoomsContainer>(again, {"RoomsContainer"}));
    return 0;
}
