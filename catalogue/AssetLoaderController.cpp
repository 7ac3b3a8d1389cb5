/*
 * Fetches the model bundle of one product and tells listeners whether it arrived. DownloadBundle
 * only stores the request and sets _loading; Update then starts DownloadAssetRoutine and, on
 * seeing FINISHED or ERROR, raises the matching event and clears _loading. The routine retries
 * until its count is used up, after which FailForGood marks the product for removal. Setting the
 * status to NONE cancels the routine, which looks at it around its waits. NewDownloadAssetBundle
 * is a separate road that raises the finished event itself and retries without limit.
 */
#include "catalogue/AssetLoaderController.h"

#include "ar/RoomController.h"
#include "catalogue/LanguageController.h"
#include "core/Debug.h"
#include "core/SoundManager.h"
#include "core/TilkController.h"
#include "engagement/ChatController.h"
#include "engagement/TealiumInitializer.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "placement/ProductObjectContainer.h"
#include "platform/HttpClient.h"
#include "platform/ModelBundle.h"

#include <filesystem>
#include <map>

namespace zelto {

std::string_view NameOf(AssetLoaderStatus status) {
    switch (status) {
        case AssetLoaderStatus::READY:
            return "READY";
        case AssetLoaderStatus::DOWNLOADING:
            return "DOWNLOADING";
        case AssetLoaderStatus::FINISHED:
            return "FINISHED";
        case AssetLoaderStatus::ERROR:
            return "ERROR";
        case AssetLoaderStatus::NONE:
            return "NONE";
    }
    return "NONE";
}

std::shared_ptr<platform::ModelBundle> AssetLoaderController::Bundle() const {
    // FINISHED alone is not enough: NewDownloadAssetBundle records the error of a failed attempt
    // without changing the status, and the bundle is withheld until a later attempt clears it.
    return _error.empty() && _status == AssetLoaderStatus::FINISHED ? _bundle : nullptr;
}

void AssetLoaderController::DownloadBundle(const std::string& assetUrl, int version, uint32_t checksum,
                                           std::function<void()> onDownloadFinishedCallback,
                                           std::function<void()> onDownloadErrorCallback) {
    // A bundle still held would make Update report the new request as finished at once, with the
    // old model.
    if (_bundle) DestroyAssetBundle();
    // Left at ERROR, the status would send the next Update into its error branch, and the new
    // callbacks would hear of the previous failure.
    if (_status == AssetLoaderStatus::ERROR) {
        _status = AssetLoaderStatus::READY;
        _error.clear();
    }
    _assetUrl = assetUrl;
    _version = version;
    _checksum = checksum;
    // Callbacks of the former request are dropped, so they do not fire for this one. Listeners
    // subscribed elsewhere are kept.
    codeListeners_.Clear();
    if (onDownloadFinishedCallback)
        codeListeners_ += _onDownloadFinishedEvent.Subscribe(std::move(onDownloadFinishedCallback));
    if (onDownloadErrorCallback) codeListeners_ += _onDownloadErrorEvent.Subscribe(std::move(onDownloadErrorCallback));
    _loading = true;
}

void AssetLoaderController::DownloadBundle(const std::string& assetUrl,
                                           std::function<void()> onDownloadFinishedCallback) {
    DownloadBundle(assetUrl, -2, 0, std::move(onDownloadFinishedCallback), nullptr);
}

// The status is left alone. FINISHED without a bundle is a state Update knows: with _loading set
// it starts a new download.
void AssetLoaderController::DestroyAssetBundle() {
    if (!_bundle) return;
    _bundle->Unload(false);
    _bundle.reset();
}

void AssetLoaderController::APTCR() {
    engine::PlatformLog::Log("INVOKING ADDPRODUCTTOCURRENTROOM");
    auto* container = gameObject().GetComponent<ProductObjectContainer>();
    if (container && RoomController::instance)
        RoomController::instance->AddProductToCurrentRoom(container->ProductObject());
}

void AssetLoaderController::ResetError() {
    _status = AssetLoaderStatus::READY;
    _error.clear();
}

// The states in the default branch count as full, so a progress display also completes on an
// error. While DOWNLOADING, the pause between two attempts has no loader and reads as 0.
float AssetLoaderController::DownloadProgress() const {
    switch (_status) {
        case AssetLoaderStatus::DOWNLOADING:
            return _loader ? _loader->progress() : 0.f;
        case AssetLoaderStatus::READY:
            return 0.f;
        default:
            return 1.f;
    }
}

// Web addresses pass through unchanged, and a local name becomes a full path below the resources
// folder. An empty result means the name was refused, which both download routines turn into a
// failed request.
std::string AssetLoaderController::ResolveAddress(const std::string& url) {
    namespace fs = std::filesystem;
    std::string path;
    // The marker is cut out wherever it stands, and it is looked for before "http":
    // "LOCAL:chairs/a.bundle" becomes "chairs/a.bundle".
    if (auto local = url.find("LOCAL:"); local != std::string::npos) {
        path = url.substr(0, local) + url.substr(local + 6);
    } else if (!url.starts_with("http")) {
        path = url;
    } else {
        return url;
    }
    // A bundle path from the catalogue may only name a file below the built-in resources.
    fs::path folder = engine::Application::resourcesPath();
    fs::path relative(path);
    // Joining an absolute path to a folder discards the folder, so such names are refused before
    // the join.
    if (path.empty() || relative.is_absolute() || relative.has_root_name()) return {};
    fs::path full = folder / relative;
    // A relative name can still climb out with "..", so the joined path is tested as well.
    if (!platform::ModelBundle::IsInsideFolder(folder, full)) return {};
    return full.string();
}

void AssetLoaderController::Update() {
    if (!_loading) return;
    if (_status == AssetLoaderStatus::READY || _status == AssetLoaderStatus::FINISHED) {
        // The routine sets DOWNLOADING before its first wait, and this branch is not entered in
        // that state, so later frames do not start a second one.
        if (!_bundle) StartCoroutine(DownloadAssetRoutine(_assetUrl, _version, _checksum));
        if (_status == AssetLoaderStatus::FINISHED && _bundle) {
            _onDownloadFinishedEvent.Raise();
            Debug::Log()("[AssetLoader] Finished downloading.");
            TrackDownload("product_downloaded_success");
            if (SoundManager::instance)
                SoundManager::instance->PlaySound(SoundManager::SoundType::FurnitureAppear, 1, 1, 0);
            _loading = false;
        }
    } else if (_status == AssetLoaderStatus::ERROR) {
        Debug::Log()("[AssetLoader] Error: " + _error);
        _onDownloadErrorEvent.Raise();
        if (_bundle) TrackDownload("product_downloaded_fail");
        if (SoundManager::instance) SoundManager::instance->PlaySound(SoundManager::SoundType::RemoveProduct, 1, 1, 0);
        _loading = false;
        // The product whose bundle failed leaves the room, not whichever product happens to be active.
        // Done after the error event, as it removes this loader's own object at the end of the frame.
        if (_removeOnError) {
            // Cleared first, so the removal happens once for each final failure.
            _removeOnError = false;
            RemoveOwnProduct();
        }
    }
}

void AssetLoaderController::RemoveOwnProduct() {
    auto* container = gameObject().GetComponent<ProductObjectContainer>();
    auto* rooms = RoomController::instance;
    if (!container || !rooms) return;
    auto* hub = TilkController::instance;
    if (hub && hub->ActiveProductObjectContainer() == container) {
        rooms->DeleteProductFromCurrentRoom();  // the active product's road: sound, removal, live view
        return;
    }
    // Another product is active meanwhile: it stays; only this one goes.
    rooms->RemoveProductFromCurrentRoom(container->ProductObject().get());
    // Destruction waits for the end of the frame; switching the object off hides it right away.
    gameObject().SetActive(false);
    gameObject().scene().Destroy(gameObject());
}

// The argument is ignored, so leaving and returning are treated alike: a product still downloading
// is given up and its object removed.
void AssetLoaderController::OnApplicationPause(bool) {
    Debug::Log()("status: " + std::string(NameOf(_status)));
    if (_status == AssetLoaderStatus::DOWNLOADING) {
        // Tells DownloadAssetRoutine to stop at its next check instead of storing a bundle for an
        // object about to go.
        _status = AssetLoaderStatus::NONE;
        gameObject().scene().Destroy(gameObject());
    }
}

void AssetLoaderController::FailForGood(const std::string& url) {
    _status = AssetLoaderStatus::ERROR;
    Debug::Log()("Max retries reached, could not download product: " + url);
    // Only a mark: Update raises the error event first and removes the product after it.
    _removeOnError = true;
    if (auto* chat = ChatController::instance) {
        std::string text = LanguageController::Instance()
                               ? LanguageController::Instance()->GetTranslation("popup_message_10")
                               : std::string("popup_message_10");
        // The popup callback may run after the chat controller is gone, so it holds a checked
        // reference instead of the plain pointer.
        engine::Ref<ChatController> chatRef(chat);
        chat->DestroyPopup([chatRef, text] {
            if (chatRef) chatRef->CreateNewPopup(text, POPUPTYPE::NONE, true, nullptr);
        });
    }
}

// The arguments are copies because DownloadBundle may overwrite the members they came from while
// this routine is suspended.
engine::Routine AssetLoaderController::DownloadAssetRoutine(std::string url, int version, uint32_t checksum) {
    for (;;) {
        // Tested before each attempt, so the first try is not counted as a retry: with _maxRetries
        // at 3 and the count starting at 0, four attempts run and the fifth test, 4 > 3, gives up.
        if (_retryCount > _maxRetries) {
            FailForGood(url);
            co_return;
        }
        ++_retryCount;
        _status = AssetLoaderStatus::DOWNLOADING;
        std::string address = ResolveAddress(url);
        if (address.empty()) {
            // A refused name is treated like a failed download and goes through the same pauses
            // and retries.
            _loader = platform::BundleCache::Failed("bundle path outside the asset folder: " + url);
        } else if (address.starts_with("http")) {
            _loader = platform::BundleCache::LoadFromCacheOrDownload(address, version, checksum);
        } else {
            _loader = platform::BundleCache::LoadFromFile(address, checksum);
        }
        for (;;) {
            // Looked at before the loader, so a cancelled download ends even if its bundle has
            // just arrived.
            if (_status == AssetLoaderStatus::NONE) co_return;
            if (_loader->isDone()) break;
            co_await engine::WaitForSeconds(0.1);
        }
        if (_loader->error().empty()) {
            _bundle = _loader->assetBundle();
            _loader.reset();
            _status = AssetLoaderStatus::FINISHED;
            co_return;
        }
        Debug::LogWarning()(_loader->error());
        _loader.reset();
        co_await engine::WaitForSeconds(10);
        // Without this check the next round would set DOWNLOADING over the NONE that cancelled it.
        if (_status == AssetLoaderStatus::NONE) co_return;
    }
}

// Runs apart from Update and its retry count: it tries again every two seconds until a bundle
// arrives, and a refused name is retried in the same way.
engine::Routine AssetLoaderController::NewDownloadAssetBundle(std::string uri) {
    for (;;) {
        std::shared_ptr<platform::BundleRequest> request;
        std::string address = ResolveAddress(uri);
        if (address.empty()) {
            request = platform::BundleCache::Failed("bundle path outside the asset folder: " + uri);
        } else if (!address.starts_with("http")) {
            request = platform::BundleCache::LoadFromFile(address);
        } else {
            // No stored copy: a version no stored file has, and the download is read, not kept.
            request = platform::BundleCache::DownloadUncached(address);
        }
        while (!request->isDone()) co_await engine::WaitForEndOfFrame();
        if (request->error().empty()) {
            _error.clear();
            // Error, bundle and status are all set before the event, so a listener that calls
            // Bundle() already gets the new one.
            _bundle = request->assetBundle();
            _status = AssetLoaderStatus::FINISHED;
            _onDownloadFinishedEvent.Raise();
            co_return;
        }
        engine::PlatformLog::Error("omg " + request->error());
        _error = request->error();
        co_await engine::WaitForSeconds(2);
    }
}

void AssetLoaderController::TrackDownload(const char* contentEvent) const {
    if (!TealiumInitializer::Instance) return;
    platform::AnalyticsData data{{"asset_bundle_id", _bundle ? _bundle->name : std::string()}};
    TealiumInitializer::Instance->TrackEvent({"camera_view"}, "product_listing", "tap", contentEvent, data, "", false);
}

}  // namespace zelto
