/*
 * Runs jobs on threads of their own and keeps each thread until it is joined. Start first clears
 * away workers whose finished flag is set, then adds the new one under the same lock. JoinAll,
 * also called by the destructor, waits for the rest.
 */
#include "catalogue/WorkerThreads.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelto {

bool SetCurrentThreadPriority(ThreadPriority priority) {
    int nice = priority == ThreadPriority::BelowNormal ? 5 : priority == ThreadPriority::Highest ? -5 : 0;
    auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    return ::setpriority(PRIO_PROCESS, tid, nice) == 0;
}

WorkerThreads::~WorkerThreads() {
    JoinAll();
}

void WorkerThreads::Start(ThreadPriority priority, std::function<void()> job) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(lock_);
    // Ended workers are joined here, so the list stays as short as the work in flight.
    std::erase_if(workers_, [](Worker& w) {
        if (!*w.finished) return false;
        w.thread.join();
        return true;
    });
    // Counted before the thread exists, so Running cannot miss a job that is just starting.
    ++running_;
    std::thread thread([priority, job = std::move(job), finished] {
        SetCurrentThreadPriority(priority);
        job();
        *finished = true;
        --running_;
    });
    workers_.push_back(Worker{std::move(thread), std::move(finished)});
}

void WorkerThreads::JoinAll() {
    std::vector<Worker> workers;
    {
        std::lock_guard lock(lock_);
        // Taken out under the lock but joined outside it, so a job that calls Start meanwhile is
        // not blocked.
        workers.swap(workers_);
    }
    for (auto& w : workers) {
        if (w.thread.joinable()) w.thread.join();
    }
}

}  // namespace zelto
