/*
 * Describes each JSON object as a plain struct with a static tuple that pairs a key with a member
 * pointer, which is what platform::ToJson is given to work from. Records nest by value, in vectors
 * or in optionals, while products, categories and groups refer to each other by id. The catalogue
 * document is the exception: its head has no tuple, and AllDataWriter joins it by hand with
 * products already turned into text. EncodeCatalogueAnswer then packs the finished JSON.
 */
#pragma once

// The local back end's side of the wire: the records it sends, member for member in the order the app's
// readers expect, and the writer of the catalogue document. These are the back end's own records, not
// the app's: the app reads the same JSON into its catalogue and settings classes. The catalogue writer
// is also the benchmarks' generator output, so synthetic catalogues have exactly the demo's schema.

#include "platform/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace sim::wire {

using platform::Field;

// ---- market settings ----

struct FlagObject {
    std::string Url;
    int Version = 0;
    // The tuple has to stand below the members it names, since the initialiser of a static member
    // sees only what the class has declared so far. That holds for each record here.
    static constexpr auto fields = std::tuple{Field("Url", &FlagObject::Url), Field("Version", &FlagObject::Version)};
};

// The settings of one market, sent inside RuvoSettings::Locales. A new member needs a declaration
// and a line in the tuple; with the declaration alone it compiles but is never sent.
struct Locale {
    std::string LocaleName;
    std::string RegionLocale;
    bool SyncEnabled = false;
    bool Shown = false;
    int DataVersion = 0;
    std::string LanguageUrl;
    // The spelling is part of the wire format: the same text is the JSON key in the tuple, and a
    // reader looking for this key would miss any other.
    std::string CharectorSetUrl;
    // Optional, so that having no version can be told from version 0.
    std::optional<int> CharectorSetVersion;
    std::string CurrencySymbol;
    bool VisualSearch = false;
    std::string BaseUrl;
    std::string SalesOrderBaseUrl;
    bool Ecommerce = false;
    // A market that sets nothing counts as type 1. It is a plain int, so the record itself does
    // not hold it to the three values.
    int ServiceType = 1;  // KYV 1, VUZ 2, TURKEY 3
    std::string PrivacyStatementUrl;
    bool ColorAndTypesPickerEnabled = false;
    bool RuderovEREnabled = false;
    bool MultizeltoEnabled = false;
    bool SocialShareEnabled = false;
    std::string NyrisAPIKey;

    static constexpr auto fields = std::tuple{
        Field("LocaleName", &Locale::LocaleName),
        Field("RegionLocale", &Locale::RegionLocale),
        Field("SyncEnabled", &Locale::SyncEnabled),
        Field("Shown", &Locale::Shown),
        Field("DataVersion", &Locale::DataVersion),
        Field("LanguageUrl", &Locale::LanguageUrl),
        Field("CharectorSetUrl", &Locale::CharectorSetUrl),
        Field("CharectorSetVersion", &Locale::CharectorSetVersion),
        Field("CurrencySymbol", &Locale::CurrencySymbol),
        Field("VisualSearch", &Locale::VisualSearch),
        Field("BaseUrl", &Locale::BaseUrl),
        Field("SalesOrderBaseUrl", &Locale::SalesOrderBaseUrl),
        Field("Ecommerce", &Locale::Ecommerce),
        Field("ServiceType", &Locale::ServiceType),
        Field("PrivacyStatementUrl", &Locale::PrivacyStatementUrl),
        Field("ColorAndTypesPickerEnabled", &Locale::ColorAndTypesPickerEnabled),
        Field("RuderovEREnabled", &Locale::RuderovEREnabled),
        Field("MultizeltoEnabled", &Locale::MultizeltoEnabled),
        Field("SocialShareEnabled", &Locale::SocialShareEnabled),
        Field("NyrisAPIKey", &Locale::NyrisAPIKey),
    };
};

