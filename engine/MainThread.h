#pragma once

// The engine's synchronization context: the one way work from another thread reaches the main thread.
// Any thread posts; the player loop drains the queue once per frame. A context is captured on the main
// thread (Current()) and kept by the worker, so a post after the engine has shut down is dropped safely.
//
// Outside work (a worker thread, a network request) runs under a ticket of the context it reports to.
// While tickets are open a simulated clock holds, so such work takes no simulated time; and what tickets
// post in one frame is run in the order the tickets were opened, not in the order the threads happened
// to finish, so a simulated run is the same on any machine.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class SyncContext : public std::enable_shared_from_this<SyncContext> {
public:
    // One piece of outside work: open from its start until it has posted its result. Movable; ends when
    // destroyed or on End().
    class Work {
    public:
        Work() = default;
        ~Work() { End(); }
        Work(Work&& other) noexcept { *this = std::move(other); }
        Work& operator=(Work&& other) noexcept;
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;

        // Posts in this work's place in the order of tickets.
        bool Post(std::function<void()> work) const;
        void End();
        bool open() const { return context_ != nullptr; }
        uint64_t order() const { return order_; }

    private:
        friend class SyncContext;
        std::shared_ptr<SyncContext> context_;
        uint64_t order_ = 0;
    };

    SyncContext();

    // Thread-safe. Returns false when the context is closed and the work was dropped. On a thread that
    // runs under a ticket (see ScopedOrder) the post takes that ticket's place.
    bool Post(std::function<void()> work);
    bool Post(std::function<void()> work, uint64_t order);
    // For a thread that runs under no ticket (a simulated server's): posts of one frame without a ticket
    // run in the order of their keys rather than of their arrival.
    bool PostSorted(std::function<void()> work, std::string key);

    // Main thread: runs what was posted before this call, in order. Returns how many ran.
    size_t Drain();
    // Main thread, at the start of each frame of the player loop: from now on, what other threads post
    // waits for the next frame's drain, so a post lands in the same frame however fast its thread was.
    void BeginFrame();

    // Any thread. `what` names the work where a hold limit reports it.
    Work BeginWork(std::string what);
    size_t Busy() const;

    struct OpenWork {
        uint64_t order = 0;
        std::string what;
    };
    // Blocks until no ticket is open, or until each open one has been open for `maxHold` of real time
    // (slow work, such as a request to a server that does not answer, then no longer holds anyone up).
    // Returns the tickets still open then, oldest first: none when idle.
    std::vector<OpenWork> WaitIdle(std::chrono::steady_clock::duration maxHold) const;

    void Close();
    bool IsClosed() const;
    bool IsMainThread() const { return std::this_thread::get_id() == owner_; }
    size_t Pending() const;

private:
    struct Entry {
        uint64_t order;
        std::function<void()> work;
        std::string key;
    };
    bool Push(Entry entry);
    mutable std::mutex mutex_;
    mutable std::condition_variable idle_;
    std::vector<Entry> queue_;
    std::vector<Entry> nextFrame_;
    bool framed_ = false;
    struct Open {
        std::chrono::steady_clock::time_point at;
        std::string what;
    };
    std::map<uint64_t, Open> open_;  // by ticket order
    bool closed_ = false;
    std::thread::id owner_;
};

// Posts from the current thread take the place of `order` while this lives (a worker's job).
class ScopedOrder {
public:
    explicit ScopedOrder(uint64_t order);
    ~ScopedOrder();
    ScopedOrder(const ScopedOrder&) = delete;
    ScopedOrder& operator=(const ScopedOrder&) = delete;

private:
    uint64_t previous_;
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
