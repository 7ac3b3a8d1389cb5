#pragma once

// The stepped-scene fixture: an engine on the simulated clock with its own data and resources folders.
// Build objects in scene(), call Load(), then drive time with StepFrames, Advance and RunUntil.

#include "core/TilkController.h"
#include "engine/Engine.h"
#include "tests/support/TempDataDir.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelto::test {

// The tests' rule for outside work (requests to local servers, workers, hub calls): it holds the clock
// until it is done, and work still open after kHoldLimitSeconds of real time fails the running test,
// naming the work, since nothing a local server or a worker does takes that long.
inline constexpr double kHoldLimitSeconds = 60;
void FailOnHoldLimit(engine::EngineConfig& config);

class SteppedScene {
public:
    // A test of a server that does not answer passes `runOnAfterSeconds`: work open that long then no
    // longer holds the clock, and the test goes on.
    explicit SteppedScene(double frameTime = 1.0 / 60.0, std::optional<double> runOnAfterSeconds = std::nullopt);
    ~SteppedScene();

    engine::Engine& engine() { return *engine_; }
    engine::Scene& scene() { return engine_->scene(); }
    const std::filesystem::path& dataDir() const { return data_.path(); }
    const std::filesystem::path& resourcesDir() const { return resources_.path(); }
    // Writes a built-in resource file.
    void WriteResource(const std::string& name, const std::string& content) const { resources_.Write(name, content); }

    engine::GameObject& Create(const std::string& name, engine::GameObject* parent = nullptr) {
        return scene().CreateGameObject(name, parent ? &parent->transform() : nullptr);
    }
    // A hub on an object of its own, for code that queues on TilkController::instance.
    TilkController& CreateHub();

    void Load() { engine_->LoadScene(); }
    void StepFrames(int n) { engine_->StepFrames(n); }
    void Advance(double seconds) { engine_->Advance(seconds); }
    // Steps until the predicate holds, at most `limitSeconds` of simulated time.
    bool RunUntil(const std::function<bool()>& predicate, double limitSeconds = 10) {
        return engine_->RunUntil(predicate, limitSeconds);
    }
    // Steps until the predicate holds, bounded in real time: for work of real threads (HTTP, workers),
    // for which each frame waits by the engine's own rule.
    bool RunUntilReal(const std::function<bool()>& predicate, double realSeconds = 10);

private:
    TempDataDir data_{"data"};
    TempDataDir resources_{"resources"};
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace zelto::test
