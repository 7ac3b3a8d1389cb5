#pragma once

// The engine's bundle cache, as the start-up load needs it: a model bundle by address and version, read
// from the cache folder in the data folder when that version is there, otherwise downloaded, checked
// against its CRC (when one is given), stored and read. Stored under a name made from a hash of the
// address and the version, so an address never becomes a path; a newer version replaces the older file.
// A stored copy is checked against the CRC again when it is read, so a wrong checksum is never loaded.
// It lives in platform because it downloads through HttpClient and reads through ModelBundle.
//
// Main thread: requests are started there and their state is read there (routines poll it).

#include "platform/ModelBundle.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class HttpRequest;

// One bundle request: done once the bundle is there or the request failed.
class BundleRequest {
public:
    bool isDone() const { return done_; }
    // 0 to 1 while downloading; 1 once done.
    float progress() const { return progress_; }
    // "" on success; otherwise why it failed.
    const std::string& error() const { return error_; }
    const std::shared_ptr<ModelBundle>& assetBundle() const { return bundle_; }
    bool fromCache() const { return fromCache_; }

private:
    friend class BundleCache;
    bool done_ = false;
    bool fromCache_ = false;
    float progress_ = 0;
    std::string error_;
    std::shared_ptr<ModelBundle> bundle_;
    std::shared_ptr<HttpRequest> request_;
};

class BundleCache {
public:
    static std::shared_ptr<BundleRequest> LoadFromCacheOrDownload(const std::string& url, int version,
                                                                  uint32_t crc = 0);
    // A download that is read but not stored, with no CRC check.
    static std::shared_ptr<BundleRequest> DownloadUncached(const std::string& url);
    // A request that has already failed with that error text.
    static std::shared_ptr<BundleRequest> Failed(std::string error);
    // A bundle file of the built-in resources, read at once (done when this returns); `crc` 0: no check.
    static std::shared_ptr<BundleRequest> LoadFromFile(const std::filesystem::path& file, uint32_t crc = 0);
    // The cache folder below the running engine's data folder.
    static std::filesystem::path Folder();
    static std::filesystem::path FileFor(const std::string& url, int version);
    static bool IsVersionCached(const std::string& url, int version);
    static void ClearCache();

private:
    static void Finish(BundleRequest& r, const std::string& address);
    static void Download(const std::shared_ptr<BundleRequest>& r, const std::string& url,
                         const std::filesystem::path& file, uint32_t crc);
};

}  // namespace platform
