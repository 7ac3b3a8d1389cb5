#pragma once

// The demo data of the local back end (sim/data) and what the back end makes of it: the market settings,
// each market's catalogue and front page, the translation files, and the static files (bundles, pictures,
// privacy-policy archives). The files are read and checked once by Load; the answers are then made for
// one server address, since every address the app is given points back at that server.
// After Load the object is read-only and may be used from any thread.

#include "engine/Result.h"
#include "platform/Json.h"
#include "sim/BackendWire.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Where the back end answers, below its address. The settings service has three bases, one per entry of
// the app's back-end list (TRUNK, STAGING, PROD); each answers GET base + "/" + platform number.
namespace paths {
inline constexpr std::string_view kSettingsBases[] = {"/trunk", "/staging", "/prod"};
inline constexpr std::string_view kAuthenticate = "/api/authenticate";
inline constexpr std::string_view kCatalogue = "/api/catalogue/";  // + locale + "/" + platform + "/0"
inline constexpr std::string_view kFrontPage = "/api/frontpage";   // + "/" + locale + "/" + platform
inline constexpr std::string_view kLanguages = "/languages/";      // + locale
inline constexpr std::string_view kFlags = "/bundles/flags.glb";
inline constexpr std::string_view kCharsets = "/bundles/charsets/";  // + name + ".glb"
inline constexpr std::string_view kProductBundles = "/bundles/products/";
inline constexpr std::string_view kBundles = "/bundles/";
inline constexpr std::string_view kImages = "/images/";
inline constexpr std::string_view kPrivacy = "/privacy/";  // + locale + "/pp.zip"
inline constexpr std::string_view kVisualSearch = "/visualsearch/";
inline constexpr std::string_view kProbe = "/probe.html";                  // the reachability probe's public page
inline constexpr std::string_view kSupport = "/support";                   // the support service's base
inline constexpr std::string_view kSupportRequests = "/support/requests";  // POST: one ticket
}  // namespace paths

// A text in several languages ({"en": ..., "de": ...}) or one for all (a plain string).
struct LocalText {
    std::map<std::string, std::string> byLanguage;  // "" holds the text for all
    // The language's text, else the English one, else any.
    std::string Get(const std::string& language) const;
};

}  // namespace sim

template <>
struct platform::JsonCodec<sim::LocalText> {
    static bool Read(platform::JsonValue v, sim::LocalText& out, platform::JsonReadError& err);
    static void Write(platform::JsonWriter& w, const sim::LocalText& value);
};

namespace sim {

struct CharacterSetSource {
    std::string Name;
    int Version = 1;
    std::vector<std::string> Fonts;
    static constexpr auto fields = std::tuple{platform::Field("Name", &CharacterSetSource::Name),
                                              platform::Field("Version", &CharacterSetSource::Version),
                                              platform::Field("Fonts", &CharacterSetSource::Fonts)};
};

struct MarketSource {
    std::string LocaleName;
    std::string RegionLocale;
    std::string Language;  // which texts of the catalogue the market gets
    bool Shown = true;
    bool SyncEnabled = false;
    int DataVersion = 1;
    std::string CurrencySymbol;
    std::string Currency;
    double PriceFactor = 1;
    int Decimals = 2;
    std::string DecimalMark = ".";
    std::string Grouping = ",";
    std::string PricePattern = "#";  // "#" stands for the number
    bool Ecommerce = false;
    int ServiceType = 1;
    bool VisualSearch = false;
    bool ColorAndTypesPickerEnabled = false;
    bool RuderovEREnabled = false;
    bool MultizeltoEnabled = false;
    bool SocialShareEnabled = false;
    std::optional<CharacterSetSource> CharacterSet;
    std::string Privacy;   // file name below privacy/, without ".html"
    std::string ShopPath;  // the market's part of the web shop's paths, "us/en"

    std::string Key() const;  // the locale in lower case

