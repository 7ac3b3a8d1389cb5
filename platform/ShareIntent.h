#pragma once

// The phone's send dialog: an Android send intent (action, stream address, type, text) wrapped in the
// system chooser with a title, started from the app's activity. The desktop has none: the installed
// stand-in records every intent it is asked to start. Main thread.

#include <memory>
#include <string>
#include <vector>

namespace platform {

struct SendIntent {
    std::string action = "android.intent.action.SEND";
    std::string stream;  // the URI of the shared file
    std::string type;
    std::string text;
    std::string chooserTitle;
};

class ShareIntent {
public:
    virtual ~ShareIntent() = default;
    virtual void StartChooser(const SendIntent& intent) = 0;

    static ShareIntent& Instance();
    // Null puts the recording default back.
    static void Install(std::shared_ptr<ShareIntent> share);
};

class RecordingShareIntent : public ShareIntent {
public:
    void StartChooser(const SendIntent& intent) override { started_.push_back(intent); }
    const std::vector<SendIntent>& started() const { return started_; }

private:
    std::vector<SendIntent> started_;
};

}  // namespace platform
