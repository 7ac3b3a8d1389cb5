#pragma once

// The 3D bundle loader of one placed product. It sits on the product container's object, fetches the
// product's model bundle through the bundle cache by address, version and checksum, retries a failed
// attempt after 10 s up to its attempt limit, and raises its finished or error event once the bundle is
// there or has failed for good; the container builds the model from the held bundle and releases it.
// Scene component; main thread.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "platform/BundleCache.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class HttpRequest;
class ModelBundle;
}  // namespace platform

namespace zelto {

enum class AssetLoaderStatus { READY = 0, DOWNLOADING = 1, FINISHED = 2, ERROR = 3, NONE = 4 };
std::string_view NameOf(AssetLoaderStatus status);

// Listeners bound in the scene (Event::Bind) stay; listeners a DownloadBundle call adds go with the next.
using OnDownloadFinished = engine::Event<void()>;

class AssetLoaderController : public engine::Behaviour {
    ENGINE_COMPONENT(AssetLoaderController)

public:
    OnDownloadFinished _onDownloadFinishedEvent;
    OnDownloadFinished _onDownloadErrorEvent;
    int _retryCount = 0;  // scene setting; attempts made so far, never reset
    int _maxRetries = 5;

    AssetLoaderStatus Status() const { return _status; }
    void SetStatus(AssetLoaderStatus status) { _status = status; }
    // The held bundle while FINISHED without an error text; otherwise null.
    std::shared_ptr<platform::ModelBundle> Bundle() const;
    const std::string& Error() const { return _error; }
    bool Loading() const { return _loading; }

    void DownloadBundle(const std::string& assetUrl, int version, uint32_t checksum,
                        std::function<void()> onDownloadFinishedCallback,
                        std::function<void()> onDownloadErrorCallback);
    // A bundle marked as local, or a load by address: version -2, no checksum, no error callback.
    void DownloadBundle(const std::string& assetUrl, std::function<void()> onDownloadFinishedCallback);
    void DestroyAssetBundle();
    // Adds the container's record on this object to the current room.
    void APTCR();
    void ResetError();
    float DownloadProgress() const;
    // A download that bypasses the bundle cache; nothing in the app starts it.
    engine::Routine NewDownloadAssetBundle(std::string uri);

    // Where a bundle address points: "LOCAL:" and relative paths go below the built-in resources and must
    // stay there (empty result otherwise); an http(s) address stays as it is.
    static std::string ResolveAddress(const std::string& url);

    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    engine::Routine DownloadAssetRoutine(std::string url, int version, uint32_t checksum);
    void FailForGood(const std::string& url);
    void RemoveOwnProduct();
    void TrackDownload(const char* contentEvent) const;

    AssetLoaderStatus _status = AssetLoaderStatus::READY;
    std::shared_ptr<platform::ModelBundle> _bundle;
    std::string _assetUrl;
    int _version = -1;
    uint32_t _checksum = 0;
    bool _loading = false;
    std::shared_ptr<platform::BundleRequest> _loader;
    std::string _error;
    bool _removeOnError = false;  // the container still has to leave the room after a final failure
    engine::ConnectionSet codeListeners_;
};

}  // namespace zelto
