#pragma once

// The built-in table of chairs for tables: for a table's global product id its five chairs in order of
// preference, the chairs with high armrests (not pushed in towards the table) and the tables treated as
// circles. Kept as a text file of the project (SmartSuggestionsTable.inc) and read once when the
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

    // The table built into the app.
    static const SmartSuggestionsData& BuiltIn();
    // Lines of a table id and five chair ids, "high-armrests ..." and "round-tables ..."; "#" starts a
    // comment line. Every id is eight decimal digits.
    static engine::Result<SmartSuggestionsData> Parse(std::string_view text);
};

}  // namespace zelto
