// Room design's two deployment resources: the table of chairs ("smartsuggestions", lines of ids) and the
// furnishing categories ("roomdesign", JSON). Neither may crash on any text; what reads keeps its shape.

#include "roomdesign/FurnishingCatalogue.h"
#include "roomdesign/SmartSuggestionsData.h"
#include "tests/fuzz/FuzzWorld.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zelto;
    std::string text(fuzz::AsText(data, size));
    if (auto table = SmartSuggestionsData::Parse(text)) {
        // Every id that reads is an article number of eight digits.
        for (const auto& [tableId, chairs] : table->SmartItems) {
            FUZZ_CHECK(tableId.size() == 8);
            for (const auto& chair : chairs) FUZZ_CHECK(chair.size() == 8);
        }
        for (const auto& id : table->HighArmrests) FUZZ_CHECK(id.size() == 8);
        for (const auto& id : table->RoundTables) FUZZ_CHECK(id.size() == 8);
    }
    if (auto catalogue = platform::FromJson<FurnishingCatalogue>(text)) {
        std::string written = platform::ToJson(catalogue.value());
        auto again = platform::FromJson<FurnishingCatalogue>(written);
        FUZZ_CHECK(again);
        FUZZ_CHECK(platform::ToJson(again.value()) == written);
    }
    return 0;
}
