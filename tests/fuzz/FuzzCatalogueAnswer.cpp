// The catalogue and front-page answers: quoted Base64 of gzip of JSON, decoded, parsed and rebuilt into
// the product store as the load's worker does. The first byte picks the layer the rest enters at, so
// mutations reach the JSON and the store rebuild too: 'A' the whole answer, 'J' the catalogue's JSON,
// 'F' the front page's JSON.

#include "catalogue/CatalogueCache.h"
#include "catalogue/ProductStore.h"
#include "tests/fuzz/FuzzWorld.h"

namespace {

// Both kinds of rebuild are reached: with every product, or (odd lengths) only those with a model.
void Rebuild(std::string_view json, bool assetsOnly) {
    auto catalogue = zelto::ParseCatalogue(json);
    if (!catalogue) return;
    auto build = zelto::BuildProductStore(std::move(catalogue.value()), assetsOnly);
    (void)build;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelto::fuzz::FuzzWorld::Get();
    if (size == 0) return 0;
    std::string_view rest = zelto::fuzz::AsText(data + 1, size - 1);
    switch (data[0]) {
        case 'A': {
            auto json = zelto::CatalogueCache::DecodeAnswer(rest);
            if (json) Rebuild({reinterpret_cast<const char*>(json->data()), json->size()}, size % 2 == 1);
            break;
        }
        case 'J':
            Rebuild(rest, size % 2 == 1);
            break;
        case 'F':
            (void)zelto::ParseFrontPage(rest);
            break;
        default:
            break;
    }
    return 0;
}