    static constexpr auto fields = std::tuple{
        platform::Field("LocaleName", &MarketSource::LocaleName),
        platform::Field("RegionLocale", &MarketSource::RegionLocale),
        platform::Field("Language", &MarketSource::Language),
        platform::Field("Shown", &MarketSource::Shown),
        platform::Field("SyncEnabled", &MarketSource::SyncEnabled),
        platform::Field("DataVersion", &MarketSource::DataVersion),
        platform::Field("CurrencySymbol", &MarketSource::CurrencySymbol),
        platform::Field("Currency", &MarketSource::Currency),
        platform::Field("PriceFactor", &MarketSource::PriceFactor),
        platform::Field("Decimals", &MarketSource::Decimals),
        platform::Field("DecimalMark", &MarketSource::DecimalMark),
        platform::Field("Grouping", &MarketSource::Grouping),
        platform::Field("PricePattern", &MarketSource::PricePattern),
        platform::Field("Ecommerce", &MarketSource::Ecommerce),
        platform::Field("ServiceType", &MarketSource::ServiceType),
        platform::Field("VisualSearch", &MarketSource::VisualSearch),
        platform::Field("ColorAndTypesPickerEnabled", &MarketSource::ColorAndTypesPickerEnabled),
        platform::Field("RuderovEREnabled", &MarketSource::RuderovEREnabled),
        platform::Field("MultizeltoEnabled", &MarketSource::MultizeltoEnabled),
        platform::Field("SocialShareEnabled", &MarketSource::SocialShareEnabled),
        platform::Field("CharacterSet", &MarketSource::CharacterSet),
        platform::Field("Privacy", &MarketSource::Privacy),
        platform::Field("ShopPath", &MarketSource::ShopPath),
    };
};

struct MaintenanceSource {
    std::string Date;
    std::string Start;
    std::string End;
    static constexpr auto fields = std::tuple{platform::Field("Date", &MaintenanceSource::Date),
                                              platform::Field("Start", &MaintenanceSource::Start),
                                              platform::Field("End", &MaintenanceSource::End)};
};

struct MarketsSource {
    int AppVersion = 0;
    int AppId = 0;
    std::string DefaultLocale;
    bool OverrideLocale = false;
    int PrivacyPolicyVersion = 1;
    int DataVersion = 1;
    int FlagsVersion = 1;
    std::optional<MaintenanceSource> Maintenance;
    std::vector<MarketSource> Markets;

    static constexpr auto fields = std::tuple{
        platform::Field("AppVersion", &MarketsSource::AppVersion),
        platform::Field("AppId", &MarketsSource::AppId),
        platform::Field("DefaultLocale", &MarketsSource::DefaultLocale),
        platform::Field("OverrideLocale", &MarketsSource::OverrideLocale),
        platform::Field("PrivacyPolicyVersion", &MarketsSource::PrivacyPolicyVersion),
        platform::Field("DataVersion", &MarketsSource::DataVersion),
        platform::Field("FlagsVersion", &MarketsSource::FlagsVersion),
        platform::Field("Maintenance", &MarketsSource::Maintenance),
        platform::Field("Markets", &MarketsSource::Markets),
    };
};

struct FlagSource {
    std::string Code;     // two letters, lower case
    std::string Pattern;  // "hstripes", "vstripes", "cross", "nordic", "canton", "disc"
    std::vector<std::string> Colours;
    static constexpr auto fields =
        std::tuple{platform::Field("Code", &FlagSource::Code), platform::Field("Pattern", &FlagSource::Pattern),
                   platform::Field("Colours", &FlagSource::Colours)};
};

struct CategorySource {
    int Id = 0;
    std::string Key;
    LocalText Name;
    bool Image = true;
    std::vector<CategorySource> Children;
    static constexpr auto fields =
        std::tuple{platform::Field("Id", &CategorySource::Id), platform::Field("Key", &CategorySource::Key),
                   platform::Field("Name", &CategorySource::Name), platform::Field("Image", &CategorySource::Image),
                   platform::Field("Children", &CategorySource::Children)};
};

struct ProductSource {
    std::string Id;   // the catalogue id, digits
    std::string Gid;  // the global id, eight digits
    std::string Kind = "ART";
    std::string Name;  // may hold decimal character references, as the back end's data does
    std::string Type;  // key into the type names
    LocalText Design;
    std::vector<int> Categories;
    double Price = 0;         // in the reference currency; markets scale it
    std::vector<float> Size;  // width, height, depth in millimetres
    std::string Colour = "#a0a0a0";
    std::optional<std::string> Model;  // material of the 3D model; none: no model
    bool EmptyAsset = false;           // a latest asset without an address
    bool Aabb = true;                  // the model's box among its asset properties
    std::string Mount = "FLOOR";
    int Version = 1;
    std::string Unit = "PIECES";
    bool RoomImageFirst = false;
    bool Active = true;

