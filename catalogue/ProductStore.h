#pragma once

// The product store's build step: the catalogue text parsed into its records, and the maps the store
// answers from (products by id, global and key ids to product ids, search texts and suggestions). Both run
// on the load's worker thread, with their per-product work in parts on threads of their own (joined before
// they return), and touch nothing shared; the main thread then takes the result over whole
// (ApiV2::PublishStore), so it never sees a half-built map. The benchmark calls the same two functions.

#include "catalogue/AllDataBase.h"
#include "catalogue/ProductModel.h"
#include "engine/Result.h"
#include "platform/Json.h"
#include "platform/PaddedBuffer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto {

namespace detail {

// Entry numbers by key hash, open-addressed: one word per slot (the hash over the entry's number) instead
// of a node per entry, so a catalogue's hundreds of thousands of keys cost no allocation each and few
// cache misses. The keys themselves live with the entries; `match` compares one.
class HashSlots {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);
    static uint32_t HashOf(std::string_view key) {
        size_t h = std::hash<std::string_view>{}(key);
        return static_cast<uint32_t>(h ^ (h >> 32));
    }
    template <class Match>
    size_t Find(uint32_t hash, Match&& match) const {
        if (slots_.empty()) return npos;
        for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
            uint64_t slot = slots_[i];
            if (slot == 0) return npos;
            auto entry = static_cast<size_t>(static_cast<uint32_t>(slot) - 1);
            if (static_cast<uint32_t>(slot >> 32) == hash && match(entry)) return entry;
        }
    }
    // A hint that the slot of `hash` is looked at soon (filing many keys in a row).
    void Prefetch(uint32_t hash) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[hash & mask_]);
    }
    // Files an entry whose key is not filed yet.
    void Insert(uint32_t hash, size_t entry);
    void Reserve(size_t entries);
    void Clear();

private:
    void Place(uint32_t hash, size_t entry);
    void Grow(size_t slots);

    std::vector<uint64_t> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

}  // namespace detail

// Products by their ProductId, walked in the order they were added. The keys are the filed products' own
// ids, which stay as they are once a product is in a store.
class ProductIndex {
public:
    ProductPtr Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Slot(key) != detail::HashSlots::npos; }
    // False (and nothing added) when its id is taken.
    bool TryAdd(ProductPtr product);
    // The same, with the id's hash (detail::HashSlots::HashOf) already at hand.
    bool TryAdd(ProductPtr product, uint32_t hash);
    void Prefetch(uint32_t hash) const { slots_.Prefetch(hash); }
    const std::vector<ProductPtr>& Values() const { return values_; }
    // The entries (in Values() order) whose search text, upper-cased for a-z, holds every one of `words`,
    // which are upper-cased already; entries without a search text never match. The texts are upper-cased
    // once (PrepareSearch, or on the first query for entries added since), not once per query.
    std::vector<size_t> MatchingAllWords(const std::vector<std::string>& words) const;
    void PrepareSearch() const;
    size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    void Clear();
    void Reserve(size_t count) {
        values_.reserve(count);
        slots_.Reserve(count);
    }

private:
    size_t Slot(std::string_view key) const {
        return slots_.Find(detail::HashSlots::HashOf(key),
                           [&](size_t entry) { return values_[entry]->ProductId == key; });
    }

    std::vector<ProductPtr> values_;
    detail::HashSlots slots_;
    // Zero bytes after the search texts, so that a scan may read a block of sixteen past any place.
    static constexpr size_t kSearchPadding = 32;
    // Every entry's upper-cased search text, one after the other with a zero byte after each, then the
    // padding, and where each one starts (one more than there are entries prepared, the last being where
    // the padding starts).
    mutable std::string searchText_;
    mutable std::vector<uint32_t> searchStarts_;
    // Sampled counts of the texts' bytes and of their pairs of neighbouring bytes (first byte high).
    mutable std::array<uint32_t, 256> byteCounts_{};
    mutable std::vector<uint32_t> pairCounts_;
};

// Global and key ids to product ids: texts to texts, in the order first set.
class ProductIdMap {
public:
    using Entry = std::pair<std::string, std::string>;

    const std::string* Find(std::string_view key) const;
    bool contains(std::string_view key) const { return Find(key) != nullptr; }
    // Throws std::out_of_range for a key not in the map.
    const std::string& at(std::string_view key) const;
    // Adds the key, or gives it the new value.
    void Set(std::string_view key, std::string_view value);
    // The same, with the key's hash (detail::HashSlots::HashOf) already at hand.
    void Set(std::string_view key, std::string_view value, uint32_t hash);
    void Prefetch(uint32_t hash) const { slots_.Prefetch(hash); }
    const std::vector<Entry>& Entries() const { return entries_; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void Reserve(size_t count) {
        entries_.reserve(count);
        slots_.Reserve(count);
    }

private:
    std::vector<Entry> entries_;
    detail::HashSlots slots_;
};

struct ProductStoreBuild {
    std::shared_ptr<AllDataBase> allData;
    ProductIndex products;
    // GlobalProductId and ProductKeyId to ProductId, for this catalogue.
    ProductIdMap idMappings;
    std::vector<std::string> suggestions;
};

// The catalogue text parsed where it lies into a document of its own; the text may go once this returns.
engine::Result<platform::JsonDocument> ParseCatalogueDocument(const platform::PaddedBuffer& text);
// A catalogue that came only in part names the key "Partial": its text holds "Partial" between two double
// quotes, after its first character. Such a catalogue is not used.
bool IsPartialCatalogue(std::string_view text);
// The cached catalogue's text parsed where it lies, and meanwhile searched for the key "Partial" on a
// second thread (`partial`); the text may go once this returns.
engine::Result<platform::JsonDocument> ParseCachedCatalogue(const platform::PaddedBuffer& text, bool& partial);
// The document read into the records, null list entries dropped; the document's memory goes on return.
// The document gives its memory back behind the read as it goes, and the shared records are placed in
// an arena of their own, which they keep alive.
engine::Result<std::shared_ptr<AllDataBase>> ReadCatalogue(platform::JsonDocument document);
// A catalogue text of at least three times this size is read in pieces of about this size side by side;
// a smaller one whole.
constexpr size_t kCataloguePieceBytes = size_t{256} << 10;
// The catalogue text read into the records, null list entries dropped, the text kept meanwhile. A large
// text is parsed in pieces on several threads, each piece's document read into its records as soon as it
// is parsed (platform/JsonPieces.h), and read whole where it cannot be cut, with the same result and the
// same errors. With `partial`, the text is also searched for the key "Partial" (IsPartialCatalogue).
engine::Result<std::shared_ptr<AllDataBase>> ReadCatalogueText(const platform::PaddedBuffer& text,
                                                               bool* partial = nullptr,
                                                               size_t pieceBytes = kCataloguePieceBytes);
// The same for a text at hand.
engine::Result<std::shared_ptr<AllDataBase>> ParseCatalogue(std::string_view text);
engine::Result<std::shared_ptr<FrontPage>> ParseFrontPage(std::string_view text);

// The rebuild: categories indexed, products filed under their id (the first of an id wins), search data
// for the products that count (all of them, or only those with a 3D model while shopping is off), then
// the custom 3D entries. Products without an id, and empty global or key ids, are not filed. The asset
// figures the load logs are counted on the way (AllDataBase::assetCounts).
ProductStoreBuild BuildProductStore(std::shared_ptr<AllDataBase> catalogue, bool loadProductsWithAssetsOnly);

}  // namespace zelto
