#pragma once

// The phone's native list picker: a list of entries shown at a screen rectangle, answered later with the
// chosen entry or a cancel. No such dialog exists on a desktop: the stand-in records the open request, and
// a test or the simulation answers it. Main thread only.

#include "engine/Event.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class ListPicker {
public:
    using Chosen = std::function<void(int index, const std::string& entry)>;
    virtual ~ListPicker() = default;
    // A new request replaces one still open; `onCancel` may be empty.
    virtual void Show(std::vector<std::string> entries, ScreenRect at, Chosen onChosen,
                      std::function<void()> onCancel) = 0;
    // Takes an open list away without an answer.
    virtual void Hide() = 0;

    static ListPicker& Instance();
    static void Install(std::shared_ptr<ListPicker> picker);
};

class RecordingListPicker : public ListPicker {
public:
    // Every request as it is made.
    engine::Event<void(const std::vector<std::string>& entries)> OnShow;

    void Show(std::vector<std::string> entries, ScreenRect at, Chosen onChosen,
              std::function<void()> onCancel) override;
    void Hide() override;
    bool IsOpen() const { return open_; }
    const std::vector<std::string>& Entries() const { return entries_; }
    // Answers the open request; false when none is open or the index is outside the list.
    bool Pick(int index);
    bool Cancel();

private:
    bool open_ = false;
    std::vector<std::string> entries_;
    Chosen onChosen_;
    std::function<void()> onCancel_;
};

}  // namespace platform
