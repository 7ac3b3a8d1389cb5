#pragma once

// The load's worker threads: each runs one job and ends. Their owner joins the ones still running when it
// goes, so a job never outlives what it reports to. Priorities are hints: on Linux a thread's nice value
// is raised for below-normal work, and lowering it for the highest priority needs a privilege a desktop
// run usually lacks, so that hint is tried and then dropped quietly.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zelto {

enum class ThreadPriority { BelowNormal, Normal, Highest };

// Sets the calling thread's priority as far as the system allows; false when it would not.
bool SetCurrentThreadPriority(ThreadPriority priority);

class WorkerThreads {
public:
    WorkerThreads() = default;
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Any thread.
    void Start(ThreadPriority priority, std::function<void()> job);
    // Blocks until every job started so far has ended (tests, shutdown).
    void JoinAll();

    // Jobs running now, over every owner: a simulated run holds its clock while they work.
    static int Running() { return running_.load(); }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::mutex lock_;
    std::vector<Worker> workers_;
    static inline std::atomic<int> running_{0};
};

}  // namespace zelto
