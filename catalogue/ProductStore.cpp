#include "catalogue/ProductStore.h"

#include "catalogue/Util.h"
#include "platform/HeapTuning.h"
#include "platform/Json.h"
#include "platform/RecordArena.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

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
    uint32_t hash = detail::HashSlots::HashOf(key);
    size_t entry = slots_.Find(hash, [&](size_t e) { return entries_[e].first == key; });
    if (entry != detail::HashSlots::npos) {
        entries_[entry].second.assign(value);
        return;
    }
    slots_.Insert(hash, entries_.size());
    entries_.emplace_back(std::string(key), std::string(value));
}

engine::Result<platform::JsonDocument> ParseCatalogueDocument(const platform::PaddedBuffer& text) {
    return platform::JsonDocument::Parse(text);
}

bool IsPartialCatalogue(const platform::JsonDocument& document) {
    // A text that is itself the bare string stands at the file's first character, which the key cannot.
    std::string_view root;
    if (document.Root().GetString(root)) return false;
    return document.ContainsString("Partial");
}

engine::Result<std::shared_ptr<AllDataBase>> ReadCatalogue(platform::JsonDocument document) {
    auto data = std::make_shared<AllDataBase>();
    {
        // The records' strings and lists take about as much heap as the text had bytes.
        platform::HeapReservation heap(document.TextSize());
        auto arena = std::make_shared<platform::RecordArena>();
        platform::RecordArena::Scope scope(arena);
        if (auto read = document.ConsumeInto(*data); !read) return read.error();
        arena->Trim();
    }
    data->RemoveNullEntries();
    return data;
}

engine::Result<std::shared_ptr<AllDataBase>> ParseCatalogue(std::string_view text) {
    auto document = platform::JsonDocument::Parse(text);
    if (!document) return document.error();
    return ReadCatalogue(std::move(document.value()));
}

engine::Result<std::shared_ptr<FrontPage>> ParseFrontPage(std::string_view text) {
    auto page = std::make_shared<FrontPage>();
    if (auto read = platform::FromJsonInto(text, *page); !read) return read.error();
    page->RemoveNullEntries();
    return page;
}

ProductStoreBuild BuildProductStore(std::shared_ptr<AllDataBase> catalogue, bool loadProductsWithAssetsOnly) {
    ProductStoreBuild build;
    build.allData = std::move(catalogue);
    if (!build.allData) return build;
    AllDataBase& data = *build.allData;
    // The maps, search texts and suggestions take a few hundred bytes a product.
    platform::HeapReservation heap(data.Products.size() * 320);

    for (const auto& c : data.Categories) data.AddDict(c);

    // Names that held character references are converted into this store; it outlives the suggestion views.
    std::deque<std::string> converted;
    auto plain = [&](const std::string& text) -> std::string_view {
        if (text.find("&#") == std::string::npos) return text;
        return converted.emplace_back(Util::ConvertScaped(text));
    };
    std::unordered_map<const Category*, std::string> upperNames;
    Suggestions suggestions;
    build.idMappings.Reserve(data.Products.size() * 2);
    build.products.Reserve(data.Products.size());
    for (const auto& product : data.Products) {
        CountAssets(product, data.assetCounts);
        const Category* parent = ParentCategory(data, *product);
        if (product->Has3DAsset() || !loadProductsWithAssetsOnly) {
            std::string_view type = plain(product->ProductTypeName);
            std::string_view name = plain(product->ProductName);
            suggestions.Add(type);
            suggestions.Add(name);
            std::string search;
            const std::string* upper = nullptr;
            if (parent && !parent->CategoryName.empty()) {
                suggestions.Add(parent->CategoryName);
                auto [it, added] = upperNames.try_emplace(parent);
                if (added) it->second = UpperCaseText(parent->CategoryName);
                upper = &it->second;
            }
            search.reserve(type.size() + name.size() + 2 + (upper ? upper->size() : 0));
            search.append(type).append(" ").append(name);
            if (upper) search.append(" ").append(*upper);
            product->SearchString = std::move(search);
        }
        // The first product of an id wins; its ids alone are mapped.
        if (product->ProductId.empty() || !build.products.TryAdd(product)) continue;
        if (!product->GlobalProductId.empty()) build.idMappings.Set(product->GlobalProductId, product->ProductId);
        if (!product->ProductKeyId.empty()) build.idMappings.Set(product->ProductKeyId, product->ProductId);
    }
    build.suggestions = suggestions.Take();
    AddCustomProducts(data, build.products);
    return build;
}

}  // namespace zelto