    bool HasModel() const { return Model.has_value() && !EmptyAsset; }

    static constexpr auto fields = std::tuple{
        platform::Field("Id", &ProductSource::Id),
        platform::Field("Gid", &ProductSource::Gid),
        platform::Field("Kind", &ProductSource::Kind),
        platform::Field("Name", &ProductSource::Name),
        platform::Field("Type", &ProductSource::Type),
        platform::Field("Design", &ProductSource::Design),
        platform::Field("Categories", &ProductSource::Categories),
        platform::Field("Price", &ProductSource::Price),
        platform::Field("Size", &ProductSource::Size),
        platform::Field("Colour", &ProductSource::Colour),
        platform::Field("Model", &ProductSource::Model),
        platform::Field("EmptyAsset", &ProductSource::EmptyAsset),
        platform::Field("Aabb", &ProductSource::Aabb),
        platform::Field("Mount", &ProductSource::Mount),
        platform::Field("Version", &ProductSource::Version),
        platform::Field("Unit", &ProductSource::Unit),
        platform::Field("RoomImageFirst", &ProductSource::RoomImageFirst),
        platform::Field("Active", &ProductSource::Active),
    };
};

// A series, a collection or a product group: an id, a key, a name and its products.
struct ProductSetSource {
    int Id = 0;
    std::string Key;
    LocalText Name;
    std::vector<std::string> Products;
    static constexpr auto fields = std::tuple{
        platform::Field("Id", &ProductSetSource::Id), platform::Field("Key", &ProductSetSource::Key),
        platform::Field("Name", &ProductSetSource::Name), platform::Field("Products", &ProductSetSource::Products)};
};

struct ListAssetSource {
    std::string Path;  // below /bundles/
    int Version = 1;
    std::vector<float> Size = {500, 500, 500};
    std::string Model = "plain";
    static constexpr auto fields = std::tuple{
        platform::Field("Path", &ListAssetSource::Path), platform::Field("Version", &ListAssetSource::Version),
        platform::Field("Size", &ListAssetSource::Size), platform::Field("Model", &ListAssetSource::Model)};
};

// An entry of a custom catalogue. `Product` names a catalogue product: entries of the new-products lists
// then carry its key id as their value, those of the get-started list its global id, and every entry
// its global id.
struct ListItemSource {
    int Id = 0;
    std::string Value;
    std::string Product;
    bool Image = false;
    std::optional<ListAssetSource> Asset;
    static constexpr auto fields =
        std::tuple{platform::Field("Id", &ListItemSource::Id), platform::Field("Value", &ListItemSource::Value),
                   platform::Field("Product", &ListItemSource::Product),
                   platform::Field("Image", &ListItemSource::Image), platform::Field("Asset", &ListItemSource::Asset)};
};

struct ListSource {
    int Id = 0;
    int Type = 3;
    std::string Name;
    bool Image = false;
    std::vector<ListItemSource> Items;
    static constexpr auto fields =
        std::tuple{platform::Field("Id", &ListSource::Id), platform::Field("Type", &ListSource::Type),
                   platform::Field("Name", &ListSource::Name), platform::Field("Image", &ListSource::Image),
                   platform::Field("Items", &ListSource::Items)};
};

struct FrontPageSource {
    std::vector<std::string> Top5;
    std::vector<std::string> Start;
    std::vector<int> Lists;
    static constexpr auto fields =
        std::tuple{platform::Field("Top5", &FrontPageSource::Top5), platform::Field("Start", &FrontPageSource::Start),
                   platform::Field("Lists", &FrontPageSource::Lists)};
};

struct CatalogueSource {
    std::string CatalogueType = "FULL";
    std::map<std::string, LocalText> Types;
    std::vector<CategorySource> Categories;
    std::vector<ProductSource> Products;
    std::vector<ProductSetSource> Series;
    std::vector<ProductSetSource> Collections;
    std::vector<ProductSetSource> Groups;
    std::vector<ListSource> Lists;
    FrontPageSource FrontPage;
    std::vector<std::string> Deleted;
    static constexpr auto fields = std::tuple{
        platform::Field("CatalogueType", &CatalogueSource::CatalogueType),
        platform::Field("Types", &CatalogueSource::Types),
        platform::Field("Categories", &CatalogueSource::Categories),
        platform::Field("Products", &CatalogueSource::Products),
        platform::Field("Series", &CatalogueSource::Series),
        platform::Field("Collections", &CatalogueSource::Collections),
        platform::Field("Groups", &CatalogueSource::Groups),
        platform::Field("Lists", &CatalogueSource::Lists),
        platform::Field("FrontPage", &CatalogueSource::FrontPage),
        platform::Field("Deleted", &CatalogueSource::Deleted),
    };
};

struct TextPair {
    std::string name;
    std::string text;
};

// A file served as it is, made on its first request.
struct StaticFile {
    std::string contentType;
    std::function<engine::Result<std::vector<uint8_t>>()> make;
};

class BackendData {
public:
    // Reads and checks markets.json, catalogue.json, flags.json, languages/*.txt and privacy/*.html.
    static engine::Result<BackendData> Load(const std::filesystem::path& folder);