// The settings document, with general values at the top and a record for each market in Locales.
// DataVersion, LanguageUrl and PrivacyStatementUrl exist on both levels; nothing here copies one
// to the other, so each has to be filled in its own place.
struct RuvoSettings {
    std::string Host;
    std::string AuthenticateUrl;
    std::string GetCatalogueDataUrl;
    std::string FrontPageURL;
    int AppVersion = 0;
    int AppId = 0;
    bool OverrideLocale = false;
    std::string DefaultLocale;
    std::vector<Locale> Locales;
    // The three maintenance members are separate optionals, so a date can be set without times.
    // Whoever fills them has to keep them consistent; the record checks neither their form nor
    // that the end follows the start.
    std::optional<std::string> MaintenanceDate;       // "2024-05-07T00:00:00"
    std::optional<std::string> MaintenanceStartTime;  // "02:00:00", UTC
    std::optional<std::string> MaintenanceEndTime;
    int DataVersion = 0;
    // Held by value, not as an optional, so an unset asset is still an object, with an empty Url
    // and version 0.
    FlagObject FlagsAsset;
    std::string PrivacyPolicyUrl;
    int PrivacyPolicyVersion = 0;
    std::string PrivacyStatementUrl;
    std::string GetProductsUrl;
    std::string GetHighlightsUrl;
    std::string GetNewProductsUrl;
    std::string GetStartProductsUrl;
    std::string GetCategoriesUrl;
    std::string LanguageUrl;
    std::string VisualSearchURL;
    std::string VisualSearchClientId;
    std::string VisualSearchClientSecret;
    std::string APIKey;
    std::string TurkeyAPIToken;
    std::string ArchilogicAPIURL;
    std::string ArchilogicAPIKey;
    std::string ArchilogicAPISecret;
    std::string RuvoAPIConsumerId;
    std::string RuvoAPIContractId;
    std::string MultizeltoSignalingServer;
    std::string NearbyId;

    // The text in each pair is the key the app reads, and the order of the pairs is the order on
    // the wire. Renaming a member in C++ leaves the JSON alone as long as the text stays.
    static constexpr auto fields = std::tuple{
        Field("Host", &RuvoSettings::Host),
        Field("AuthenticateUrl", &RuvoSettings::AuthenticateUrl),
        Field("GetCatalogueDataUrl", &RuvoSettings::GetCatalogueDataUrl),
        Field("FrontPageURL", &RuvoSettings::FrontPageURL),
        Field("AppVersion", &RuvoSettings::AppVersion),
        Field("AppId", &RuvoSettings::AppId),
        Field("OverrideLocale", &RuvoSettings::OverrideLocale),
        Field("DefaultLocale", &RuvoSettings::DefaultLocale),
        Field("Locales", &RuvoSettings::Locales),
        Field("MaintenanceDate", &RuvoSettings::MaintenanceDate),
        Field("MaintenanceStartTime", &RuvoSettings::MaintenanceStartTime),
        Field("MaintenanceEndTime", &RuvoSettings::MaintenanceEndTime),
        Field("DataVersion", &RuvoSettings::DataVersion),
        Field("FlagsAsset", &RuvoSettings::FlagsAsset),
        Field("PrivacyPolicyUrl", &RuvoSettings::PrivacyPolicyUrl),
        Field("PrivacyPolicyVersion", &RuvoSettings::PrivacyPolicyVersion),
        Field("PrivacyStatementUrl", &RuvoSettings::PrivacyStatementUrl),
        Field("GetProductsUrl", &RuvoSettings::GetProductsUrl),
        Field("GetHighlightsUrl", &RuvoSettings::GetHighlightsUrl),
        Field("GetNewProductsUrl", &RuvoSettings::GetNewProductsUrl),
        Field("GetStartProductsUrl", &RuvoSettings::GetStartProductsUrl),
        Field("GetCategoriesUrl", &RuvoSettings::GetCategoriesUrl),
        Field("LanguageUrl", &RuvoSettings::LanguageUrl),
        Field("VisualSearchURL", &RuvoSettings::VisualSearchURL),
        Field("VisualSearchClientId", &RuvoSettings::VisualSearchClientId),
        Field("VisualSearchClientSecret", &RuvoSettings::VisualSearchClientSecret),
        Field("APIKey", &RuvoSettings::APIKey),
        Field("TurkeyAPIToken", &RuvoSettings::TurkeyAPIToken),
        Field("ArchilogicAPIURL", &RuvoSettings::ArchilogicAPIURL),
        Field("ArchilogicAPIKey", &RuvoSettings::ArchilogicAPIKey),
        Field("ArchilogicAPISecret", &RuvoSettings::ArchilogicAPISecret),
        Field("RuvoAPIConsumerId", &RuvoSettings::RuvoAPIConsumerId),
        Field("RuvoAPIContractId", &RuvoSettings::RuvoAPIContractId),
        Field("MultizeltoSignalingServer", &RuvoSettings::MultizeltoSignalingServer),
        Field("NearbyId", &RuvoSettings::NearbyId),
    };
};

