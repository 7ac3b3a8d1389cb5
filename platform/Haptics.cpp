/*
 * Holds the one process-wide haptics object, a RecordingHaptics until Install replaces it;
 * installing null brings back a fresh recorder, so Instance can always dereference.
 */
#include "platform/Haptics.h"

namespace platform {
namespace {
std::shared_ptr<Haptics>& Installed() {
    static std::shared_ptr<Haptics> haptics = std::make_shared<RecordingHaptics>();
    return haptics;
}
}  // namespace

Haptics& Haptics::Instance() {
    return *Installed();
}

void Haptics::Install(std::shared_ptr<Haptics> haptics) {
    Installed() = haptics ? std::move(haptics) : std::make_shared<RecordingHaptics>();
}

}  // namespace platform
