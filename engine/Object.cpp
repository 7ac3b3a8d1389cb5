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

}  // namespace engine
