#pragma once

// The phone's system browser, which opens an address outside the app (shop links, store pages). A
// desktop run opens nothing: the stand-in installed by default records every address. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SystemBrowser {
public:
    virtual ~SystemBrowser() = default;
    virtual void OpenURL(std::string_view url) = 0;

    static SystemBrowser& Instance();
    static void Install(std::shared_ptr<SystemBrowser> browser);
};

class RecordingSystemBrowser : public SystemBrowser {
public:
    void OpenURL(std::string_view url) override { opened_.emplace_back(url); }
    const std::vector<std::string>& opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
};

}  // namespace platform
