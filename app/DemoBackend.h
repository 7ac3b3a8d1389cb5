#pragma once

// `zelto demo`'s back end: sim::Backend on 127.0.0.1 over the demo data, with a fresh password and salt
// for this run, and the built-in resources that point the app at it: "backendurls", "kp" and the
// fallback translations "Languages/en-us". The key pair goes only into the run's own resources folder;
// neither it nor anything the back end holds reaches the trace.
//
// LoadTrace writes the start-up load's events and the back end's requests to the trace. Requests are
// answered on the server's threads; their lines are handed to the main thread first.

#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/Result.h"
#include "sim/Backend.h"
#include "sim/Trace.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

namespace zelto::app {

class DemoBackend {
public:
    // Starts the back end over `simData` (sim/data) and writes the resources into `resources`. The port
    // is kept with the app's data folder `data` and taken again by the next run on that folder, since the
    // catalogue the app caches there names its addresses. `adjust`, when given, changes the back end's
    // options before it starts (a benchmark's catalogue of its own).
    static engine::Result<std::unique_ptr<DemoBackend>> Start(
        const std::filesystem::path& simData, const std::filesystem::path& resources, const std::filesystem::path& data,
        const std::function<void(sim::BackendOptions&)>& adjust = {});
    // The same when `wanted` (`zelto demo`), else no back end (null) and nothing written.
    static engine::Result<std::unique_ptr<DemoBackend>> StartIf(bool wanted, const std::filesystem::path& simData,
                                                                const std::filesystem::path& resources,
                                                                const std::filesystem::path& data);

    // The file in the data folder that keeps the port.
    static constexpr const char* kPortFile = "zelto-backend-port.txt";
    ~DemoBackend();

    sim::Backend& backend() { return *backend_; }

private:
    explicit DemoBackend(std::unique_ptr<sim::Backend> backend) : backend_(std::move(backend)) {}
    std::unique_ptr<sim::Backend> backend_;
};

class LoadTrace {
public:
    // Subscribes to the load's events; with a back end, also to its requests. Build the scene first.
    LoadTrace(engine::Engine& engine, sim::Trace& trace, DemoBackend* backend);
    ~LoadTrace();
    LoadTrace(const LoadTrace&) = delete;
    LoadTrace& operator=(const LoadTrace&) = delete;

private:
    DemoBackend* backend_;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    engine::ConnectionSet connections_;
};

}  // namespace zelto::app
