#include "catalogue/ProductStore.h"

#include "catalogue/Util.h"
#include "platform/HeapTuning.h"
#include "platform/Json.h"
#include "platform/JsonPieces.h"
#include "platform/Parallel.h"
#include "platform/RecordArena.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <deque>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <unordered_map>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zelto {
namespace {

// Distinct texts in first-seen order. The texts it is given live in the catalogue's records (or in the
// builder's own store of converted names) until the list is taken, so it keeps views, not copies.
class Suggestions {
public:
    void Add(std::string_view text) {
        uint32_t hash = detail::HashSlots::HashOf(text);
        if (seen_.Find(hash, [&](size_t entry) { return list_[entry] == text; }) != detail::HashSlots::npos) return;
        seen_.Insert(hash, list_.size());
        list_.push_back(text);
    }
    // Another list's texts after these, in its order.
    void Add(const Suggestions& other) {
        for (std::string_view text : other.list_) Add(text);
    }
    void Reserve(size_t count) {
        seen_.Reserve(count);
        list_.reserve(count);
    }
    size_t size() const { return list_.size(); }
    std::vector<std::string> Take() const { return {list_.begin(), list_.end()}; }

private:
    detail::HashSlots seen_;
    std::vector<std::string_view> list_;
};

// The name of the parent of the first listed category that has a known parent; null when there is none.
const Category* ParentCategory(const AllDataBase& data, const ProductModel& product) {
    for (int id : product.CategoryIdList) {
        auto c = data.idDict.find(id);
        if (c == data.idDict.end() || !c->second->ParentCategoryId) continue;
        auto parent = data.idDict.find(*c->second->ParentCategoryId);
        if (parent != data.idDict.end()) return parent->second.get();
    }
    return nullptr;
}

void AddCustomProducts(const AllDataBase& data, ProductIndex& products) {
    for (const auto& catalogue : data.CustomCatalogues) {
        for (const auto& item : catalogue->AppCatalogueGroup.Items) {
            if (!item.Assetobject) continue;
            std::string id = std::to_string(item.Id);
            std::string key = "CUSTOM_" + item.Value + id;
            if (products.Contains(id) || products.Contains(key)) continue;
            auto product = std::make_shared<ProductModel>();
            product->CreateCustom(id, item.Value, item.ImageUrl, item.Assetobject->URL, item.Assetobject->Version);
            products.TryAdd(std::move(product));  // filed under its id, which is the key
        }
    }
}

// True only for a box text the record reader certainly takes: an object of nothing but the six bounds, each
// a plain decimal (no exponent, short enough to be exact). False means "not sure", never "not a box": the
// back end writes every box this way, and anything else goes to the full reader.
bool PlainBox(std::string_view text) {
    static constexpr std::string_view kBounds[] = {"minX", "maxX", "minY", "maxY", "minZ", "maxZ"};
    size_t i = 0;
    const size_t n = text.size();
    auto at = [&](char c) { return i < n && text[i] == c; };
    auto digit = [&] { return i < n && text[i] >= '0' && text[i] <= '9'; };
    auto space = [&] {
        while (at(' ') || at('\t') || at('\n') || at('\r')) ++i;
    };
    auto number = [&] {
        if (at('-')) ++i;
        size_t start = i;
        if (at('0')) {
            ++i;
        } else {
            while (digit()) ++i;
        }
        if (i == start || i - start > 15) return false;
        if (at('.')) {
            size_t fraction = ++i;
            while (digit()) ++i;
            if (i == fraction || i - fraction > 17) return false;
        }
        return true;
    };
    space();
    if (!at('{')) return false;
    ++i;
    space();
    if (at('}')) {
        ++i;
        space();
        return i == n;
    }
    for (;;) {
        if (n - i < 6 || text[i] != '"' || text[i + 5] != '"') return false;
        if (std::find(std::begin(kBounds), std::end(kBounds), text.substr(i + 1, 4)) == std::end(kBounds)) {
            return false;
        }
        i += 6;
        space();
        if (!at(':')) return false;
        ++i;
        space();
        if (!number()) return false;
        space();
        if (at(',')) {
            ++i;
            space();
            continue;
        }
        if (!at('}')) return false;
        ++i;
        space();
        return i == n;
    }
}

bool ReadsAsBox(const std::string& text) {
    if (PlainBox(text)) return true;
    AABB box;
    return static_cast<bool>(platform::FromJsonInto(text, box));
}

void CountAssets(const ProductPtr& product, AllDataBase::AssetCounts& counts) {
    if (!product->LatestAsset) return;
    const AssetInfo& asset = *product->LatestAsset;
    ++counts.withAsset;
    if (!asset.Url.empty()) ++counts.with3D;
    auto mount = asset.GetProperty<std::string>(AssetInfo::AssetProperty::MOUNTING_TYPE);
    if (mount && !mount->empty()) ++counts.mountingTypes;
    bool hasBox = false;
    for (const auto& entry : asset.AssetProperties) {
        if (entry.Key != "AABB") continue;
        hasBox = true;
        if (ReadsAsBox(entry.Value)) ++counts.boxes;
    }
    if (!hasBox && !counts.firstWithoutBox) counts.firstWithoutBox = product;
}

}  // namespace

