#pragma once

// The engine's worker threads: each runs one job and ends. A job runs under a ticket of the main thread's
// synchronization context (see SyncContext::Work), so a simulated clock holds while it computes and
// what it posts keeps its place. A group joins the jobs still running when it goes, so a job never
// outlives what it reports to. Priorities are hints: on Linux a thread's nice value is raised for
// below-normal work, and lowering it for the highest priority needs a privilege a desktop run usually
// lacks, so that hint is tried and then dropped quietly.
//
// Workers compute and post; waiting is never a worker's job: a delay is a timer of the loop (Timers).

#include "engine/MainThread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

enum class ThreadPriority { Lowest, BelowNormal, Normal, Highest };

// Sets the calling thread's priority as far as the system allows; false when it would not.
bool SetCurrentThreadPriority(ThreadPriority priority);

class WorkerGroup {
public:
    // `what` names the group's jobs where a hold limit reports them.
    explicit WorkerGroup(std::string what = "a worker job") : what_(std::move(what)) {}
    ~WorkerGroup();
    WorkerGroup(const WorkerGroup&) = delete;
    WorkerGroup& operator=(const WorkerGroup&) = delete;

    // Any thread. The job reports to the running engine's context (or to `context`).
    void Start(ThreadPriority priority, std::function<void()> job);
    void Start(ThreadPriority priority, std::function<void()> job, std::shared_ptr<SyncContext> context);
    // Blocks until every job started so far has ended (tests, shutdown).
    void JoinAll();
    // Jobs of this group running now.
    int Running() const { return running_->load(); }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::string what_;
    std::mutex lock_;
    std::vector<Worker> workers_;
    std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace engine
