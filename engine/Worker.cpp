#include "engine/Worker.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace engine {

bool SetCurrentThreadPriority(ThreadPriority priority) {
    int nice = 0;
    switch (priority) {
        case ThreadPriority::Lowest:
            nice = 19;
            break;
        case ThreadPriority::BelowNormal:
            nice = 5;
            break;
        case ThreadPriority::Normal:
            nice = 0;
            break;
        case ThreadPriority::Highest:
            nice = -5;
            break;
    }
    auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    return ::setpriority(PRIO_PROCESS, tid, nice) == 0;
}

WorkerGroup::~WorkerGroup() {
    JoinAll();
}

void WorkerGroup::Start(ThreadPriority priority, std::function<void()> job) {
    Start(priority, std::move(job), MainThread::Current());
}

void WorkerGroup::Start(ThreadPriority priority, std::function<void()> job, std::shared_ptr<SyncContext> context) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto ticket = std::make_shared<SyncContext::Work>(context->BeginWork(what_));
    std::lock_guard lock(lock_);
    // Ended workers leave the list, so it stays as short as the work in flight, and the new worker joins
    // them once its own job is done: a thread that has ended its job may not have left yet, and waiting
    // for it here would hold up the caller (mostly the main thread, in the middle of a frame).
    auto ended = std::make_shared<std::vector<Worker>>();
    std::erase_if(workers_, [&](Worker& w) {
        if (!*w.finished) return false;
        ended->push_back(std::move(w));
        return true;
    });
    ++*running_;
    try {
        std::thread thread([priority, job = std::move(job), finished, ticket, running = running_, ended] {
            SetCurrentThreadPriority(priority);
            {
                ScopedOrder order(ticket->order());
                job();
            }
            *finished = true;
            --*running;
            ticket->End();
            for (auto& w : *ended) w.thread.join();
        });
        workers_.push_back(Worker{std::move(thread), std::move(finished)});
    } catch (...) {
        --*running_;
        for (auto& w : *ended) workers_.push_back(std::move(w));
        throw;
    }
}

void WorkerGroup::JoinAll() {
    std::vector<Worker> workers;
    {
        std::lock_guard lock(lock_);
        workers.swap(workers_);
    }
    for (auto& w : workers) {
        if (w.thread.joinable()) w.thread.join();
    }
}

}  // namespace engine