void detail::HashSlots::Insert(uint32_t hash, size_t entry) {
    if ((count_ + 1) * 2 > slots_.size()) Grow(std::max<size_t>(16, slots_.size() * 2));
    Place(hash, entry);
    ++count_;
}

void detail::HashSlots::Reserve(size_t entries) {
    size_t want = 16;
    while (want < entries * 2) want *= 2;
    if (want > slots_.size()) Grow(want);
}

void detail::HashSlots::Clear() {
    slots_ = {};
    mask_ = 0;
    count_ = 0;
}

void detail::HashSlots::Place(uint32_t hash, size_t entry) {
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
        if (slots_[i] == 0) {
            slots_[i] = uint64_t{hash} << 32 | static_cast<uint32_t>(entry + 1);
            return;
        }
    }
}

void detail::HashSlots::Grow(size_t slots) {
    std::vector<uint64_t> old(slots, 0);
    old.swap(slots_);
    mask_ = slots - 1;
    for (uint64_t slot : old) {
        if (slot != 0) Place(static_cast<uint32_t>(slot >> 32), static_cast<uint32_t>(slot) - 1);
    }
}

ProductPtr ProductIndex::Find(std::string_view key) const {
    size_t entry = Slot(key);
    return entry == detail::HashSlots::npos ? nullptr : values_[entry];
}

bool ProductIndex::TryAdd(ProductPtr product) {
    uint32_t hash = detail::HashSlots::HashOf(product->ProductId);
    return TryAdd(std::move(product), hash);
}

bool ProductIndex::TryAdd(ProductPtr product, uint32_t hash) {
    const std::string& key = product->ProductId;
    if (slots_.Find(hash, [&](size_t entry) { return values_[entry]->ProductId == key; }) != detail::HashSlots::npos) {
        return false;
    }
    slots_.Insert(hash, values_.size());
    values_.push_back(std::move(product));
    return true;
}

void ProductIndex::Clear() {
    values_ = {};
    slots_.Clear();
    searchText_ = {};
    searchStarts_ = {};
    byteCounts_ = {};
    pairCounts_ = {};
}

