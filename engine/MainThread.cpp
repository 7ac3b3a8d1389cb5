/*
 * Queues closures under a mutex and runs them on the thread that calls Drain, sorted by order
 * number and then by key. BeginWork hands out the order numbers, and ScopedOrder lends one to the
 * current thread through a thread-local that Post reads. WaitIdle watches the table of open
 * tickets, which Work::End shrinks.
 */
#include "engine/MainThread.h"

#include "engine/Guarded.h"
#include "engine/Log.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>

namespace engine {
namespace {
// Starts at 1 because 0 marks a post without a ticket; such posts run ahead of ticketed ones.
std::atomic<uint64_t> g_nextOrder{1};
thread_local uint64_t t_order = 0;
}  // namespace

SyncContext::Work& SyncContext::Work::operator=(Work&& other) noexcept {
    if (this != &other) {
        // The ticket held so far must end first, or its entry would stay in open_ and hold up
        // WaitIdle.
        End();
        context_ = std::move(other.context_);
        order_ = other.order_;
        other.context_ = nullptr;
    }
    return *this;
}

bool SyncContext::Work::Post(std::function<void()> work) const {
    return context_ && context_->Post(std::move(work), order_);
}

void SyncContext::Work::End() {
    // Taking the pointer out makes a second End do nothing, and the local copy keeps the context
    // alive until the notify is done.
    auto context = std::move(context_);
    context_ = nullptr;
    if (!context) return;
    {
        std::lock_guard lock(context->mutex_);
        context->open_.erase(order_);
    }
    context->idle_.notify_all();
}

ScopedOrder::ScopedOrder(uint64_t order) : previous_(t_order) {
    t_order = order;
}

ScopedOrder::~ScopedOrder() {
    // Restoring the earlier value lets scopes nest: order 5 opened inside order 3 falls back to 3.
    t_order = previous_;
}

SyncContext::SyncContext() : owner_(std::this_thread::get_id()) {}

bool SyncContext::Post(std::function<void()> work) {
    return Post(std::move(work), t_order);
}

bool SyncContext::Post(std::function<void()> work, uint64_t order) {
    return Push(Entry{order, std::move(work), {}});
}

bool SyncContext::PostSorted(std::function<void()> work, std::string key) {
    return Push(Entry{0, std::move(work), std::move(key)});
}

bool SyncContext::Push(Entry entry) {
    // Until the first BeginFrame every post goes to queue_; after it, only the main thread's posts
    // still reach the current frame.
    bool main = IsMainThread();
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    (framed_ && !main ? nextFrame_ : queue_).push_back(std::move(entry));
    return true;
}

void SyncContext::BeginFrame() {
    std::lock_guard lock(mutex_);
    framed_ = true;
    for (auto& entry : nextFrame_) queue_.push_back(std::move(entry));
    nextFrame_.clear();
}

size_t SyncContext::Drain() {
    std::vector<Entry> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapped out under the lock but run without it, so work may post again; that lands in the
        // emptied queue_ for a later Drain.
        batch.swap(queue_);
    }
    // Stable, so equal order and key keep their arrival order. Orders 7, 0 with key "b", 3, 0 with
    // key "a" run as "a", "b", 3, 7.
    std::stable_sort(batch.begin(), batch.end(), [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.key < b.key;
    });
    for (auto& entry : batch) GuardedCall("Posted work", nullptr, entry.work);
    return batch.size();
}

SyncContext::Work SyncContext::BeginWork(std::string what) {
    Work work;
    // Needs a context owned by a shared_ptr; the ticket then keeps it alive.
    work.context_ = shared_from_this();
    work.order_ = g_nextOrder++;
    std::lock_guard lock(mutex_);
    open_.emplace(work.order_, Open{std::chrono::steady_clock::now(), std::move(what)});
    return work;
}

size_t SyncContext::Busy() const {
    std::lock_guard lock(mutex_);
    return open_.size();
}

std::vector<SyncContext::OpenWork> SyncContext::WaitIdle(std::chrono::steady_clock::duration maxHold) const {
    std::unique_lock lock(mutex_);
    while (!open_.empty()) {
        // The newest ticket sets the limit: with maxHold 5 s and tickets opened at 0 s and 3 s, it
        // falls at 8 s, when both have had their time.
        auto newest =
            std::max_element(open_.begin(), open_.end(), [](auto& a, auto& b) { return a.second.at < b.second.at; });
        auto deadline = newest->second.at + maxHold;
        if (std::chrono::steady_clock::now() >= deadline) {
            std::vector<OpenWork> overdue;
            for (const auto& [order, open] : open_) overdue.push_back(OpenWork{order, open.what});
            return overdue;
        }
        // Releases the mutex while waiting; each wake-up looks at the table afresh, as tickets may
        // have ended or been opened.
        idle_.wait_until(lock, deadline);
    }
    return {};
}

void SyncContext::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    queue_.clear();
    nextFrame_.clear();
}

bool SyncContext::IsClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

size_t SyncContext::Pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + nextFrame_.size();
}

namespace MainThread {
namespace {
std::mutex g_mutex;
std::shared_ptr<SyncContext> g_current;

std::shared_ptr<SyncContext> ClosedContext() {
    // One shared closed context, so Current gives a usable pointer with no engine running, and
    // posts to it return false.
    static auto closed = [] {
        auto c = std::make_shared<SyncContext>();
        c->Close();
        return c;
    }();
    return closed;
}
}  // namespace

std::shared_ptr<SyncContext> Current() {
    std::lock_guard lock(g_mutex);
    return g_current ? g_current : ClosedContext();
}

bool Post(std::function<void()> work) {
    return Current()->Post(std::move(work));
}

bool IsMainThread() {
    return Current()->IsMainThread();
}

void SetCurrent(std::shared_ptr<SyncContext> context) {
    std::lock_guard lock(g_mutex);
    g_current = std::move(context);
}

}  // namespace MainThread
}  // namespace engine
