#pragma once

// The client of the outside visual-search service: prepares the photo, sends the find request (crop box,
// photo, corpus), reads the answer's products and query id, and reports interactions with the results to
// the service's "track" path while the service counts as reachable. One instance, owned by the catalogue
// facade. Main thread; the HTTP client answers there too.

#include "catalogue/ApiDownloadChunk.h"
#include "catalogue/ProductModel.h"
#include "platform/Json.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace engine {
class Texture2D;
}

namespace zelto {

enum class VSServiceResultStatus { OK = 0, Failed = 1 };

struct VSProductsCategory {
    std::string Id;
    std::string Name;
    float Confidence = 0;
    static constexpr auto fields =
        std::tuple{platform::Field("Id", &VSProductsCategory::Id), platform::Field("Name", &VSProductsCategory::Name),
                   platform::Field("Confidence", &VSProductsCategory::Confidence)};
};

struct VSProductsResponse {
    VSServiceResultStatus ResultStatus = VSServiceResultStatus::OK;
    // None when the answer lacks the list: a failed search.
    std::optional<std::vector<ProductModel>> Products;
    std::string QueryId;
    std::vector<VSProductsCategory> Categories;
    static constexpr auto fields = std::tuple{platform::Field("ResultStatus", &VSProductsResponse::ResultStatus),
                                              platform::Field("Products", &VSProductsResponse::Products),
                                              platform::Field("QueryId", &VSProductsResponse::QueryId),
                                              platform::Field("Categories", &VSProductsResponse::Categories)};
};

struct VSAuthenticateResponse {
    std::string access_token;
    static constexpr auto fields = std::tuple{platform::Field("access_token", &VSAuthenticateResponse::access_token)};
};

struct VSUploadResponse {
    std::string image_key;
    std::string image_url;
};

class VisualSearchAPI {
public:
    using ProductsCallback = std::function<void(std::shared_ptr<std::vector<ProductModel>> products)>;
    using UploadCallback = std::function<void(std::shared_ptr<VSUploadResponse> response)>;

    std::string _apiUrl;
    bool _connected = false;
    std::string _currentQueryId;
    std::vector<uint8_t> imageData;
    std::string imageName;
    ApiDownloadChunk::RequestPtr boundingLoader;

    const std::string& CurrentQueryId() const { return _currentQueryId; }
    // Whether the phone has a network connection now.
    static bool IsConnected();

    // Encodes the photo (JPEG, quality 75) for the next find; calls back at once with empty texts.
    void SendImageForVisualSearchHelper(const engine::Texture2D& texture, const UploadCallback& callback);
    // corners: top-left and bottom-right of the crop box, normalised, origin top left. Null at once
    // without a network; later the answer's products, or null on any failure.
    void SendImageForVisualSearch(const std::vector<glm::vec2>& corners, ProductsCallback callback);
    void VisualSearchTracking(const std::string& query_id, const std::string& product_id, const std::string& action,
                              int positionInVSResults);
    // The vendor's token request; nothing of the photo search depends on it.
    void VSAuthenticate(const std::string& url, std::function<void(bool)> onResult);
    void CancelBoundingLoader();
    // Kept for its callers: it aborts no request.
    void CancelVSTryOuts(int newTryouts) { (void)newTryouts; }

    // The success handler of a find answer: the products, or none for an empty or unreadable body.
    std::shared_ptr<std::vector<ProductModel>> ReadFindAnswer(const std::string& body);

private:
    void FindFailed(const ProductsCallback& callback);
};

}  // namespace zelto

namespace platform {

// The status is written as its number or its name.
template <>
struct JsonCodec<zelto::VSServiceResultStatus> {
    static bool Read(JsonValue v, zelto::VSServiceResultStatus& out, JsonReadError& err);
    static void Write(JsonWriter& w, const zelto::VSServiceResultStatus& value) { w.Int(static_cast<int>(value)); }
};

}  // namespace platform
