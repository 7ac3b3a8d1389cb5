#pragma once

// The app's small HTTP request class: every plain GET and POST outside the retailer's XML services goes
// through it. Each operation sends one request and, for most kinds, sends it again after a fixed pause
// when it fails, up to `retries` more times; the pause runs on the hub's delayed action queue and the new
// attempt starts on the main thread. Each call ends in exactly one onResult or onError on the main thread;
// nothing is thrown. Create one per request (image loaders keep theirs, to cancel it).
//
// The visual-search builders (VSPost, VSTrack, VSAuthenticate) send once and never retry; only a find
// refused for its corpus is posted again, once per corpus not yet tried. Their requests' headers are
// logged in debug builds only, with the token left out; the client secret is never logged.

#include "engine/Texture2D.h"
#include "platform/HttpClient.h"
#include "platform/ImageCache.h"
#include "platform/Json.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace zelto {

class ApiDownloadChunk {
public:
    class SessionJson {
    public:
        std::string platform;
        std::string uuid;

        SessionJson() = default;
        SessionJson(std::string platform, std::string uuid) : platform(std::move(platform)), uuid(std::move(uuid)) {}
        static constexpr auto fields = std::tuple{platform::Field("platform", &SessionJson::platform),
                                                  platform::Field("uuid", &SessionJson::uuid)};
    };

    using ErrorCallback = std::function<void(const std::string& message, int status)>;
    using TextCallback = std::function<void(const std::string& text)>;
    using BytesCallback = std::function<void(const std::vector<uint8_t>& bytes)>;
    using ImageCallback = std::function<void(std::shared_ptr<engine::Texture2D> texture)>;
    template <class T>
    // The result by value: a large body is handed on without another copy.
    using IndexedResultCallback = std::function<void(T result, int index)>;
    using IndexedErrorCallback = std::function<void(const std::string& message, int status, int index)>;
    using ProgressCallback = std::function<void(float received)>;

    // T is std::string (the body as text) or std::vector<uint8_t> (the body bytes).
    template <class T>
    void Get(std::string url, std::string token, int index, IndexedResultCallback<T> onResult,
             IndexedErrorCallback onError, std::string contentType, ProgressCallback onProgress, int retries);
    void GetXml(std::string url, BytesCallback onResult, ErrorCallback onError, int retries);
    void BGet(std::string url, std::string xcookie, TextCallback onResult, ErrorCallback onError, int retries);
    void GenericByteGet(std::string url, BytesCallback onResult, ErrorCallback onError, int retries);
    void GenericGet(std::string url, TextCallback onResult, ErrorCallback onError, int retries);
    void BPost(std::string url, std::string authKey, std::string authValue, std::string data, TextCallback onResult,
               ErrorCallback onError, int retries);
    void BPost(std::string url, std::string xcookie, std::string data, TextCallback onResult, ErrorCallback onError,
               int retries);
    void BPost(std::string url, std::string data, TextCallback onResult, ErrorCallback onError, int retries);

    // The picture at url, or no texture (failure, a web page instead of a picture, or Cancel). No retry.
    // A picture fetched before in this run is delivered before this returns (platform::ImageCache).
    void GetImg(std::string url, ImageCallback onResult);
    // The last GetImg, when it has not ended yet, ends now with no texture (on a later turn of the loop).
    void Cancel();

    static std::string GetName(int x);

    // ---- visual search ----
    using RequestPtr = std::shared_ptr<platform::HttpRequest>;
    // The corpora one search has sent so far; shared by its re-posts.
    using CorpusList = std::shared_ptr<std::vector<std::string>>;

    // The find request: the crop box (normalised, origin top left), the JPEG "img.jpg" and the corpus of
    // overrideLocale, or of the hub's locale when it is empty. The handle is the first post's only.
    RequestPtr VSPost(std::string url, std::string authorization, std::vector<uint8_t> imageData, glm::vec2 leftTop,
                      glm::vec2 rightBottom, TextCallback onResult, ErrorCallback onError, CorpusList checkedLocales,
                      std::string overrideLocale);
    // The older find form: the JPEG as "image_file" and the hub's locale as it is.
    RequestPtr VSPost(std::string url, std::string authorization, std::vector<uint8_t> data, std::string filename,
                      TextCallback onResult, ErrorCallback onError);
    // One interaction with a result; nothing is sent without a query id and a product id.
    void VSTrack(std::string url, std::string query_id, std::string product_id, std::string action,
                 TextCallback onResult, ErrorCallback onError, int positionInVSResults);
    // The vendor's token request, to the host of the built-in resource "vstokenhost".
    RequestPtr VSAuthenticate(std::string platform, std::string uuid, TextCallback onResult, ErrorCallback onError);

    // "en-us" gives "en-US".
    static std::string VSCorpus(const std::string& locale);
    static std::string VSAction(const std::string& action);
    // A crop-box number: up to 7 significant digits, "." as the decimal separator in every locale.
    static std::string VSNumber(float value);
    // The next corpus to try after a refusal: the first market of the country of the hub's locale not yet
    // tried, else "en-US". The visual-search component's rule, kept here beside its one caller.
    static std::string OverrideLocale(const std::vector<std::string>& checkedLocales);

    std::shared_ptr<platform::ImageCache::Ticket> _imgTicket;
    // Whether this object still lives: a kept picture is handed over inside GetImg, and its receiver may
    // let go of this object there.
    struct Life {
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
        Life() = default;
        Life(const Life&) : Life() {}
        Life& operator=(const Life&) { return *this; }
        ~Life() { *alive = false; }
    } _life;
};

}  // namespace zelto
