#pragma once

// Named bundles below one source address, and their manifest. The app sets the source address once (the
// folder of the showroom's bundles, from the catalogue); Initialize fetches the manifest, source +
// "manifest.json", {"bundles":[{"name":"portal_android.glb","version":3,"crc":0}]}; LoadBundle then
// fetches a listed bundle through the bundle cache with the manifest's version and CRC. A name is a plain
// file name: one with a "/", a "\" or ".." is refused, so a bundle never comes from outside the folder.
// Main thread.

#include "platform/BundleCache.h"
#include "platform/Json.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class HttpRequest;

class BundleManager {
public:
    struct Entry {
        std::string name;
        int version = 0;
        uint32_t crc = 0;

        static constexpr auto fields =
            std::tuple{platform::Field("name", &Entry::name), platform::Field("version", &Entry::version),
                       platform::Field("crc", &Entry::crc)};
    };
    struct Manifest {
        std::vector<Entry> bundles;
        static constexpr auto fields = std::tuple{platform::Field("bundles", &Manifest::bundles)};
    };

    // The manifest's download: done once the manifest is there or failed.
    class Operation {
    public:
        bool isDone() const { return done_; }
        const std::string& error() const { return error_; }

    private:
        friend class BundleManager;
        bool done_ = false;
        std::string error_;
        std::shared_ptr<HttpRequest> request_;
    };

    static void SetSourceAssetBundleURL(std::string url);
    static const std::string& SourceURL();
    // Fetches the manifest from the source address; null when no source address is set.
    static std::shared_ptr<Operation> Initialize();
    static bool IsInitialized();
    static std::vector<std::string> GetAllAssetBundleNames();
    // The bundle of that manifest name; a request that fails at once for an unknown or unsafe name.
    static std::shared_ptr<BundleRequest> LoadBundle(const std::string& name);
    // Forgets the source and the manifest (tests, and a new start of the app in one process).
    static void Reset();
};

}  // namespace platform
