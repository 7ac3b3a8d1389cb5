// The catalogue and front-page answers: quoted Base64 of gzip of JSON, decoded, parsed and rebuilt into
// the product store as the load's worker does. The first byte picks the layer the rest enters at, so
// mutations reach the JSON and the store rebuild too (a JSON text is read both in pieces and whole, which must agree):
// 'A' the whole answer, 'J' the catalogue's JSON, 'F' the front page's JSON.

#include "catalogue/CatalogueCache.h"
#include "catalogue/ProductStore.h"
#include "tests/fuzz/FuzzWorld.h"

#include <cstdlib>
#include <cstring>

namespace {

// Read in tiny pieces, a text gives what reading it whole gives: the same records, or the same error.
engine::Result<std::shared_ptr<zelto::AllDataBase>> ReadBothWays(std::string_view json) {
    platform::PaddedBuffer text(json.size());
    if (!json.empty()) std::memcpy(text.data(), json.data(), json.size());
    bool partialInPieces = false, partialWhole = false;
    auto inPieces = zelto::ReadCatalogueText(text, &partialInPieces, 16);
    auto document = zelto::ParseCachedCatalogue(text, partialWhole);
    auto whole = document ? zelto::ReadCatalogue(std::move(document.value()))
                          : engine::Result<std::shared_ptr<zelto::AllDataBase>>(document.error());
    if (partialInPieces != partialWhole || static_cast<bool>(inPieces) != static_cast<bool>(whole)) std::abort();
    if (!whole) {
        if (inPieces.error().message != whole.error().message) std::abort();
    } else if (platform::ToJson(*inPieces.value()) != platform::ToJson(*whole.value())) {
        std::abort();
    }
    return whole;
}

// Both kinds of rebuild are reached: with every product, or (odd lengths) only those with a model.
void Rebuild(std::string_view json, bool assetsOnly) {
    auto catalogue = ReadBothWays(json);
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
