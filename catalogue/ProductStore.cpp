#include "catalogue/ProductStore.h"

#include "catalogue/Util.h"
#include "platform/Json.h"

#include <unordered_set>

namespace zelto {
namespace {

class Suggestions {
public:
    void Add(const std::string& text) {
        if (seen_.insert(text).second) list_.push_back(text);
    }
    std::vector<std::string> Take() { return std::move(list_); }

private:
    std::unordered_set<std::string> seen_;
    std::vector<std::string> list_;
};

// The name of the parent of the first listed category that has a known parent.
std::string ParentCategoryName(const AllDataBase& data, const ProductModel& product) {
    for (int id : product.CategoryIdList) {
        auto c = data.idDict.find(id);
        if (c == data.idDict.end() || !c->second->ParentCategoryId) continue;
        auto parent = data.idDict.find(*c->second->ParentCategoryId);
        if (parent != data.idDict.end()) return parent->second->CategoryName;
    }
    return {};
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
            products.TryAdd(key, std::move(product));
        }
    }
}

}  // namespace

ProductPtr ProductIndex::Find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : values_[it->second];
}

bool ProductIndex::TryAdd(const std::string& key, ProductPtr product) {
    auto [it, added] = index_.try_emplace(key, values_.size());
    if (added) values_.push_back(std::move(product));
    return added;
}

void ProductIndex::Clear() {
    values_.clear();
    index_.clear();
}

engine::Result<std::shared_ptr<AllDataBase>> ParseCatalogue(std::string_view text) {
    auto data = std::make_shared<AllDataBase>();
    if (auto read = platform::FromJsonInto(text, *data); !read) return read.error();
    data->RemoveNullEntries();
    return data;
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

    Suggestions suggestions;
    build.idMappings.reserve(data.Products.size() * 2);
    for (const auto& product : data.Products) {
        std::string parentName = ParentCategoryName(data, *product);
        if (product->Has3DAsset() || !loadProductsWithAssetsOnly) {
            std::string type = Util::ConvertScaped(product->ProductTypeName);
            std::string name = Util::ConvertScaped(product->ProductName);
            suggestions.Add(type);
            suggestions.Add(name);
            product->SearchString = type + " " + name;
            if (!parentName.empty()) {
                suggestions.Add(parentName);
                product->SearchString += " " + UpperCaseText(parentName);
            }
        }
        // The first product of an id wins; its ids alone are mapped.
        if (product->ProductId.empty() || !build.products.TryAdd(product->ProductId, product)) continue;
        if (!product->GlobalProductId.empty()) build.idMappings[product->GlobalProductId] = product->ProductId;
        if (!product->ProductKeyId.empty()) build.idMappings[product->ProductKeyId] = product->ProductId;
    }
    build.suggestions = suggestions.Take();
    AddCustomProducts(data, build.products);
    return build;
}

}  // namespace zelto
