#pragma once

// The catalogue and front-page records as the catalogue back end sends them, and the category-tree
// questions the browse screens, placement, room design and deep links ask of them.
//
// An AllDataBase is built by the JSON reader on the load's worker thread, indexed by AddDict there, and
// then handed to the main thread. After that it is read on the main thread and on the browse screen's
// category worker; the one thing that changes, the sub-category cache, is guarded by its own lock.

#include "catalogue/JsonShared.h"
#include "catalogue/ProductModel.h"
#include "engine/Result.h"
#include "platform/Json.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace zelto {

class Category {
public:
    int CategoryId = 0;
    std::optional<int> ParentCategoryId;  // none for a root category
    std::string CategoryName;
    int CategoryType = 0;
    std::string ThumbnailUrl;
    std::string CatalogueId;
    int ProductCountDirect = 0;
    int ProductCountTotal = 0;
    int ModelCountDirect = 0;
    int ModelCountTotal = 0;
    int tempQtd = 0;  // not mapped: the count the store works out for a series or collection shown as one

    // Models only while shopping is off, else all products.
    int DBQtd() const;

    static constexpr auto fields = std::tuple{platform::Field("CategoryId", &Category::CategoryId),
                                              platform::Field("ParentCategoryId", &Category::ParentCategoryId),
                                              platform::Field("CategoryName", &Category::CategoryName),
                                              platform::Field("CategoryType", &Category::CategoryType),
                                              platform::Field("ThumbnailUrl", &Category::ThumbnailUrl),
                                              platform::Field("CatalogueId", &Category::CatalogueId),
                                              platform::Field("ProductCountDirect", &Category::ProductCountDirect),
                                              platform::Field("ProductCountTotal", &Category::ProductCountTotal),
                                              platform::Field("ModelCountDirect", &Category::ModelCountDirect),
                                              platform::Field("ModelCountTotal", &Category::ModelCountTotal)};
};

class Series {
public:
    int SeriesID = 0;
    std::string SeriesName;
    std::string CatalogueId;
    std::string ImageUrl;
    std::vector<std::string> Products;
    int ProductCount = 0;
    int ModelCount = 0;

    int DBQtd() const;

    static constexpr auto fields = std::tuple{
        platform::Field("SeriesID", &Series::SeriesID),       platform::Field("SeriesName", &Series::SeriesName),
        platform::Field("CatalogueId", &Series::CatalogueId), platform::Field("ImageUrl", &Series::ImageUrl),
        platform::Field("Products", &Series::Products),       platform::Field("ProductCount", &Series::ProductCount),
        platform::Field("ModelCount", &Series::ModelCount)};
};

class CollectionDetail {
public:
    int CollectionId = 0;
    std::string CollectionName;
    std::string CatalogueId;
    std::string ImageUrl;
    std::vector<std::string> ProductIds;
    int ProductCount = 0;
    int ModelCount = 0;

    int DBQtd() const;

    static constexpr auto fields = std::tuple{platform::Field("CollectionId", &CollectionDetail::CollectionId),
                                              platform::Field("CollectionName", &CollectionDetail::CollectionName),
                                              platform::Field("CatalogueId", &CollectionDetail::CatalogueId),
                                              platform::Field("ImageUrl", &CollectionDetail::ImageUrl),
                                              platform::Field("ProductIds", &CollectionDetail::ProductIds),
                                              platform::Field("ProductCount", &CollectionDetail::ProductCount),
                                              platform::Field("ModelCount", &CollectionDetail::ModelCount)};
};

class AssetObjectItem {
public:
    std::string URL;
    int Version = 0;

    static constexpr auto fields = std::tuple{platform::Field("URL", &AssetObjectItem::URL),
                                              platform::Field("Version", &AssetObjectItem::Version)};
};

class AppCatalogueItem {
public:
    int Id = 0;
    std::string Value;
    std::string ImageUrl;
    std::string GlobalProductId;
    std::optional<AssetObjectItem> Assetobject;  // present for a custom 3D entry

    static constexpr auto fields =
        std::tuple{platform::Field("Id", &AppCatalogueItem::Id), platform::Field("Value", &AppCatalogueItem::Value),
                   platform::Field("ImageUrl", &AppCatalogueItem::ImageUrl),
                   platform::Field("GlobalProductId", &AppCatalogueItem::GlobalProductId),
                   platform::Field("Assetobject", &AppCatalogueItem::Assetobject)};
};