// Wraps the token in an object, as in {"Token":"abc"}, rather than sending a bare string.
struct TokenObj {
    std::string Token;
    static constexpr auto fields = std::tuple{Field("Token", &TokenObj::Token)};
};

// ---- catalogue ----

struct ImageUrl {
    // The position is sent as a number of its own; nothing here sorts a product's images by it or
    // keeps two from sharing one.
    int SortNr = 0;
    std::string Url;
    static constexpr auto fields = std::tuple{Field("SortNr", &ImageUrl::SortNr), Field("Url", &ImageUrl::Url)};
};

// The value is text whatever it stands for, so a structured value has to be turned into JSON text
// first, as the AABB record is.
struct KeyValue {
    std::string Key;
    std::string Value;
    static constexpr auto fields = std::tuple{Field("Key", &KeyValue::Key), Field("Value", &KeyValue::Value)};
};

// Millimetres; sent as the JSON text of the "AABB" asset property.
struct AABB {
    // Smallest and largest value for each axis: minX -400 with maxX 400 is a box 800 mm wide. As
    // the record travels as text inside a KeyValue, its quotes are escaped in the outer document
    // and a reader has to parse it a second time.
    float minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
    static constexpr auto fields =
        std::tuple{Field("minX", &AABB::minX), Field("maxX", &AABB::maxX), Field("minY", &AABB::minY),
                   Field("maxY", &AABB::maxY), Field("minZ", &AABB::minZ), Field("maxZ", &AABB::maxZ)};
};

struct AssetInfo {
    int Version = 0;
    // Uses all 32 bits, so values above 2147483647 occur and do not fit a signed int on the
    // reading side.
    uint32_t Checksum = 0;
    std::string Url;
    std::vector<KeyValue> AssetProperties;  // key "AssetInfo" on the wire
    // The last pair is the one place in these records where key and member name differ; a search
    // for the key leads here and not to the member.
    static constexpr auto fields =
        std::tuple{Field("Version", &AssetInfo::Version), Field("Checksum", &AssetInfo::Checksum),
                   Field("Url", &AssetInfo::Url), Field("AssetInfo", &AssetInfo::AssetProperties)};
};

// One product as it appears in the catalogue, on the front page and, with an id added, in visual
// search answers. A change to its members or their order therefore reaches all three.
struct Product {
    std::string ProductId;
    std::string ProductKeyId;
    std::string GlobalProductId;
    std::string ProductType;
    std::string ProductName;
    std::string ProductTypeName;
    std::string ValidDesignText;
    std::string ItemUnitCode;
    // The number and the text in DisplayPrice are separate members, and neither is worked out from
    // the other here. Code that changes the price has to set both.
    double Price = 0;
    std::string PriceCurrencyCode;
    std::string ShopUrl;
    bool Active = true;
    std::string DisplayPrice;
    // Left unset for a product without an asset, which keeps that apart from an asset whose
    // version is 0.
    std::optional<AssetInfo> LatestAsset;
    // Refers to categories by number, the type of Category::CategoryId; the list below does the
    // same for product groups. The records themselves are sent once, beside the products.
    std::vector<int> CategoryIdList;
    std::vector<int> ProductGroupIdList;
    std::vector<ImageUrl> ImageUrls;

    static constexpr auto fields = std::tuple{
        Field("ProductId", &Product::ProductId),
        Field("ProductKeyId", &Product::ProductKeyId),
        Field("GlobalProductId", &Product::GlobalProductId),
        Field("ProductType", &Product::ProductType),
        Field("ProductName", &Product::ProductName),
        Field("ProductTypeName", &Product::ProductTypeName),
        Field("ValidDesignText", &Product::ValidDesignText),
        Field("ItemUnitCode", &Product::ItemUnitCode),
        Field("Price", &Product::Price),
        Field("PriceCurrencyCode", &Product::PriceCurrencyCode),
        Field("ShopUrl", &Product::ShopUrl),
        Field("Active", &Product::Active),
        Field("DisplayPrice", &Product::DisplayPrice),
        Field("LatestAsset", &Product::LatestAsset),
        Field("CategoryIdList", &Product::CategoryIdList),
        Field("ProductGroupIdList", &Product::ProductGroupIdList),
        Field("ImageUrls", &Product::ImageUrls),
    };
};

