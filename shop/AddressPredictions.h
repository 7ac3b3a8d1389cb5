#pragma once

// The records of the map-places answers the checkout's address fields read: the suggestions for a typed
// text and the details (the address parts) of a chosen one. JSON keys are the member names. Any thread.

#include "platform/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace zelto {

struct AutoCompleteTerm {
    std::string value;
    static constexpr auto fields = std::tuple{platform::Field("value", &AutoCompleteTerm::value)};
};

struct AutoCompletePrediction {
    std::string description;
    std::string id;
    std::vector<AutoCompleteTerm> terms;
    std::string place_id;
    static constexpr auto fields = std::tuple{platform::Field("description", &AutoCompletePrediction::description),
                                              platform::Field("id", &AutoCompletePrediction::id),
                                              platform::Field("terms", &AutoCompletePrediction::terms),
                                              platform::Field("place_id", &AutoCompletePrediction::place_id)};

    // The second term's value; none with fewer than two terms.
    std::optional<std::string> City() const;
    // The option text: all terms but the last two in bold, the last two smaller and grey.
    std::string BuildPredictionText() const;
};

struct AutoCompletePredictions {
    std::vector<AutoCompletePrediction> predictions;
    static constexpr auto fields = std::tuple{platform::Field("predictions", &AutoCompletePredictions::predictions)};
};

struct PlaceComponent {
    std::string long_name;
    std::string short_name;
    std::vector<std::string> types;
    static constexpr auto fields = std::tuple{platform::Field("long_name", &PlaceComponent::long_name),
                                              platform::Field("short_name", &PlaceComponent::short_name),
                                              platform::Field("types", &PlaceComponent::types)};

    bool IsPostalCode() const { return HasType("postal_code"); }
    bool HasType(std::string_view type) const;
};

struct PlaceDetailsResult {
    std::optional<std::vector<PlaceComponent>> address_components;
    static constexpr auto fields =
        std::tuple{platform::Field("address_components", &PlaceDetailsResult::address_components)};
};

struct PlaceDetails {
    std::optional<PlaceDetailsResult> result;
    std::string status;
    static constexpr auto fields =
        std::tuple{platform::Field("result", &PlaceDetails::result), platform::Field("status", &PlaceDetails::status)};
};

// What a details answer says of the postal code: none, a full one, or a partial one (its component is
// also typed "postal_code_prefix") that the user completes in the bag's postcode bar.
struct PostalCodeFound {
    std::string longName;
    bool partial = false;
};
std::optional<PostalCodeFound> FindPostalCode(const PlaceDetails* details);

// The field's text for a chosen option: every tag ("<.*?>") removed.
std::string RemoveTags(const std::string& optionText);

}  // namespace zelto