class AppCatalogueGroup {
public:
    std::vector<AppCatalogueItem> Items;

    static constexpr auto fields = std::tuple{platform::Field("Items", &AppCatalogueGroup::Items)};
};

class CustomCatalogue {
public:
    int AppCatalogueId = 0;
    int AppCatalogueType = 0;  // 0 highlights, 1 new products, 2 get-started row, 3 named catalogue
    std::string CatalogueName;
    std::string ImageUrl;
    ::zelto::AppCatalogueGroup AppCatalogueGroup;

    static constexpr auto fields =
        std::tuple{platform::Field("AppCatalogueId", &CustomCatalogue::AppCatalogueId),
                   platform::Field("AppCatalogueType", &CustomCatalogue::AppCatalogueType),
                   platform::Field("CatalogueName", &CustomCatalogue::CatalogueName),
                   platform::Field("ImageUrl", &CustomCatalogue::ImageUrl),
                   platform::Field("AppCatalogueGroup", &CustomCatalogue::AppCatalogueGroup)};
};

class ProductGroupModel {
public:
    std::optional<int> ProductGroupId;
    std::string GroupKey;
    std::string GroupName;
    std::string ThumbnailUrl;

    static constexpr auto fields = std::tuple{platform::Field("ProductGroupId", &ProductGroupModel::ProductGroupId),
                                              platform::Field("GroupKey", &ProductGroupModel::GroupKey),
                                              platform::Field("GroupName", &ProductGroupModel::GroupName),
                                              platform::Field("ThumbnailUrl", &ProductGroupModel::ThumbnailUrl)};
};

class ProductGroupingModel {
public:
    ProductGroupModel ProductGroup;
    std::vector<int> ProductIdList;

    static constexpr auto fields = std::tuple{platform::Field("ProductGroup", &ProductGroupingModel::ProductGroup),
                                              platform::Field("ProductIdList", &ProductGroupingModel::ProductIdList)};
};

class ColourModel {
public:
    std::optional<int> ColourId;
    std::string ColourCode;
    std::string ColourName;

    static constexpr auto fields = std::tuple{platform::Field("ColourId", &ColourModel::ColourId),
                                              platform::Field("ColourCode", &ColourModel::ColourCode),
                                              platform::Field("ColourName", &ColourModel::ColourName)};
};

using CategoryPtr = std::shared_ptr<Category>;
using SeriesPtr = std::shared_ptr<Series>;
using CollectionPtr = std::shared_ptr<CollectionDetail>;
using CustomCataloguePtr = std::shared_ptr<CustomCatalogue>;

// Root of the front-page answer.
class FrontPage {
public:
    std::optional<std::vector<CategoryPtr>> RootCategories;  // its presence makes a cached front page usable
    std::vector<ProductPtr> Top5Products;
    std::vector<ProductPtr> StartProducts;
    std::vector<CollectionPtr> Collections;
    std::vector<SeriesPtr> Series;
    std::vector<CustomCataloguePtr> CustomCatalogues;

    // Null list entries are dropped, so that nothing downstream meets one.
    void RemoveNullEntries();

    static constexpr auto fields = std::tuple{platform::Field("RootCategories", &FrontPage::RootCategories),
                                              platform::Field("Top5Products", &FrontPage::Top5Products),
                                              platform::Field("StartProducts", &FrontPage::StartProducts),
                                              platform::Field("Collections", &FrontPage::Collections),
                                              platform::Field("Series", &FrontPage::Series),
                                              platform::Field("CustomCatalogues", &FrontPage::CustomCatalogues)};
};

// A sequence worked out when it is walked, not when it is asked for.
template <class T>
class LazySequence {
public:
    explicit LazySequence(std::function<std::vector<T>()> produce) : produce_(std::move(produce)) {}
    std::vector<T> ToList() const { return produce_ ? produce_() : std::vector<T>{}; }

private:
    std::function<std::vector<T>()> produce_;
};