// Categories are sent as a flat list, and the tree is rebuilt from the parent ids: id 12 with
// parent 3 belongs under the record whose CategoryId is 3.
struct Category {
    int CategoryId = 0;
    // Unset for a category without a parent, so no number has to be set aside to mean "none".
    std::optional<int> ParentCategoryId;
    std::string CategoryName;
    int CategoryType = 0;
    std::string ThumbnailUrl;
    std::string CatalogueId;
    // The four counts are sent as they were filled in; nothing here derives a total from the
    // direct counts or from the products.
    int ProductCountDirect = 0;
    int ProductCountTotal = 0;
    int ModelCountDirect = 0;
    int ModelCountTotal = 0;

    static constexpr auto fields = std::tuple{
        Field("CategoryId", &Category::CategoryId),
        Field("ParentCategoryId", &Category::ParentCategoryId),
        Field("CategoryName", &Category::CategoryName),
        Field("CategoryType", &Category::CategoryType),
        Field("ThumbnailUrl", &Category::ThumbnailUrl),
        Field("CatalogueId", &Category::CatalogueId),
        Field("ProductCountDirect", &Category::ProductCountDirect),
        Field("ProductCountTotal", &Category::ProductCountTotal),
        Field("ModelCountDirect", &Category::ModelCountDirect),
        Field("ModelCountTotal", &Category::ModelCountTotal),
    };
};

struct Series {
    int SeriesID = 0;
    std::string SeriesName;
    std::string CatalogueId;
    std::string ImageUrl;
    // Holds text for each product, not nested product records, which keeps a series small however
    // many products it has.
    std::vector<std::string> Products;
    // Independent of the list above: adding an entry to Products does not raise the count.
    int ProductCount = 0;
    int ModelCount = 0;

    static constexpr auto fields = std::tuple{
        Field("SeriesID", &Series::SeriesID),       Field("SeriesName", &Series::SeriesName),
        Field("CatalogueId", &Series::CatalogueId), Field("ImageUrl", &Series::ImageUrl),
        Field("Products", &Series::Products),       Field("ProductCount", &Series::ProductCount),
        Field("ModelCount", &Series::ModelCount),
    };
};

// Nearly the same shape as Series, but the list's key is "ProductIds" here and "Products" there,
// so a reader of one does not fit the other.
struct CollectionDetail {
    int CollectionId = 0;
    std::string CollectionName;
    std::string CatalogueId;
    std::string ImageUrl;
    std::vector<std::string> ProductIds;
    int ProductCount = 0;
    int ModelCount = 0;

    static constexpr auto fields = std::tuple{
        Field("CollectionId", &CollectionDetail::CollectionId),
        Field("CollectionName", &CollectionDetail::CollectionName),
        Field("CatalogueId", &CollectionDetail::CatalogueId),
        Field("ImageUrl", &CollectionDetail::ImageUrl),
        Field("ProductIds", &CollectionDetail::ProductIds),
        Field("ProductCount", &CollectionDetail::ProductCount),
        Field("ModelCount", &CollectionDetail::ModelCount),
    };
};

// The key is "URL" in capitals, where FlagObject and AssetInfo have "Url". JSON keys are
// case-sensitive, so the two forms are not interchangeable.
struct AssetObjectItem {
    std::string URL;
    int Version = 0;
    static constexpr auto fields =
        std::tuple{Field("URL", &AssetObjectItem::URL), Field("Version", &AssetObjectItem::Version)};
};

struct AppCatalogueItem {
    int Id = 0;
    std::string Value;
    std::string ImageUrl;
    std::string GlobalProductId;
    // Without an asset the optional stays unset. The key is spelled with a small "o" in "object",
    // unlike the type's name.
    std::optional<AssetObjectItem> Assetobject;

    static constexpr auto fields = std::tuple{
        Field("Id", &AppCatalogueItem::Id),
        Field("Value", &AppCatalogueItem::Value),
        Field("ImageUrl", &AppCatalogueItem::ImageUrl),
        Field("GlobalProductId", &AppCatalogueItem::GlobalProductId),
        Field("Assetobject", &AppCatalogueItem::Assetobject),
    };
};

// Adds a level around the list, so the items of a custom catalogue are found under
// "AppCatalogueGroup" and then "Items".
struct AppCatalogueGroup {
    std::vector<AppCatalogueItem> Items;
    static constexpr auto fields = std::tuple{Field("Items", &AppCatalogueGroup::Items)};
};

