/*
 * Copies an event's pairs, puts its name under the given key and hands the result to the analytics
 * SDK.
 */
#include "engagement/Tealium.h"

namespace zelto {

void Tealium::Send(const std::string& name, const platform::AnalyticsData& data, const char* nameKey,
                   const char* kind) {
    if (name.empty()) return;
    platform::AnalyticsData out;
    out.reserve(data.size() + 1);
    bool named = false;
    for (auto& pair : data) {
        out.push_back(pair);
        // Overwriting in place keeps the pair's position in the list; the name is appended at the
        // end only when the key is absent.
        if (pair.first == nameKey) out.back().second = name, named = true;
    }
    if (!named) out.emplace_back(nameKey, name);
    platform::Analytics::Instance().Track(out, kind);
}

}  // namespace zelto