void ProductIndex::PrepareSearch() const {
    if (searchStarts_.empty()) searchStarts_.push_back(0);
    size_t prepared = searchStarts_.size() - 1;
    if (prepared == values_.size()) return;
    if (pairCounts_.empty()) pairCounts_.assign(size_t{1} << 16, 0);
    const size_t from = searchStarts_.back();
    size_t bytes = from + kSearchPadding;
    for (size_t i = prepared; i < values_.size(); ++i) bytes += (values_[i] ? values_[i]->SearchString.size() : 0) + 1;
    searchText_.resize(from);  // the padding goes, and comes back after the new texts
    searchText_.reserve(bytes);
    searchStarts_.reserve(values_.size() + 1);
    for (size_t i = prepared; i < values_.size(); ++i) {
        if (values_[i]) {
            for (char c : values_[i]->SearchString) searchText_.push_back(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        searchText_.push_back('\0');
        searchStarts_.push_back(static_cast<uint32_t>(searchText_.size()));
    }
    const size_t size = searchText_.size();
    searchText_.append(kSearchPadding, '\0');
    // How common each byte and each pair of bytes is, from a sample: a query looks for its words by their
    // rarest pair.
    for (size_t i = from; i < size; i += 8) {
        auto a = static_cast<uint8_t>(searchText_[i]), b = static_cast<uint8_t>(searchText_[i + 1]);
        ++byteCounts_[a];
        ++pairCounts_[size_t{a} << 8 | b];
    }
}

namespace {

// A word of a query as the scan looks for it: the two neighbouring bytes at `p1` and `p2` that are rarest
// together are compared first, sixteen places at a time where the processor can, then the whole word.
struct WordPlan {
    std::string_view word;
    size_t p1 = 0, p2 = 0;
    uint32_t estimate = 0;  // how often its rarest pair came up in the sample
#ifdef __SSE2__
    __m128i head{};     // the word's first sixteen bytes
    unsigned need = 0;  // the mask of the bytes of `head` that must match
#endif
};

WordPlan PlanWord(std::string_view word, const std::array<uint32_t, 256>& bytes, const std::vector<uint32_t>& pairs) {
    WordPlan plan;
    plan.word = word;
    if (word.size() == 1) {
        plan.estimate = bytes[static_cast<uint8_t>(word[0])];
    } else {
        plan.estimate = UINT32_MAX;
        for (size_t i = 0; i + 1 < word.size(); ++i) {
            uint32_t count = pairs[size_t{static_cast<uint8_t>(word[i])} << 8 | static_cast<uint8_t>(word[i + 1])];
            if (count < plan.estimate) {
                plan.estimate = count;
                plan.p1 = i;
            }
        }
        plan.p2 = plan.p1 + 1;
    }
#ifdef __SSE2__
    alignas(16) char head[16] = {};
    const size_t n = std::min<size_t>(word.size(), 16);
    std::memcpy(head, word.data(), n);
    plan.head = _mm_load_si128(reinterpret_cast<const __m128i*>(head));
    plan.need = n == 16 ? 0xFFFFu : (1u << n) - 1;
#endif
    return plan;
}

#ifdef __SSE2__
// The places among the sixteen from `at` where the word's two chosen bytes stand.
inline unsigned PairMask(const char* at, const WordPlan& plan, __m128i first, __m128i second) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + plan.p1));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + plan.p2));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
}
#endif

// Where the word next starts in base[from, last], npos if nowhere. The buffer holds at least
// kSearchPadding readable bytes past the last byte the word may cover.
size_t FindWord(const char* base, size_t from, size_t last, const WordPlan& plan) {
    const std::string_view word = plan.word;
    const size_t n = word.size();
    size_t i = from;
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(word[plan.p1]), second = _mm_set1_epi8(word[plan.p2]);
    // The candidates of `mask` (bit k: a start at i + k) checked whole, in order.
    auto check = [&](size_t i, unsigned mask) {
        for (; mask != 0; mask &= mask - 1) {
            size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
            __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at));
            auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, plan.head)));
            if ((same & plan.need) == plan.need &&
                (n <= 16 || std::memcmp(base + at + 16, word.data() + 16, n - 16) == 0))
                return at;
        }
        return std::string_view::npos;
    };
    // Thirty-two places a turn while they all lie before the last, then what is left sixteen at a time.
    for (; i <= last && last - i >= 31; i += 32) {
        unsigned low = PairMask(base + i, plan, first, second), high = PairMask(base + i + 16, plan, first, second);
        if ((low | high) == 0) continue;
        if (size_t at = check(i, low | high << 16); at != std::string_view::npos) return at;
    }
    for (; i <= last; i += 16) {
        unsigned mask = PairMask(base + i, plan, first, second);
        if (last - i < 15) mask &= (2u << (last - i)) - 1;  // no start past the last
        if (size_t at = check(i, mask); at != std::string_view::npos) return at;
    }
