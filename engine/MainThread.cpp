#include "engine/MainThread.h"

#include "engine/Guarded.h"
#include "engine/Log.h"

#include <exception>
#include <string>

namespace engine {

SyncContext::SyncContext() : owner_(std::this_thread::get_id()) {}

bool SyncContext::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    queue_.push_back(std::move(work));
    return true;
}

size_t SyncContext::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
    }
    for (auto& work : batch) GuardedCall("Posted work", nullptr, work);
    return batch.size();
}

void SyncContext::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    queue_.clear();
}

bool SyncContext::IsClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

size_t SyncContext::Pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

namespace MainThread {
namespace {
std::mutex g_mutex;
std::shared_ptr<SyncContext> g_current;

std::shared_ptr<SyncContext> ClosedContext() {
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
