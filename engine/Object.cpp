#include "engine/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<int64_t> g_nextId{1};
}

Object::Object() : cell_(std::make_shared<Object*>(this)), id_(g_nextId++) {}

Object::~Object() {
    MarkDead();
}

namespace detail {

thread_local CloneSession* CloneSession::active_ = nullptr;

CloneSession::CloneSession() : previous_(active_) {
    active_ = this;
}

CloneSession::~CloneSession() {
    if (!ended_) active_ = previous_;
}

Object* CloneSession::CopyOf(const Object* original) const {
    auto it = copies_.find(original);
    return it == copies_.end() ? nullptr : it->second;
}

void CloneSession::RemapAndEnd() {
    // Remapping assigns Refs; nothing may be noted while the list is walked.
    active_ = previous_;
    ended_ = true;
    for (auto& [ref, fix] : refs_) fix(ref, *this);
    refs_.clear();
}

}  // namespace detail
}  // namespace engine