#else
    for (; i <= last; ++i) {
        if (base[i + plan.p1] == word[plan.p1] && base[i + plan.p2] == word[plan.p2] &&
            std::memcmp(base + i, word.data(), n) == 0)
            return i;
    }
#endif
    return std::string_view::npos;
}

}  // namespace

std::vector<size_t> ProductIndex::MatchingAllWords(const std::vector<std::string>& words) const {
    PrepareSearch();
    std::vector<WordPlan> plans;
    for (const auto& w : words) {
        if (!w.empty()) plans.push_back(PlanWord(w, byteCounts_, pairCounts_));  // every text holds the empty word
    }
    // The rarest word is looked for through all the texts at once; each text it lands in is then checked
    // for the others, the rarer first.
    std::stable_sort(plans.begin(), plans.end(), [](const auto& a, const auto& b) { return a.estimate < b.estimate; });
    const char* base = searchText_.data();
    auto holdsRest = [&](size_t begin, size_t end) {  // the text base[begin, end)
        for (size_t k = 1; k < plans.size(); ++k) {
            const size_t n = plans[k].word.size();
            if (n > end - begin || FindWord(base, begin, end - n, plans[k]) == std::string_view::npos) return false;
        }
        return true;
    };
    const size_t count = searchStarts_.size() - 1;
    std::vector<size_t> out;
    if (plans.empty()) {
        for (size_t i = 0; i < count; ++i) {
            if (searchStarts_[i + 1] - searchStarts_[i] > 1) out.push_back(i);
        }
        return out;
    }
    const WordPlan& first = plans.front();
    const size_t n = first.word.size();
    const size_t size = searchStarts_.back();
    if (n > size) return out;
    size_t from = 0, entry = 0;
    while (from + n <= size) {
        const size_t at = FindWord(base, from, size - n, first);
        if (at == std::string_view::npos) break;
        while (searchStarts_[entry + 1] <= at) ++entry;
        const size_t end = searchStarts_[entry + 1] - 1;  // its closing zero byte
        if (at + n > end) {
            from = at + 1;  // a hit across the end of a text (a word with a zero byte) is none
            continue;
        }
        if (holdsRest(searchStarts_[entry], end)) out.push_back(entry);
        from = end + 1;
    }
    return out;
}

const std::string* ProductIdMap::Find(std::string_view key) const {
    size_t entry = slots_.Find(detail::HashSlots::HashOf(key), [&](size_t e) { return entries_[e].first == key; });
    return entry == detail::HashSlots::npos ? nullptr : &entries_[entry].second;
}

const std::string& ProductIdMap::at(std::string_view key) const {
    const std::string* value = Find(key);
    if (!value) throw std::out_of_range("no such id: " + std::string(key));
    return *value;
}

void ProductIdMap::Set(std::string_view key, std::string_view value) {
    Set(key, value, detail::HashSlots::HashOf(key));
}

void ProductIdMap::Set(std::string_view key, std::string_view value, uint32_t hash) {
    size_t entry = slots_.Find(hash, [&](size_t e) { return entries_[e].first == key; });
    if (entry != detail::HashSlots::npos) {
        entries_[entry].second.assign(value);
        return;
    }
    slots_.Insert(hash, entries_.size());
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple(value));
}

engine::Result<platform::JsonDocument> ParseCatalogueDocument(const platform::PaddedBuffer& text) {
    return platform::JsonDocument::Parse(text);
}

namespace {
constexpr std::string_view kPartialKey = "\"Partial\"";
}  // namespace

bool IsPartialCatalogue(std::string_view text) {
    if (text.size() < 1 + kPartialKey.size()) return false;
    return ::memmem(text.data() + 1, text.size() - 1, kPartialKey.data(), kPartialKey.size()) != nullptr;
}

engine::Result<platform::JsonDocument> ParseCachedCatalogue(const platform::PaddedBuffer& text, bool& partial) {
    // The search reads the text while the parse reads it too; neither writes it.
    std::optional<engine::Result<platform::JsonDocument>> document;
    partial = false;
    platform::RunParts(2, [&](size_t part) {
        if (part == 0) {
            document.emplace(ParseCatalogueDocument(text));
        } else {
            partial = IsPartialCatalogue(text.view());
        }
    });
    return std::move(*document);
}

