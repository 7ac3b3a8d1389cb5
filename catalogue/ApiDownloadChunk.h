#pragma once

// The app's small HTTP request class: every plain GET and POST outside the retailer's XML services goes
// through it. Each operation sends one request and, for most kinds, sends it again after a fixed pause
// when it fails, up to `retries` more times; the pause runs on the hub's delayed action queue and the new
// attempt starts on the main thread. Each call ends in exactly one onResult or onError on the main thread;
// nothing is thrown. Create one per request (image loaders keep theirs, to cancel it).

#include "engine/Texture2D.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"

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
    using IndexedResultCallback = std::function<void(const T& result, int index)>;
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
    void GetImg(std::string url, ImageCallback onResult);
    // Aborts the request of the last GetImg if it has not ended yet.
    void Cancel();

    static std::string GetName(int x);

    std::shared_ptr<platform::HttpRequest> _imgHttpRequest;
};

}  // namespace zelto
