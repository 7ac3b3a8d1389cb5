/*
 * Holds one source address and one manifest for the whole process and turns a bundle name into a
 * load through the cache. The address has to be set before Initialize, which starts the manifest
 * download; its callback fills the shared state. Until that has succeeded once, LoadBundle hands
 * back requests that have already failed. The state has no lock, so the calls and the callback
 * must run on the same thread.
 */
#include "platform/BundleManager.h"

#include "engine/Log.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"

#include <algorithm>

namespace platform {
namespace {

struct State {
    std::string source;
    std::vector<BundleManager::Entry> manifest;
    bool initialized = false;
};

State& TheState() {
    static State state;
    return state;
}

// Two dots are refused anywhere in the name, so "a..b.glb" fails as well, and so does an empty
// name.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

}  // namespace

void BundleManager::SetSourceAssetBundleURL(std::string url) {
    TheState().source = std::move(url);
}

const std::string& BundleManager::SourceURL() {
    return TheState().source;
}

bool BundleManager::IsInitialized() {
    return TheState().initialized;
}

void BundleManager::Reset() {
    TheState() = State{};
}

std::shared_ptr<BundleManager::Operation> BundleManager::Initialize() {
    if (TheState().source.empty()) return nullptr;
    auto op = std::make_shared<Operation>();
    std::weak_ptr<Operation> weak = op;
    // The address and the file name are joined as they are, so the source must end in a slash:
    // "bundles/" gives "bundles/manifest.json".
    op->request_ = HttpRequest::Create(HttpMethod::Get, TheState().source + "manifest.json", [weak](HttpRequest& r) {
        // This may be null when the caller has dropped the operation; the manifest is stored all
        // the same, and only the reporting at the end needs it.
        auto op = weak.lock();
        const auto& answer = r.Response();
        std::string error;
        if (r.State() != HttpState::Finished || !answer) {
            error = r.ErrorText().empty() ? std::string(ToString(r.State())) : r.ErrorText();
        } else if (!answer->IsSuccess()) {
            error = "HTTP/1.1 " + std::to_string(answer->statusCode) + " " + answer->statusText;
        } else if (auto manifest = FromJson<Manifest>(answer->BodyText()); !manifest) {
            error = "bundle manifest: " + manifest.error().message;
        } else {
            auto& entries = manifest.value().bundles;
            // A refused name costs only its own entry; the rest of the manifest stays usable.
            std::erase_if(entries, [](const Entry& e) { return !IsPlainName(e.name); });
            // The state changes only on this branch, so a failed fetch leaves an earlier manifest
            // in force.
            TheState().manifest = std::move(entries);
            TheState().initialized = true;
        }
        if (!error.empty()) engine::PlatformLog::Warning("bundle manifest not loaded: " + error);
        if (op) {
            op->error_ = error;
            op->done_ = true;
            op->request_.reset();
        }
    });
    op->request_->Send();
    return op;
}

std::vector<std::string> BundleManager::GetAllAssetBundleNames() {
    std::vector<std::string> names;
    for (const auto& e : TheState().manifest) names.push_back(e.name);
    return names;
}

std::shared_ptr<BundleRequest> BundleManager::LoadBundle(const std::string& name) {
    const auto& state = TheState();
    if (!state.initialized) return BundleCache::Failed("the bundle manifest is not loaded");
    // When a name is listed twice, the first entry wins.
    auto it =
        std::find_if(state.manifest.begin(), state.manifest.end(), [&](const Entry& e) { return e.name == name; });
    if (it == state.manifest.end()) return BundleCache::Failed("no bundle of that name in the manifest");
    // The version is part of the cached file's name, so raising it in the manifest makes the next
    // load download afresh.
    return BundleCache::LoadFromCacheOrDownload(state.source + it->name, it->version, it->crc);
}

}  // namespace platform
