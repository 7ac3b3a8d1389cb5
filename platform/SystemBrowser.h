#pragma once

// The phone's system browser, which opens an address outside the app (shop links, store pages). A
// desktop run opens nothing: the stand-in installed by default records every address and tells its
// listeners (the trace). Main thread only.

#include "engine/Event.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SystemBrowser {
public:
    virtual ~SystemBrowser() = default;
    virtual void OpenURL(std::string_view url) = 0;

    // An "http://" or "https://" address with a host: the only kind the app hands to the browser.
    static bool IsWebAddress(std::string_view url);

    static SystemBrowser& Instance();
    static void Install(std::shared_ptr<SystemBrowser> browser);
};

class RecordingSystemBrowser : public SystemBrowser {
public:
    // Raised with every address as it is recorded.
    engine::Event<void(const std::string&)> OnOpen;

    void OpenURL(std::string_view url) override {
        opened_.emplace_back(url);
        OnOpen.Raise(opened_.back());
    }
    const std::vector<std::string>& opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
};

}  // namespace platform
