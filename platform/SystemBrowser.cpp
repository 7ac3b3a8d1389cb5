#include "platform/SystemBrowser.h"

namespace platform {
namespace {
std::shared_ptr<SystemBrowser>& Installed() {
    static std::shared_ptr<SystemBrowser> browser = std::make_shared<RecordingSystemBrowser>();
    return browser;
}
}  // namespace

SystemBrowser& SystemBrowser::Instance() {
    return *Installed();
}

void SystemBrowser::Install(std::shared_ptr<SystemBrowser> browser) {
    Installed() = browser ? std::move(browser) : std::make_shared<RecordingSystemBrowser>();
}

}  // namespace platform
