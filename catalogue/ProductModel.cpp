/*
 * Works out what the parsed product records don't state directly: box size, thumbnail, custom
 * products and picks within a series. GetThumbnail2D takes the address from ThumbnailUrl and then
 * either reads a built-in picture through LoadLocalTexture or starts a download. The two series
 * picks share one rule: products with the wanted name come first, and the whole list serves when
 * there are none.
 */
#include "catalogue/ProductModel.h"

#include "catalogue/ApiDownloadChunk.h"
#include "core/Debug.h"
#include "engine/Application.h"

#include <algorithm>
#include <random>

namespace zelto {
namespace {

constexpr std::string_view kLocalPrefix = "LOCAL:";

std::string WithoutLocalPrefix(const std::string& url) {
    std::string out = url;
    // The search resumes at the cut, so repeated prefixes go too: "LOCAL:LOCAL:a.png" becomes
    // "a.png".
    for (size_t at = out.find(kLocalPrefix); at != std::string::npos; at = out.find(kLocalPrefix, at)) {
        out.erase(at, kLocalPrefix.size());
    }
    return out;
}

// The distribution includes both ends, hence the minus one: 0 and 3 give 0, 1 or 2. The range must
// not be empty. The fallback generator is seeded once per thread and needs no lock.
int RandomRange(int minInclusive, int maxExclusive, std::mt19937* random) {
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(random ? *random : generator);
}

}  // namespace

namespace detail {
// The numbers are those of both AssetProperty enums, in AABB and in AssetInfo, so the three must
// change together. A value without a case would be looked up under the empty key.
std::string_view AssetPropertyName(int property) {
    switch (property) {
        case 0:
            return "MOUNTING_TYPE";
        case 1:
            return "AABB";
        default:
            return "";
    }
}
}  // namespace detail

glm::vec3 AABB::Size() {
    // sizeX doubles as the "already worked out" mark: bounds of -400 and 400 give 0.8, and later
    // changes to the bounds go unnoticed. A box of zero width is worked out again on each call.
    if (sizeX != 0) return {sizeX, sizeY, sizeZ};
    sizeX = (maxX - minX) / 1000.f;
    sizeY = (maxY - minY) / 1000.f;
    sizeZ = (maxZ - minZ) / 1000.f;
    return {sizeX, sizeY, sizeZ};
}

std::string ProductModel::ThumbnailUrl() const {
    const ImageUrl* best = nullptr;
    for (const auto& image : ImageUrls) {
        if (!best || image.SortNr < best->SortNr) best = &image;
    }
    return best ? best->Url : std::string();
}

bool ProductModel::HasCategory(int category) const {
    return std::find(CategoryIdList.begin(), CategoryIdList.end(), category) != CategoryIdList.end();
}

ProductModel& ProductModel::CreateCustom(const std::string& customId, const std::string& name,
                                         const std::string& imageURL, const std::string& assetURL, int assetVersion) {
    id = customId;
    // Name "Sofa" and id "12" give "CUSTOM_Sofa12", the same key AddCustomProducts builds for its
    // duplicate check; the two must stay alike.
    ProductId = "CUSTOM_" + name + customId;
    ProductName = name;
    // Fills the optional before it is dereferenced below, and drops any properties of an earlier
    // asset.
    LatestAsset = AssetInfo{};
    LatestAsset->Url = assetURL;
    LatestAsset->Version = assetVersion;
    LatestAsset->Checksum = 0;
    ImageUrls = {ImageUrl{0, imageURL}};
    CategoryIdList.clear();
    return *this;
}

std::shared_ptr<ApiDownloadChunk> ProductModel::GetThumbnail2D(TextureCallback callback) const {
    std::string url = ThumbnailUrl();
    if (url.empty()) {
        if (callback) callback(nullptr);
        return nullptr;
    }
    if (url.find(kLocalPrefix) != std::string::npos) {
        auto texture = LoadLocalTexture(WithoutLocalPrefix(url));
        if (callback) callback(std::move(texture));
        return nullptr;
    }
    auto request = std::make_shared<ApiDownloadChunk>();
    // Captures the callback but not the product, so the record may go away before the answer
    // comes. A failed download still reaches the callback, with null.
    request->GetImg(url, [callback](std::shared_ptr<engine::Texture2D> texture) {
        if (!texture) Debug::Log()("www error!");
        if (callback) callback(std::move(texture));
    });
    return request;
}

std::shared_ptr<engine::Texture2D> LoadLocalTexture(std::string_view path) {
    // The resources reader refuses absolute paths and any that climb out of its folder.
    auto bytes = engine::Resources::LoadBytes(path);
    if (!bytes) return nullptr;
    auto texture = std::make_shared<engine::Texture2D>();
    if (!texture->LoadImage(bytes.value())) return nullptr;
    return texture;
}

ProductPtr ProductModelExtensions::FirstOrDefault(const std::vector<ProductPtr>& products,
                                                  const std::string& seriesName) {
    for (const auto& p : products) {
        if (p && p->ProductName == seriesName) return p;
    }
    return products.empty() ? nullptr : products.front();
}

ProductPtr ProductModelExtensions::RandomInSeries(const std::vector<ProductPtr>& products,
                                                  const std::string& seriesName, std::mt19937* random) {
    std::vector<ProductPtr> named;
    for (const auto& p : products) {
        if (p && p->ProductName == seriesName) named.push_back(p);
    }
    // Refers to one of the two lists without copying it. With five products, two of them named,
    // the index is 0 or 1; with none named it runs from 0 to 4.
    const auto& pool = named.empty() ? products : named;
    // Must come before the draw, since an empty pool would give the distribution an upper bound
    // below its lower one.
    if (pool.empty()) return nullptr;
    return pool[static_cast<size_t>(RandomRange(0, static_cast<int>(pool.size()), random))];
}

}  // namespace zelto

// Pairs with the PLATFORM_JSON_EXTERN lines that close the header; a type added there needs its
// line here.
PLATFORM_JSON_INSTANTIATE(zelto::ProductModel);
PLATFORM_JSON_INSTANTIATE(zelto::AABB);
