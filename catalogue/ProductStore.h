#pragma once

// The product store's build step: the catalogue text parsed into its records, and the maps the store
// answers from (products by id, global and key ids to product ids, search texts and suggestions), built in
// one pass. Both run on the load's worker thread and touch nothing shared; the main thread then takes the
// result over whole (ApiV2::PublishStore), so it never sees a half-built map. The benchmark calls the same
// two functions.

#include "catalogue/AllDataBase.h"
#include "catalogue/ProductModel.h"
#include "engine/Result.h"
#include "platform/Json.h"
#include "platform/PaddedBuffer.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelto {

// Products by their ProductId, walked in the order they were added. The keys are views of the filed
// products' own ids, which stay as they are once a product is in a store.
class ProductIndex {
public:
    ProductPtr Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return index_.contains(key); }
    // False (and nothing added) when its id is taken.
    bool TryAdd(ProductPtr product);
    const std::vector<ProductPtr>& Values() const { return values_; }
    size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    void Clear();
    void Reserve(size_t count) {
        values_.reserve(count);
        index_.reserve(count);
    }

private:
    std::vector<ProductPtr> values_;
    std::unordered_map<std::string_view, size_t> index_;
};

struct ProductStoreBuild {
    std::shared_ptr<AllDataBase> allData;
    ProductIndex products;
    // GlobalProductId and ProductKeyId to ProductId, for this catalogue.
    std::unordered_map<std::string, std::string> idMappings;
    std::vector<std::string> suggestions;
};

// The catalogue text parsed where it lies into a document of its own; the text may go once this returns.
engine::Result<platform::JsonDocument> ParseCatalogueDocument(const platform::PaddedBuffer& text);
// A catalogue that came only in part names the key "Partial" (any text of that exact value counts, as
// it did when the file's text was searched); such a catalogue is not used.
bool IsPartialCatalogue(const platform::JsonDocument& document);
// The document read into the records, null list entries dropped; the document's memory goes on return.
// The document gives its memory back behind the read as it goes, and the shared records are placed in
// an arena of their own, which they keep alive.
engine::Result<std::shared_ptr<AllDataBase>> ReadCatalogue(platform::JsonDocument document);
// Both steps, for a text at hand.
engine::Result<std::shared_ptr<AllDataBase>> ParseCatalogue(std::string_view text);
engine::Result<std::shared_ptr<FrontPage>> ParseFrontPage(std::string_view text);

// The rebuild: categories indexed, products filed under their id (the first of an id wins), search data
// for the products that count (all of them, or only those with a 3D model while shopping is off), then
// the custom 3D entries. Products without an id, and empty global or key ids, are not filed. The asset
// figures the load logs are counted on the way (AllDataBase::assetCounts).
ProductStoreBuild BuildProductStore(std::shared_ptr<AllDataBase> catalogue, bool loadProductsWithAssetsOnly);

}  // namespace zelto
