/*
 * Turns place suggestions into option text and place details into a postal code.
 * BuildPredictionText adds rich-text tags for the dropdown, and RemoveTags strips them again once
 * an option is chosen. FindPostalCode reads the details.
 */
#include "shop/AddressPredictions.h"

#include "core/StringExtensions.h"

#include <algorithm>
#include <regex>

namespace zelto {

std::optional<std::string> AutoCompletePrediction::City() const {
    if (terms.size() < 2) return std::nullopt;
    return terms[1].value;
}

std::string AutoCompletePrediction::BuildPredictionText() const {
    std::string text = "<b>";
    const size_t n = terms.size();
    for (size_t i = 1; i <= n; ++i) {
        text += terms[i - 1].value;
        // Closes the bold part before the last two terms, or after the first of two. Terms "10
        // High Street", "London", "UK" give "<b>10 High Street</b><size=20><#A8A8A8> London, UK".
        if (i + 2 == n || (n <= 2 && i + 1 == n)) {
            text += "</b><size=20><#A8A8A8>";
        } else if (i < n) {
            text += ",";
        }
        text += " ";
    }
    return StringExtensions::TrimWithZeroWidthSpace(text);
}

bool PlaceComponent::HasType(std::string_view type) const {
    return std::find(types.begin(), types.end(), type) != types.end();
}

std::optional<PostalCodeFound> FindPostalCode(const PlaceDetails* details) {
    if (!details || !details->result || !details->result->address_components) return std::nullopt;
    for (const auto& component : *details->result->address_components) {
        if (!component.IsPostalCode()) continue;
        // The first postal code component wins; later ones are not read.
        return PostalCodeFound{component.long_name, component.HasType("postal_code_prefix")};
    }
    return std::nullopt;
}

std::string RemoveTags(const std::string& optionText) {
    static const std::regex kTag("<.*?>");
    return std::regex_replace(optionText, kTag, "");
}

}  // namespace zelto