// Root of the catalogue answer.
class AllDataBase {
public:
    std::string CatalogueType = "NODATA";
    std::vector<CategoryPtr> Categories;
    std::vector<CustomCataloguePtr> CustomCatalogues;
    std::vector<CollectionPtr> Collections;
    std::vector<SeriesPtr> Series;
    std::vector<ProductPtr> Products;
    std::vector<ProductGroupingModel> ProductGroups;
    std::vector<std::string> DeletedProducts;

    // Not mapped.
    std::unordered_map<int, CategoryPtr> idDict;
    // Counted by the store's rebuild, so the figures the load logs need no second walk of the products.
    struct AssetCounts {
        size_t withAsset = 0;        // products with a LatestAsset
        size_t with3D = 0;           // of those, with a bundle address
        size_t mountingTypes = 0;    // a non-empty MOUNTING_TYPE property
        size_t boxes = 0;            // AABB properties that read as a box
        ProductPtr firstWithoutBox;  // the first product with an asset but no AABB property
    } assetCounts;
    std::unordered_map<std::string, CategoryPtr> catalogueDict;
    bool HasCatCount() const { return false; }

    AllDataBase() = default;
    AllDataBase(const AllDataBase&) = delete;
    AllDataBase& operator=(const AllDataBase&) = delete;

    // The first category of a key wins; a category without a catalogue id is indexed by id only.
    void AddDict(const CategoryPtr& c);
    void Add(int id, std::optional<int> parentId, const std::string& catName);
    // A series, collection or named catalogue by catalogue id; else the category of `id`; else a fresh one.
    CategoryPtr GetCategory(int id, const std::string& catalogueId, const std::string& catName) const;
    int GetByCatalogue(const std::string& id) const;
    CategoryPtr GetCategoryByCatalogue(const std::string& id) const;
    std::vector<CategoryPtr> GetCategories(std::optional<int> positionId, bool allLayers, bool ignoreImgCheck) const;
    std::vector<CategoryPtr> GetChapters(std::optional<int> positionId) const;
    bool QtdSubItem(int catId) const;
    // parentId and its whole subtree, depth first; the same list on every later call. Any thread.
    const std::vector<int>& GetSubCategories(int parentId);
    std::vector<CustomCataloguePtr> GetCustomData(int typeCustom) const;
    // Products of the store with a 3D model in that category, read from the store when walked.
    LazySequence<ProductPtr> Get3DProductsFromCategory(int categoryId) const;

    // Null list entries are dropped right after parsing, so that nothing downstream meets one.
    void RemoveNullEntries();

    static constexpr auto fields = std::tuple{platform::Field("CatalogueType", &AllDataBase::CatalogueType),
                                              platform::Field("Categories", &AllDataBase::Categories),
                                              platform::Field("CustomCatalogues", &AllDataBase::CustomCatalogues),
                                              platform::Field("Collections", &AllDataBase::Collections),
                                              platform::Field("Series", &AllDataBase::Series),
                                              platform::Field("Products", &AllDataBase::Products),
                                              platform::Field("ProductGroups", &AllDataBase::ProductGroups),
                                              platform::Field("DeletedProducts", &AllDataBase::DeletedProducts)};

private:
    void CollectChildren(std::optional<int> positionId, bool allLayers, bool ignoreImgCheck,
                         std::vector<CategoryPtr>& out, std::vector<int>& path) const;
    const std::vector<int>& SubCategories(int parentId, std::vector<int>& inProgress);

    std::mutex subCategoryLock_;
    std::unordered_map<int, std::vector<int>> subCategoryCache_;
};

// The engine's JSON helpers for bare arrays: an object whose one member `Items` holds the array.
struct JsonHelper {
    template <class T>
    struct Wrapper {
        std::vector<T> Items;
        static constexpr auto fields = std::tuple{platform::Field("Items", &Wrapper::Items)};
    };

    template <class T>
    static std::string ToJson(const std::vector<T>& array) {
        return platform::ToJson(Wrapper<T>{array});
    }
    template <class T>
    static engine::Result<std::vector<T>> FromJson(std::string_view text) {
        auto read = platform::FromJson<Wrapper<T>>(text);
        if (!read) return read.error();
        return std::move(read.value().Items);
    }
};

}  // namespace zelto

// Compiled once, in AllDataBase.cpp.
PLATFORM_JSON_EXTERN(zelto::AllDataBase);
PLATFORM_JSON_EXTERN(zelto::FrontPage);