engine::Result<std::shared_ptr<AllDataBase>> ReadCatalogue(platform::JsonDocument document) {
    auto data = std::make_shared<AllDataBase>();
    {
        // The records' strings and lists take about as much heap as the text had bytes.
        platform::HeapReservation heap(document.TextSize());
        auto arena = std::make_shared<platform::RecordArena>();
        platform::RecordArena::Scope scope(arena);
        platform::ParallelReadScope parts;
        if (auto read = document.ConsumeInto(*data); !read) return read.error();
        arena->Trim();
    }
    data->RemoveNullEntries();
    return data;
}

engine::Result<std::shared_ptr<AllDataBase>> ReadCatalogueText(const platform::PaddedBuffer& text, bool* partial,
                                                               size_t pieceBytes) {
    if (partial) *partial = false;
    if (text.size() >= 3 * pieceBytes) {
        auto data = std::make_shared<AllDataBase>();
        platform::JsonPieceSearch search{kPartialKey, 1};
        if (platform::ReadInPieces(text.view(), pieceBytes, *data, &AllDataBase::Products, "Products",
                                   partial ? &search : nullptr)) {
            if (partial) *partial = search.found;
            data->RemoveNullEntries();
            return data;
        }
    }
    bool found = false;
    auto document = partial ? ParseCachedCatalogue(text, found) : ParseCatalogueDocument(text);
    if (partial) *partial = found;
    if (!document) return document.error();
    return ReadCatalogue(std::move(document.value()));
}

engine::Result<std::shared_ptr<AllDataBase>> ParseCatalogue(std::string_view text) {
    platform::PaddedBuffer padded(text.size());
    if (!text.empty()) std::memcpy(padded.data(), text.data(), text.size());
    return ReadCatalogueText(padded);
}

engine::Result<std::shared_ptr<FrontPage>> ParseFrontPage(std::string_view text) {
    auto page = std::make_shared<FrontPage>();
    if (auto read = platform::FromJsonInto(text, *page); !read) return read.error();
    page->RemoveNullEntries();
    return page;
}

namespace {

// The ids' hashes of one product, worked out in the parallel pass, so that the pass in order only files.
struct Filing {
    uint32_t idHash = 0, globalHash = 0, keyHash = 0;
};

// One part's products: the asset figures, the texts it converted and its own suggestions. Distinct texts
// in first-seen order within each part, taken part after part, are the catalogue's in first-seen order.
struct FilingPart {
    AllDataBase::AssetCounts counts;
    // Names that held character references are converted into this store; it outlives the suggestion views.
    std::deque<std::string> converted;
    Suggestions suggestions;
};

void Prepare(const AllDataBase& data, const ProductPtr& product, bool assetsOnly, Filing& filing, FilingPart& part,
             std::unordered_map<const Category*, std::string>& upperNames) {
    CountAssets(product, part.counts);
    filing.idHash = detail::HashSlots::HashOf(product->ProductId);
    if (!product->GlobalProductId.empty()) filing.globalHash = detail::HashSlots::HashOf(product->GlobalProductId);
    if (!product->ProductKeyId.empty()) filing.keyHash = detail::HashSlots::HashOf(product->ProductKeyId);
    if (!product->Has3DAsset() && assetsOnly) return;
    auto plain = [&](const std::string& text) -> std::string_view {
        if (text.find("&#") == std::string::npos) return text;
        return part.converted.emplace_back(Util::ConvertScaped(text));
    };
    std::string_view type = plain(product->ProductTypeName);
    std::string_view name = plain(product->ProductName);
    part.suggestions.Add(type);
    part.suggestions.Add(name);
    const Category* parent = ParentCategory(data, *product);
    const std::string* upper = nullptr;
    if (parent && !parent->CategoryName.empty()) {
        part.suggestions.Add(parent->CategoryName);
        auto [it, added] = upperNames.try_emplace(parent);
        if (added) it->second = UpperCaseText(parent->CategoryName);
        upper = &it->second;
    }
    std::string search;
    search.reserve(type.size() + name.size() + 2 + (upper ? upper->size() : 0));
    search.append(type).append(" ").append(name);
    if (upper) search.append(" ").append(*upper);
    product->SearchString = std::move(search);
}

}  // namespace

