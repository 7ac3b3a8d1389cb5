/*
 * Reports errors and events to the platform's analytics client. Both calls write a log warning
 * first and send a hit only in release builds, so a debug build leaves no trace in the statistics.
 */
#include "engagement/GAManager.h"

#include "core/Debug.h"
#include "platform/Analytics.h"

namespace zelto {
namespace {
// Settled at compile time: release means ZELTO_DEBUG_BUILD is 0.
constexpr bool kReleaseBuild = ZELTO_DEBUG_BUILD == 0;
}  // namespace

void GAManager::Start() {
    if (kReleaseBuild) platform::EventHitClient::Instance().StartTracking();
}

void GAManager::RegisterError(const std::string& errorName, const std::string& errorLabel,
                              const std::string& errorDescription, int errorCode) {
    Debug::LogWarning()("Register Error: " + errorName + " L: " + errorLabel + " D: " + errorDescription +
                        " CODE: " + std::to_string(errorCode));
    if (!kReleaseBuild) return;
    // The code is added to the description, so an empty one with code 404 becomes "NOVALUE [404]".
    std::string label =
        (errorDescription.empty() ? std::string("NOVALUE") : errorDescription) + " [" + std::to_string(errorCode) + "]";
    platform::EventHitClient::Instance().SendEvent({"ERROR " + errorName, errorLabel, label, errorCode});
}

void GAManager::RegisterEvent(const std::string& eventName, const std::string& eventData) {
    Debug::LogWarning()("Register Event: " + eventName);
    if (!kReleaseBuild) return;
    platform::EventHitClient::Instance().SendEvent({"EVENT " + eventName, eventData, "", -1});
}

}  // namespace zelto
