#pragma once

// The table of chairs for tables: for a table's global product id its five chairs in order of
// preference, the chairs with high armrests (not pushed in towards the table) and the tables treated as
// circles. Deployment data of the retailer's catalogue: the resource "smartsuggestions", read when the
// smart-suggestions controller is created.

#include "engine/Result.h"

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zelto {

struct SmartSuggestionsData {
    std::map<std::string, std::array<std::string, 5>> SmartItems;
    std::vector<std::string> HighArmrests;
    std::vector<std::string> RoundTables;

    static constexpr std::string_view kResource = "smartsuggestions";
    // The resource's table; without it, or with one that does not read, an empty table and an error log.
    static SmartSuggestionsData FromResource();
    // Lines of a table id and five chair ids, "high-armrests ..." and "round-tables ..."; "#" starts a
    // comment line. Every id is eight decimal digits.
    static engine::Result<SmartSuggestionsData> Parse(std::string_view text);
};

}  // namespace zelto
