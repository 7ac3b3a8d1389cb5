/*
 * Builds the process's single world on first use and ends the run when a check fails. The key pair
 * is written to the resources folder before the engine is made from a config naming that folder,
 * and a scene is open before a target sees the world.
 */
#include "tests/fuzz/FuzzWorld.h"

#include "platform/Cipher.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace zelto::fuzz {

FuzzWorld& FuzzWorld::Get() {
    // Never destroyed, since inputs may run until exit; only its folders are removed then.
    static FuzzWorld* world = [] {
        auto* w = new FuzzWorld;
        // The handler reads the static pointer, which is set once this initialiser returns, well
        // before exit runs it.
        std::atexit([] {
            std::error_code ec;
            for (const auto& folder : {world->data_.path(), world->resources_.path(), world->scratch_.path()})
                std::filesystem::remove_all(folder, ec);
        });
        return w;
    }();
    return *world;
}

FuzzWorld::FuzzWorld() {
    std::string pair = std::string(kPassword) + ";" + std::string(kSalt);
    resources_.Write("kp.txt", platform::Cipher::Base64Encode(platform::AsBytes(pair)));
    engine::EngineConfig config;
    config.dataPath = data_.path();
    config.resourcesPath = resources_.path();
    engine_ = std::make_unique<engine::Engine>(config);
    engine_->NewScene("AR");
}

void CheckFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", condition, file, line);
    std::abort();
}

}  // namespace zelto::fuzz
