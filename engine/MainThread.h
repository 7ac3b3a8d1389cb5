#pragma once

// The engine's synchronization context: the one way work from another thread reaches the main thread.
// Any thread posts; the player loop drains the queue once per frame. A context is captured on the main
// thread (Current()) and kept by the worker, so a post after the engine has shut down is dropped safely.

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class SyncContext {
public:
    SyncContext();

    // Thread-safe. Returns false when the context is closed and the work was dropped.
    bool Post(std::function<void()> work);

    // Main thread: runs what was posted before this call, in order. Returns how many ran.
    size_t Drain();

    void Close();
    bool IsClosed() const;
    bool IsMainThread() const { return std::this_thread::get_id() == owner_; }
    size_t Pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    bool closed_ = false;
    std::thread::id owner_;
};

namespace MainThread {

// The running engine's context, or an already closed one when no engine runs.
std::shared_ptr<SyncContext> Current();
// Posts to the running engine's context.
bool Post(std::function<void()> work);
bool IsMainThread();

void SetCurrent(std::shared_ptr<SyncContext> context);  // used by the engine

}  // namespace MainThread
}  // namespace engine
