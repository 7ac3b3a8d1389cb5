#include "platform/Analytics.h"

namespace platform {
namespace {
std::shared_ptr<Analytics>& Installed() {
    static std::shared_ptr<Analytics> analytics = std::make_shared<RecordingAnalytics>();
    return analytics;
}
}  // namespace

Analytics& Analytics::Instance() {
    return *Installed();
}

void Analytics::Install(std::shared_ptr<Analytics> analytics) {
    Installed() = analytics ? std::move(analytics) : std::make_shared<RecordingAnalytics>();
}

}  // namespace platform
