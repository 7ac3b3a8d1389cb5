// The showroom's bundle manifest ({"bundles":[{"name":...,"version":...,"crc":...}]}) as the bundle
// manager reads it, and each listed name as a bundle's file name below the showroom's source.

#include "platform/BundleCache.h"
#include "platform/BundleManager.h"
#include "platform/Json.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelto::fuzz::FuzzWorld::Get();
    auto manifest = platform::FromJson<platform::BundleManager::Manifest>(zelto::fuzz::AsText(data, size));
    if (!manifest) return 0;
    for (const auto& entry : manifest.value().bundles) {
        // Whatever the name, its cached file lies in the cache's folder.
        auto file = platform::BundleCache::FileFor("http://127.0.0.1:1/showroom/" + entry.name, entry.version);
        FUZZ_CHECK(file.empty() || file.parent_path() == platform::BundleCache::Folder());
    }
    return 0;
}
