/*
 * Talks to the visual-search service over HTTP and turns its answers into callbacks. The photo
 * helper comes first and leaves the JPEG in imageData; a later find sends those bytes with the
 * crop corners, and its handler stores the query id before passing the products on. The _connected
 * flag is shared: a find sets it from the network check, a failed find clears it, a successful
 * authentication sets it, and tracking sends nothing while it is false. One find is held at a time
 * in boundingLoader, so a new find aborts the one before it.
 */
#include "visualsearch/VisualSearchAPI.h"

#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "engagement/GAManager.h"
#include "engine/NetworkReachability.h"
#include "engine/SystemInfo.h"
#include "engine/Texture2D.h"
#include "platform/ActivityBridge.h"

namespace zelto {
namespace {

// Falls back to an empty string while the API object or its settings are missing. Callers append
// "find" or "track" directly, so the configured address has to bring its own trailing separator.
std::string SearchUrl() {
    const auto& api = WebAPI::Instance().api;
    auto settings = api ? api->Settings() : nullptr;
    return settings ? settings->VisualSearchURL : std::string();
}

// The suffix comes from a network check made when the error is reported, not when the request was
// sent.
void ReportVSError(const std::string& what) {
    if (!GAManager::Instance) return;
    GAManager::Instance->RegisterError(
        "VS", what + (VisualSearchAPI::IsConnected() ? " - ERROR CONNECT" : " - NO INTERNET"), "", 0);
}

}  // namespace

bool VisualSearchAPI::IsConnected() {
    return engine::Network::IsReachable();
}

void VisualSearchAPI::SendImageForVisualSearchHelper(const engine::Texture2D& texture, const UploadCallback& callback) {
    auto jpeg = texture.EncodeToJPG(75);
    // A failed encoding empties the buffer, so the next find cannot send the bytes of an earlier
    // photo.
    imageData = jpeg ? std::move(*jpeg) : std::vector<uint8_t>();
    imageName = texture.name;
    if (callback) callback(std::make_shared<VSUploadResponse>());
}

void VisualSearchAPI::SendImageForVisualSearch(const std::vector<glm::vec2>& corners, ProductsCallback callback) {
    _apiUrl = SearchUrl() + "find";
    CancelBoundingLoader();
    _connected = IsConnected();
    if (!_connected) {
        // The callback runs before this method returns, so a caller must have its own state ready
        // before it calls.
        if (callback) callback(nullptr);
        return;
    }
    // Missing corners widen the crop to the edge of the picture: an empty list gives (0,0) to
    // (1,1), the whole photo.
    glm::vec2 leftTop = corners.size() > 0 ? corners[0] : glm::vec2(0.f);
    glm::vec2 rightBottom = corners.size() > 1 ? corners[1] : glm::vec2(1.f);
    boundingLoader = ApiDownloadChunk().VSPost(
        _apiUrl, ApiV2::CurrToken, imageData, leftTop, rightBottom,
        [this, callback](const std::string& body) {
            auto products = ReadFindAnswer(body);
            if (!products) return FindFailed(callback);
            if (callback) callback(std::move(products));
        },
        [this, callback](const std::string&, int) { FindFailed(callback); }, nullptr, "");
}

std::shared_ptr<std::vector<ProductModel>> VisualSearchAPI::ReadFindAnswer(const std::string& body) {
    if (body.empty()) return nullptr;
    Debug::Log()("vs resp: " + body);
    auto answer = platform::FromJson<VSProductsResponse>(body);
    // An answer without a product list counts as a failure, while an empty list is a valid result
    // with no hits. The query id is stored only past this check, so a failed find leaves the
    // previous id in place.
    if (!answer || !answer->Products) return nullptr;
    _currentQueryId = answer->QueryId;
    return std::make_shared<std::vector<ProductModel>>(std::move(*answer->Products));
}

// Shared end of both failure paths, the request error and the unreadable answer. Clearing
// _connected also stops tracking until a find sees a network again or an authentication succeeds.
void VisualSearchAPI::FindFailed(const ProductsCallback& callback) {
    ReportVSError("POST REQUEST");
    _connected = false;
    if (callback) callback(nullptr);
}

void VisualSearchAPI::VisualSearchTracking(const std::string& query_id, const std::string& product_id,
                                           const std::string& action, int positionInVSResults) {
    if (!_connected) return;
    std::string url = SearchUrl() + "track";
    Debug::Log()("Sending POST to " + url);
    ApiDownloadChunk().VSTrack(
        url, query_id, product_id, action,
        [](const std::string& body) {
            if (body.empty()) return ReportVSError("POST REQUEST");
            Debug::Log()("vs track: " + body);
        },
        [](const std::string& message, int code) {
            Debug::Log()(message + " " + std::to_string(code));
            ReportVSError("POST REQUEST");
        },
        positionInVSResults);
}

void VisualSearchAPI::VSAuthenticate(const std::string& url, std::function<void(bool)> onResult) {
    if (_connected && onResult) onResult(true);
    if (!url.empty()) _apiUrl = url;
    auto* bridge = platform::ActivityBridge::Current();
    std::string uuid = bridge ? bridge->DeviceUniqueIdentifier() : std::string();
    ApiDownloadChunk().VSAuthenticate(
        engine::SystemInfo::operatingSystem(), uuid,
        [this, onResult](const std::string& body) {
            if (body.empty()) {
                ReportVSError("AUTHENTICATE");
                if (onResult) onResult(false);
                return;
            }
            // The token is read and not kept.
            (void)platform::FromJson<VSAuthenticateResponse>(body);
            // Opens tracking again after a failed find; the next find replaces the value with its
            // own network check.
            _connected = true;
            if (onResult) onResult(true);
        },
        [onResult](const std::string& message, int code) {
            // An unsuccessful answer is not reported; only a request that got none is.
            if (GAManager::Instance && message == "EMPTY CALL") {
                GAManager::Instance->RegisterError(
                    "VS", IsConnected() ? "AUTHENTICATE - ERROR CONNECT" : "AUTHENTICATE - NO INTERNET", message, code);
            }
            if (onResult) onResult(false);
        });
}

void VisualSearchAPI::CancelBoundingLoader() {
    if (boundingLoader) boundingLoader->Abort();
    boundingLoader.reset();
}

}  // namespace zelto

namespace platform {

// Accepts null, an exact case-sensitive name, or a number. Null leaves out untouched, so
// VSProductsResponse keeps its default of OK; the number 1 gives Failed, just as the name does.
// Other names and other JSON types fail the read.
bool JsonCodec<zelto::VSServiceResultStatus>::Read(JsonValue v, zelto::VSServiceResultStatus& out, JsonReadError& err) {
    if (v.IsNull()) return true;
    std::string_view name;
    if (v.GetString(name)) {
        if (name == "OK") return out = zelto::VSServiceResultStatus::OK, true;
        if (name == "Failed") return out = zelto::VSServiceResultStatus::Failed, true;
        return err.Fail("unknown result status");
    }
    int64_t n = 0;
    if (!v.GetInt64(n)) return err.Fail("expected a number or a name");
    out = static_cast<zelto::VSServiceResultStatus>(n);
    return true;
}

}  // namespace platform
