#pragma once

// Synthetic catalogues for the load benchmarks: the catalogue document (AllDataBase) in exactly the demo
// back end's schema (it is written by the same wire records and writer), with as many products as asked,
// a three-level category tree that grows with the catalogue, series, collections, variant groups and
// custom catalogues, and texts as long as those of real product records (about 1.8 KB of JSON per
// product). The same seed gives the same catalogue.

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

struct CatalogueShape {
    size_t products = 1000;
    uint32_t seed = 7;
    std::string cdn = "https://cdn.ruvo.example";
    std::string shop = "https://shop.ruvo.example/us/en";
};

struct GeneratedCatalogue {
    std::string json;  // the plain JSON, as the app has it after decoding
    size_t products = 0;
    size_t categories = 0;
};

GeneratedCatalogue GenerateCatalogue(const CatalogueShape& shape);

}  // namespace bench
