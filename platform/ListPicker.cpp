/*
 * Keeps one process-wide picker, replaceable through Install. The default one records what Show
 * was given, and its Pick and Cancel then play the user's answer by calling the stored callbacks.
 */
#include "platform/ListPicker.h"

namespace platform {
namespace {

std::shared_ptr<ListPicker>& Installed() {
    static std::shared_ptr<ListPicker> picker = std::make_shared<RecordingListPicker>();
    return picker;
}

}  // namespace

ListPicker& ListPicker::Instance() {
    return *Installed();
}

void ListPicker::Install(std::shared_ptr<ListPicker> picker) {
    // A null picker puts a fresh recording one back, so Instance always has an object to
    // dereference.
    Installed() = picker ? std::move(picker) : std::make_shared<RecordingListPicker>();
}

void RecordingListPicker::Show(std::vector<std::string> entries, ScreenRect, Chosen onChosen,
                               std::function<void()> onCancel) {
    open_ = true;
    entries_ = std::move(entries);
    onChosen_ = std::move(onChosen);
    onCancel_ = std::move(onCancel);
    OnShow.Raise(entries_);
}

// Closes without calling either callback.
void RecordingListPicker::Hide() {
    open_ = false;
    onChosen_ = nullptr;
    onCancel_ = nullptr;
}

bool RecordingListPicker::Pick(int index) {
    if (!open_ || index < 0 || index >= static_cast<int>(entries_.size())) return false;
    // Closed before the callback runs, so a Pick or Cancel made inside it returns false.
    open_ = false;
    auto chosen = std::move(onChosen_);
    if (chosen) chosen(index, entries_[index]);
    return true;
}

bool RecordingListPicker::Cancel() {
    if (!open_) return false;
    open_ = false;
    auto cancel = std::move(onCancel_);
    if (cancel) cancel();
    return true;
}

}  // namespace platform
