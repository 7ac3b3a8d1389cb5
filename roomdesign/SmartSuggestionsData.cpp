/*
 * Reads a whitespace-separated table strictly: the first faulty line ends the parse with an error
 * that names it, and nothing read before it is kept. FromResource passes the loaded text to Parse
 * and turns a failure of either step into a log entry and an empty table, so its callers have no
 * error to handle.
 */
#include "roomdesign/SmartSuggestionsData.h"

#include "engine/Application.h"
#include "engine/Log.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace zelto {
namespace {

bool IsArticleNumber(const std::string& id) {
    // std::isdigit is undefined for negative char values, hence the unsigned char parameter.
    return id.size() == 8 && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

engine::Result<SmartSuggestionsData> SmartSuggestionsData::Parse(std::string_view text) {
    SmartSuggestionsData out;
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in an error, starting at 1, matches the
        // text.
        ++number;
        std::istringstream words(line);
        std::vector<std::string> ids;
        for (std::string w; words >> w;) ids.push_back(w);
        if (ids.empty() || ids.front().front() == '#') continue;
        auto bad = [&](const std::string& what) {
            return engine::MakeError(engine::ErrorKind::Parse,
                                     "smart suggestions, line " + std::to_string(number) + ": " + what);
        };
        // A keyword line may occur more than once: its ids are appended, duplicates included, and
        // a keyword alone adds nothing.
        std::vector<std::string>* list = nullptr;
        if (ids.front() == "high-armrests") list = &out.HighArmrests;
        if (ids.front() == "round-tables") list = &out.RoundTables;
        if (list) {
            for (size_t i = 1; i < ids.size(); ++i) {
                if (!IsArticleNumber(ids[i])) return bad("not an article number: " + ids[i]);
                list->push_back(ids[i]);
            }
            continue;
        }
        // The check also keeps the copy below within the array of five.
        if (ids.size() != 6) return bad("a table and five chairs expected");
        for (const auto& id : ids)
            if (!IsArticleNumber(id)) return bad("not an article number: " + id);
        std::array<std::string, 5> chairs;
        std::copy(ids.begin() + 1, ids.end(), chairs.begin());
        if (!out.SmartItems.emplace(ids.front(), chairs).second) return bad("table listed twice: " + ids.front());
    }
    return out;
}

SmartSuggestionsData SmartSuggestionsData::FromResource() {
    auto text = engine::Resources::LoadText(kResource);
    if (!text) {
        engine::PlatformLog::Error("No resource " + std::string(kResource) + ": no table of chairs");
        return {};
    }
    auto parsed = Parse(*text);
    if (!parsed) {
        engine::PlatformLog::Error(parsed.error().message);
        return {};
    }
    return std::move(parsed).value();
}

}  // namespace zelto
