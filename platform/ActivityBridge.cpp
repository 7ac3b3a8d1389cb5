#include "platform/ActivityBridge.h"

#include "engine/StaticResets.h"

namespace platform {

namespace {

std::shared_ptr<ActivityBridge>& Slot() {
    static std::shared_ptr<ActivityBridge> slot;
    return slot;
}

[[maybe_unused]] const bool kStaticsReset = engine::StaticResets::Add([] { Slot().reset(); });

}  // namespace

ActivityBridge* ActivityBridge::Current() {
    return Slot().get();
}

void ActivityBridge::SetCurrent(std::shared_ptr<ActivityBridge> bridge) {
    Slot() = std::move(bridge);
}

}  // namespace platform