    const MarketsSource& markets() const { return markets_; }
    const CatalogueSource& catalogue() const { return catalogue_; }
    const MarketSource* FindMarket(std::string_view locale) const;  // any case
    // The texts of a locale in file order, "@base" lines resolved; none when the locale has no file.
    const std::vector<TextPair>* Texts(std::string_view locale) const;

    // Everything below is addressed at `baseUrl`, the server's "http://127.0.0.1:port".

    // The market settings without the run's keys; `maintenance` sends the data's window.
    wire::RuvoSettings Settings(const std::string& baseUrl, bool maintenance) const;
    std::string CatalogueJson(const MarketSource& market, const std::string& baseUrl) const;
    std::string FrontPageJson(const MarketSource& market, const std::string& baseUrl) const;
    // UTF-16 little-endian with a byte-order mark, root ArrayOfTextObject; NotFound without a file.
    engine::Result<std::vector<uint8_t>> TranslationFile(std::string_view locale) const;
    // Bundles, pictures and privacy archives by path. The makers read this object, which must outlive them
    // and stay where it is.
    std::map<std::string, StaticFile> StaticFiles() const;
    // A tile picture of the demo's kind (PNG), coloured after `name`, for addresses the data does not name.
    static StaticFile NamedTile(std::string name);

    // A product's model bundle (furniture of boxes, true to its size), and the CRC32 the catalogue gives it.
    std::vector<uint8_t> ProductBundle(const ProductSource& product) const;
    uint32_t ProductBundleCrc(const std::string& productId) const;
    // A custom list entry's bundle, one box of the entry's size.
    static std::vector<uint8_t> ListBundle(const ListAssetSource& asset, const std::string& value);

    // Products as the wire sends them, for the catalogue, the front page and tests.
    wire::Product WireProduct(const ProductSource& product, const MarketSource& market,
                              const std::string& baseUrl) const;

private:
    std::vector<wire::Category> WireCategories(const MarketSource& market, const std::string& baseUrl) const;
    std::vector<wire::Series> WireSeries(const MarketSource& market, const std::string& baseUrl) const;
    std::vector<wire::CollectionDetail> WireCollections(const MarketSource& market, const std::string& baseUrl) const;
    std::vector<wire::CustomCatalogue> WireLists(const std::string& baseUrl, const std::vector<int>* only) const;
    const ProductSource* FindProduct(std::string_view id) const;

    MarketsSource markets_;
    CatalogueSource catalogue_;
    std::vector<FlagSource> flags_;
    std::map<std::string, std::vector<TextPair>> texts_;  // by lower-case locale
    std::map<std::string, std::string> privacyPages_;     // by file name without ".html"
    std::map<std::string, uint32_t> modelCrcs_;           // by product id, worked out at load
};

// A zip of stored (uncompressed) entries, enough for the privacy-policy archives.
std::vector<uint8_t> MakeStoredZip(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace sim
