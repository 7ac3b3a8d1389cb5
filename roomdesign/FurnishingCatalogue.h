#pragma once

// The retailer's catalogue as room design sees it, deployment data of the resource "roomdesign" (JSON):
// for each market kind, the catalogue category of every row of the furnishing table, in row order, and
// the chair categories that smart suggestions accept among a table's catalogue relations.
//
//     {"KYV": {"Categories": ["10412", ...], "ChairCategories": [25219]},
//      "VUZ": {"Categories": ["cat10412", ...], "ChairCategories": [25219, 25220]}}
//
// Read when room design and smart suggestions are created. Any thread.

#include "platform/Json.h"

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace zelto {

struct FurnishingCatalogue {
    struct Kind {
        std::vector<std::string> Categories;
        std::vector<int> ChairCategories;
        static constexpr auto fields = std::tuple{platform::Field("Categories", &Kind::Categories),
                                                  platform::Field("ChairCategories", &Kind::ChairCategories)};
    };
    Kind KYV, VUZ;
    static constexpr auto fields = std::tuple{platform::Field("KYV", &FurnishingCatalogue::KYV),
                                              platform::Field("VUZ", &FurnishingCatalogue::VUZ)};

    static constexpr std::string_view kResource = "roomdesign";
    // The resource as it stands; without it, or with one that does not read, nothing (and an error log):
    // room design then has no rows in any market.
    static FurnishingCatalogue Load();
};

}  // namespace zelto
