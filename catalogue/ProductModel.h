#pragma once

// One catalogue product as the catalogue back end describes it, with its images, its 3D bundle and the
// bundle's bounding box, plus the few members the app fills at run time (search text, visual-search
// ids). The same record carries the products of the catalogue, the front page and the visual-search
// answer. Records are parsed on the load's worker thread and used on the main thread afterwards.

#include "catalogue/JsonShared.h"
#include "catalogue/KeyValuePairDeserializable.h"
#include "engine/Texture2D.h"
#include "platform/Json.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace zelto {

class ApiDownloadChunk;
namespace Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo {
struct RetailItemComm;
}

using AssetPropertyList = std::vector<KeyValuePairDeserializable<std::string, std::string>>;

namespace detail {
std::string_view AssetPropertyName(int property);

// The first (or every) entry of `key`, its value read as T: text as it is, records as JSON.
template <class T>
std::optional<T> ReadAssetProperty(const std::string& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else {
        auto parsed = platform::FromJson<T>(value);
        if (!parsed) return std::nullopt;
        return std::move(parsed).value();
    }
}

template <class T>
std::optional<T> GetAssetProperty(const AssetPropertyList& list, std::string_view key) {
    for (const auto& entry : list) {
        if (entry.Key == key) return ReadAssetProperty<T>(entry.Value);
    }
    return std::nullopt;
}

template <class T>
std::vector<T> GetAssetProperties(const AssetPropertyList& list, std::string_view key) {
    std::vector<T> out;
    for (const auto& entry : list) {
        if (entry.Key != key) continue;
        if (auto value = ReadAssetProperty<T>(entry.Value)) out.push_back(std::move(*value));
    }
    return out;
}
}  // namespace detail

// Bounding box of a 3D model, in millimetres.
class AABB {
public:
    enum class AssetProperty { MOUNTING_TYPE = 0, AABB = 1 };

    float minX = 0, maxX = 0;
    float minY = 0, maxY = 0;
    float minZ = 0, maxZ = 0;
    AssetPropertyList AssetProperties;

    glm::vec3 Min() const { return {minX, minY, minZ}; }
    glm::vec3 Max() const { return {maxX, maxY, maxZ}; }
    // Metres, worked out on the first call and kept.
    glm::vec3 Size();

    template <class T>
    std::optional<T> GetProperty(AssetProperty a) const {
        return detail::GetAssetProperty<T>(AssetProperties, detail::AssetPropertyName(static_cast<int>(a)));
    }
    template <class T>
    std::vector<T> GetProperties(AssetProperty a) const {
        return detail::GetAssetProperties<T>(AssetProperties, detail::AssetPropertyName(static_cast<int>(a)));
    }

    static constexpr auto fields = std::tuple{platform::Field("minX", &AABB::minX),
                                              platform::Field("maxX", &AABB::maxX),
                                              platform::Field("minY", &AABB::minY),
                                              platform::Field("maxY", &AABB::maxY),
                                              platform::Field("minZ", &AABB::minZ),
                                              platform::Field("maxZ", &AABB::maxZ),
                                              platform::Field("AssetInfo", &AABB::AssetProperties)};

private:
    float sizeX = 0, sizeY = 0, sizeZ = 0;
};

// A product's 3D bundle.
class AssetInfo {
public:
    enum class AssetProperty { MOUNTING_TYPE = 0, AABB = 1 };

    int Version = 0;
    uint32_t Checksum = 0;  // CRC32 of the bundle; 0 means no check
    std::string Url;
    AssetPropertyList AssetProperties;  // its JSON key is "AssetInfo"

    template <class T>
    std::optional<T> GetProperty(AssetProperty a) const {
        return detail::GetAssetProperty<T>(AssetProperties, detail::AssetPropertyName(static_cast<int>(a)));
    }
    template <class T>
    std::vector<T> GetProperties(AssetProperty a) const {
        return detail::GetAssetProperties<T>(AssetProperties, detail::AssetPropertyName(static_cast<int>(a)));
    }

    static constexpr auto fields =
        std::tuple{platform::Field("Version", &AssetInfo::Version), platform::Field("Checksum", &AssetInfo::Checksum),
                   platform::Field("Url", &AssetInfo::Url), platform::Field("AssetInfo", &AssetInfo::AssetProperties)};
};

class ImageUrl {
public:
    int SortNr = 0;
    std::string Url;  // an address, or "LOCAL:" and the path of a built-in resource