namespace {

// The products filed under their ids, in order, with the hashes worked out beforehand.
void File(const std::vector<ProductPtr>& products, const std::vector<Filing>& filings, ProductStoreBuild& build) {
    build.idMappings.Reserve(products.size() * 2);
    build.products.Reserve(products.size());
    // The tables are sized beforehand and looked up at random: the slots a few products ahead are asked
    // for early, so that their misses overlap.
    constexpr size_t kAhead = 8;
    auto prefetch = [&](size_t i) {
        const Filing& ahead = filings[i];
        __builtin_prefetch(products[i].get());
        build.products.Prefetch(ahead.idHash);
        build.idMappings.Prefetch(ahead.globalHash);
        build.idMappings.Prefetch(ahead.keyHash);
    };
    for (size_t i = 0; i < std::min(kAhead, products.size()); ++i) prefetch(i);
    for (size_t i = 0; i < products.size(); ++i) {
        if (i + kAhead < products.size()) prefetch(i + kAhead);
        const ProductPtr& product = products[i];
        const Filing& filing = filings[i];
        if (product->ProductId.empty() || !build.products.TryAdd(product, filing.idHash)) continue;
        if (!product->GlobalProductId.empty()) {
            build.idMappings.Set(product->GlobalProductId, product->ProductId, filing.globalHash);
        }
        if (!product->ProductKeyId.empty()) {
            build.idMappings.Set(product->ProductKeyId, product->ProductId, filing.keyHash);
        }
    }
}

}  // namespace

ProductStoreBuild BuildProductStore(std::shared_ptr<AllDataBase> catalogue, bool loadProductsWithAssetsOnly) {
    ProductStoreBuild build;
    build.allData = std::move(catalogue);
    if (!build.allData) return build;
    AllDataBase& data = *build.allData;
    const auto& products = data.Products;
    // The maps, search texts and suggestions take a few hundred bytes a product.
    platform::HeapReservation heap(products.size() * 320);

    for (const auto& c : data.Categories) data.AddDict(c);

    // Each product's own work (asset figures, search text, hashes) in parts side by side; the categories
    // are only read meanwhile.
    std::vector<Filing> filings(products.size());
    const size_t partCount = platform::PartsFor(products.size(), 4096);
    std::vector<FilingPart> parts(partCount);
    platform::RunParts(partCount, [&](size_t part) {
        auto [begin, end] = platform::PartRange(products.size(), partCount, part);
        std::unordered_map<const Category*, std::string> upperNames;
        for (size_t i = begin; i < end; ++i) {
            Prepare(data, products[i], loadProductsWithAssetsOnly, filings[i], parts[part], upperNames);
        }
    });
    for (auto& part : parts) {
        auto& counts = data.assetCounts;
        counts.withAsset += part.counts.withAsset;
        counts.with3D += part.counts.with3D;
        counts.mountingTypes += part.counts.mountingTypes;
        counts.boxes += part.counts.boxes;
        if (!counts.firstWithoutBox) counts.firstWithoutBox = part.counts.firstWithoutBox;
    }

    // Then the suggestions merged and, beside them, the filing in order: the first product of an id wins,
    // and its ids alone are mapped. Both only read the products and the parts.
    Suggestions suggestions;
    auto merge = [&] {
        size_t count = 0;
        for (const auto& part : parts) count += part.suggestions.size();
        suggestions.Reserve(count);
        for (const auto& part : parts) suggestions.Add(part.suggestions);
    };
    if (partCount > 1) {
        platform::RunParts(2, [&](size_t task) { task == 0 ? File(products, filings, build) : merge(); });
    } else {
        File(products, filings, build);
        merge();
    }
    build.suggestions = suggestions.Take();
    AddCustomProducts(data, build.products);
    build.products.PrepareSearch();
    return build;
}

}  // namespace zelto