struct CustomCatalogue {
    int AppCatalogueId = 0;
    int AppCatalogueType = 0;  // 0 highlights, 1 new products, 2 get started, 3 named
    std::string CatalogueName;
    std::string ImageUrl;
    wire::AppCatalogueGroup AppCatalogueGroup;  // qualified: the member takes the type's name

    static constexpr auto fields = std::tuple{
        Field("AppCatalogueId", &CustomCatalogue::AppCatalogueId),
        Field("AppCatalogueType", &CustomCatalogue::AppCatalogueType),
        Field("CatalogueName", &CustomCatalogue::CatalogueName),
        Field("ImageUrl", &CustomCatalogue::ImageUrl),
        Field("AppCatalogueGroup", &CustomCatalogue::AppCatalogueGroup),
    };
};

struct ProductGroupModel {
    // Optional, so a group can be sent without a number and still have its key and name.
    std::optional<int> ProductGroupId;
    std::string GroupKey;
    std::string GroupName;
    std::string ThumbnailUrl;
    static constexpr auto fields = std::tuple{
        Field("ProductGroupId", &ProductGroupModel::ProductGroupId),
        Field("GroupKey", &ProductGroupModel::GroupKey),
        Field("GroupName", &ProductGroupModel::GroupName),
        Field("ThumbnailUrl", &ProductGroupModel::ThumbnailUrl),
    };
};

struct ProductGroupingModel {
    ProductGroupModel ProductGroup;
    // Numbers, where Series::Products holds text. The link also exists the other way round, in
    // Product::ProductGroupIdList, and nothing here keeps the two in step.
    std::vector<int> ProductIdList;
    static constexpr auto fields = std::tuple{Field("ProductGroup", &ProductGroupingModel::ProductGroup),
                                              Field("ProductIdList", &ProductGroupingModel::ProductIdList)};
};

// Everything of the catalogue document but its products, which are written one at a time.
struct AllDataHead {
    std::string CatalogueType = "FULL";
    std::vector<Category> Categories;
    std::vector<CustomCatalogue> CustomCatalogues;
    std::vector<CollectionDetail> Collections;
    // Qualified for the same reason as in CustomCatalogue: the member has the type's name.
    std::vector<wire::Series> Series;
    std::vector<ProductGroupingModel> ProductGroups;
    // Finish writes this key even when the list is empty.
    std::vector<std::string> DeletedProducts;
};

// Carries its products as full records and is described by a tuple like the smaller records, so it
// needs no writer of its own. The record sets no limit on Top5Products; whoever fills it does.
struct FrontPage {
    std::vector<Category> RootCategories;
    std::vector<Product> Top5Products;
    std::vector<Product> StartProducts;
    std::vector<CollectionDetail> Collections;
    std::vector<wire::Series> Series;
    std::vector<CustomCatalogue> CustomCatalogues;

    static constexpr auto fields = std::tuple{
        Field("RootCategories", &FrontPage::RootCategories),
        Field("Top5Products", &FrontPage::Top5Products),
        Field("StartProducts", &FrontPage::StartProducts),
        Field("Collections", &FrontPage::Collections),
        Field("Series", &FrontPage::Series),
        Field("CustomCatalogues", &FrontPage::CustomCatalogues),
    };
};

// Writes the catalogue document (AllDataBase) with its members in the wire order. Products are added one
// at a time and written at once, so a catalogue of a hundred thousand products never exists as records.
class AllDataWriter {
public:
    // The product is turned into text before the call returns, so the caller may reuse or drop the
    // record straight away. Products appear in the document in the order of the calls.
    void AddProduct(const Product& product);
    // Counts the products since the last Finish, which sets it back to 0, so read it before
    // finishing.
    size_t productCount() const { return count_; }
    // The whole document; the writer is spent afterwards.
    std::string Finish(const AllDataHead& head);

private:
    // Finished product objects joined by commas, without the square brackets, which Finish adds.
    // With no products it is empty and the document gets "[]".
    std::string products_;
    // Besides the public count, it tells AddProduct whether a comma must come first, so it has to
    // be reset together with the text.
    size_t count_ = 0;
};

// The answer form of the catalogue and the front page: the Base64 text of the gzip-compressed UTF-8
// JSON, between double quotes.
std::string EncodeCatalogueAnswer(std::string_view json);

}  // namespace sim::wire
