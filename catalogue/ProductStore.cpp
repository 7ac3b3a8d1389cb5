#include "catalogue/ProductStore.h"

#include "catalogue/Util.h"
#include "platform/HeapTuning.h"
#include "platform/Json.h"
#include "platform/RecordArena.h"

#include <deque>
#include <string_view>
#include <unordered_set>

namespace zelto {
namespace {

// Distinct texts in first-seen order. The texts it is given live in the catalogue's records (or in the
// builder's own store of converted names) until the list is taken, so it keeps views, not copies.
class Suggestions {
public:
    explicit Suggestions(size_t expected) { seen_.reserve(expected); }
    void Add(std::string_view text) {
        if (seen_.insert(text).second) list_.push_back(text);
    }
    std::vector<std::string> Take() const { return {list_.begin(), list_.end()}; }

private:
    std::unordered_set<std::string_view> seen_;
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
        AABB box;
        if (platform::FromJsonInto(entry.Value, box)) ++counts.boxes;
    }
    if (!hasBox && !counts.firstWithoutBox) counts.firstWithoutBox = product;
}

}  // namespace

ProductPtr ProductIndex::Find(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : values_[it->second];
}

bool ProductIndex::TryAdd(ProductPtr product) {
    auto [it, added] = index_.try_emplace(product->ProductId, values_.size());
    if (added) values_.push_back(std::move(product));
    return added;
}

void ProductIndex::Clear() {
    values_.clear();
    index_.clear();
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

    for (const auto& c : data.Categories) data.AddDict(c);

    // Names that held character references are converted into this store; it outlives the suggestion views.
    std::deque<std::string> converted;
    auto plain = [&](const std::string& text) -> std::string_view {
        if (text.find("&#") == std::string::npos) return text;
        return converted.emplace_back(Util::ConvertScaped(text));
    };
    std::unordered_map<const Category*, std::string> upperNames;
    Suggestions suggestions(data.Products.size() * 2);
    build.idMappings.reserve(data.Products.size() * 2);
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
        if (!product->GlobalProductId.empty()) build.idMappings[product->GlobalProductId] = product->ProductId;
        if (!product->ProductKeyId.empty()) build.idMappings[product->ProductKeyId] = product->ProductId;
    }
    build.suggestions = suggestions.Take();
    AddCustomProducts(data, build.products);
    return build;
}

}  // namespace zelto