    static constexpr auto fields =
        std::tuple{platform::Field("SortNr", &ImageUrl::SortNr), platform::Field("Url", &ImageUrl::Url)};
};

class ProductModel {
public:
    using TextureCallback = std::function<void(std::shared_ptr<engine::Texture2D> texture)>;

    std::string ProductId;
    std::string ProductKeyId;
    std::string GlobalProductId;
    std::string ProductType;
    std::string ProductName;
    std::string ProductTypeName;
    std::string ValidDesignText;
    std::string ItemUnitCode;
    double Price = 0;
    std::string PriceCurrencyCode;
    std::string ShopUrl;
    bool Active = false;
    std::string DisplayPrice;
    std::optional<AssetInfo> LatestAsset;
    std::vector<int> CategoryIdList;
    std::vector<int> ProductGroupIdList;
    std::vector<ImageUrl> ImageUrls;

    // Run-time members.
    std::string id;
    std::string SearchString;
    std::string query_id;
    int PositionInVisualSearch = -1;
    // The retail-item information, once fetched (ApiEcommerce). Filled at run time only; no answer carries it.
    std::shared_ptr<Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::RetailItemComm> ExtraData;

    // The image with the lowest SortNr (the first of equals); "" without images.
    std::string ThumbnailUrl() const;
    bool Has3DAsset() const { return LatestAsset && !LatestAsset->Url.empty(); }
    bool HasCategory(int category) const;
    // Turns an empty record into the product of a custom 3D catalogue entry.
    ProductModel& CreateCustom(const std::string& customId, const std::string& name, const std::string& imageURL,
                               const std::string& assetURL, int assetVersion);

    // Main thread. The thumbnail as a texture; the running download, so a tile can cancel it, or null when
    // the answer came at once (no address, or a built-in picture).
    std::shared_ptr<ApiDownloadChunk> GetThumbnail2D(TextureCallback callback) const;

    static constexpr auto fields =
        std::tuple{platform::Field("ProductId", &ProductModel::ProductId),
                   platform::Field("ProductKeyId", &ProductModel::ProductKeyId),
                   platform::Field("GlobalProductId", &ProductModel::GlobalProductId),
                   platform::Field("ProductType", &ProductModel::ProductType),
                   platform::Field("ProductName", &ProductModel::ProductName),
                   platform::Field("ProductTypeName", &ProductModel::ProductTypeName),
                   platform::Field("ValidDesignText", &ProductModel::ValidDesignText),
                   platform::Field("ItemUnitCode", &ProductModel::ItemUnitCode),
                   platform::Field("Price", &ProductModel::Price),
                   platform::Field("PriceCurrencyCode", &ProductModel::PriceCurrencyCode),
                   platform::Field("ShopUrl", &ProductModel::ShopUrl),
                   platform::Field("Active", &ProductModel::Active),
                   platform::Field("DisplayPrice", &ProductModel::DisplayPrice),
                   platform::Field("LatestAsset", &ProductModel::LatestAsset),
                   platform::Field("CategoryIdList", &ProductModel::CategoryIdList),
                   platform::Field("ProductGroupIdList", &ProductModel::ProductGroupIdList),
                   platform::Field("ImageUrls", &ProductModel::ImageUrls),
                   platform::Field("id", &ProductModel::id),
                   platform::Field("SearchString", &ProductModel::SearchString),
                   platform::Field("query_id", &ProductModel::query_id),
                   platform::Field("PositionInVisualSearch", &ProductModel::PositionInVisualSearch)};
};

using ProductPtr = std::shared_ptr<ProductModel>;

// Picks for room design among the products of a series. The sequence holds no null entries.
struct ProductModelExtensions {
    // The first product named seriesName, else the first product; null for an empty sequence.
    static ProductPtr FirstOrDefault(const std::vector<ProductPtr>& products, const std::string& seriesName);
    // One of the products named seriesName, uniformly, else one of all; null for an empty sequence. Drawn
    // from `random` when given (a caller whose runs must repeat seeds its own), else from this thread's.
    static ProductPtr RandomInSeries(const std::vector<ProductPtr>& products, const std::string& seriesName,
                                     std::mt19937* random = nullptr);
};

// Reads a built-in picture named after "LOCAL:"; null when it is missing, not a picture, or names a path
// outside the resources folder.
std::shared_ptr<engine::Texture2D> LoadLocalTexture(std::string_view path);

}  // namespace zelto

// Compiled once, in ProductModel.cpp.
PLATFORM_JSON_EXTERN(zelto::ProductModel);
PLATFORM_JSON_EXTERN(zelto::AABB);
