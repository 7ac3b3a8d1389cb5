#include "tests/support/SteppedScene.h"

#include <chrono>

namespace zelto::test {

SteppedScene::SteppedScene(double frameTime, double holdMaxRealSeconds) {
    engine::EngineConfig config;
    config.dataPath = data_.path();
    config.resourcesPath = resources_.path();
    config.frameTime = frameTime;
    // Local servers answer in moments; a test's deliberately slow answer should not cost it long.
    config.holdMaxRealSeconds = holdMaxRealSeconds;
    engine_ = std::make_unique<engine::Engine>(config);
    engine_->NewScene("AR");
}

SteppedScene::~SteppedScene() {
    engine_.reset();
}

TilkController& SteppedScene::CreateHub() {
    auto& go = Create("TilkController");
    auto* hub = go.AddComponent<TilkController>();
    return *hub;
}

bool SteppedScene::RunUntilReal(const std::function<bool()>& predicate, double realSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine_->Step();  // a frame waits by itself for open work (requests, workers)
    }
    return true;
}

}  // namespace zelto::test
