/*
 * Sets up an engine over two temporary folders with an empty "AR" scene, and lets tests step it
 * until a condition holds. The constructor also decides what happens when outside work holds the
 * clock too long.
 */
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zelto::test {

void FailOnHoldLimit(engine::EngineConfig& config) {
    config.holdMaxRealSeconds = kHoldLimitSeconds;
    // ADD_FAILURE marks the test as failed without ending it.
    config.onHoldLimit = [](const std::string& what) { ADD_FAILURE() << "outside work stayed open: " << what; };
}

SteppedScene::SteppedScene(double frameTime, std::optional<double> runOnAfterSeconds) {
    engine::EngineConfig config;
    config.dataPath = data_.path();
    config.resourcesPath = resources_.path();
    config.frameTime = frameTime;
    // With a limit of its own the test gets no onHoldLimit handler, so reaching that limit is not
    // reported as a failure here.
    if (runOnAfterSeconds)
        config.holdMaxRealSeconds = *runOnAfterSeconds;
    else
        FailOnHoldLimit(config);
    engine_ = std::make_unique<engine::Engine>(config);
    engine_->NewScene("AR");
}

SteppedScene::~SteppedScene() {
    // The engine goes while its folders still exist.
    engine_.reset();
}

TilkController& SteppedScene::CreateHub() {
    auto& go = Create("TilkController");
    auto* hub = go.AddComponent<TilkController>();
    return *hub;
}

bool SteppedScene::RunUntilReal(const std::function<bool()>& predicate, double realSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    // The predicate comes before the deadline, so success in the last step still counts, even if
    // that frame ran past the end.
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine_->Step();  // a frame waits by itself for open work (requests, workers)
    }
    return true;
}

}  // namespace zelto::test
