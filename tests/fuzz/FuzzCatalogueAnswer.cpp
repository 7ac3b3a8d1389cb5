// The catalogue and front-page answers: quoted Base64 of gzip of JSON, decoded, parsed and rebuilt into
// the product store as the load's worker does. The first byte picks the layer the rest enters at, so
// mutations reach the JSON and the store rebuild too: 'A' the whole answer, 'J' the catalogue's JSON,
// 'F' the front page's JSON.

#include "catalogue/CatalogueCache.h"
#include "catalogue/ProductStore.h"
#include "tests/fuzz/FuzzWorld.h"

namespace {

void Rebuild(std::string_view json) {
    auto catalogue = zelto::ParseCatalogue(json);
    if (!catalogue) return;
    for (bool assetsOnly : {false, true}) {
        auto copy = std::make_shared<zelto::AllDataBase>(*catalogue.value());
        auto build = zelto::BuildProductStore(std::move(copy), assetsOnly);
        (void)build;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelto::fuzz::FuzzWorld::Get();
    if (size == 0) return 0;
    std::string_view rest = zelto::fuzz::AsText(data + 1, size - 1);
    switch (data[0]) {
        case 'A': {
            auto json = zelto::CatalogueCache::DecodeAnswer(rest);
            if (json) Rebuild({reinterpret_cast<const char*>(json->data()), json->size()});
            break;
        }
        case 'J':
            Rebuild(rest);
            break;
        case 'F':
            (void)zelto::ParseFrontPage(rest);
            break;
        default:
            break;
    }
    return 0;
}
