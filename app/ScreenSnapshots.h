#pragma once

// Pictures of the phone's screen for a person to look at: the AR camera view (the camera picture with
// the placed models) and over it the visible UI, written as numbered PNG files into one folder, one a
// moment after every view change (so the new view's buttons have come in) and one at each
// `snapshot NAME` line of a session script. Nothing is drawn unless a picture is due. Tooling of the
// `zelto` program; main thread. The run's contact sheet (index.html in the folder) lists every picture with
// the trace lines that led to it.

#include "app/ContactSheet.h"
#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/Result.h"
#include "sim/SessionScript.h"
#include "sim/Trace.h"

#include <filesystem>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zelto::app {

class ScreenText;

class ScreenSnapshots {
public:
    // How long after a view change its picture is taken, unless the next change comes first.
    static constexpr double kSettleSeconds = 0.75;

    // Subscribes to the scene's view machines as they are now (build the scene first). Without a folder
    // nothing is drawn and `snapshot` lines do nothing.
    ScreenSnapshots(engine::Engine& engine, sim::Trace& trace, std::filesystem::path folder);
    ~ScreenSnapshots();
    ScreenSnapshots(const ScreenSnapshots&) = delete;
    ScreenSnapshots& operator=(const ScreenSnapshots&) = delete;

    // Adds the verb `snapshot NAME`.
    void Register(sim::SessionRunner& runner);
    // Draws the screen now and writes it as the next picture, named NAME; returns the file. A picture of a
    // view that was left before it settled says so in its trace line ("transition"), as its screen may
    // still be moving.
    engine::Result<std::filesystem::path> Take(const std::string& name, bool transition = false);
    // Takes a picture still due and writes the contact sheet (at the end of a run).
    void Flush();

    int written() const { return written_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    struct Due {
        std::string name;
        double at = 0;
        bool transition = false;
    };
    void OnViewChanged(const std::string& view);
    void OnFrameRendered();
    void TakeFront();
    // Takes every picture still due, now.
    void TakeDue();

    engine::Engine& engine_;
    sim::Trace& trace_;
    std::filesystem::path folder_;
    // Pictures still to take, oldest first; a view left before its picture settled is taken with the next
    // frame as drawn (laid out), never in the middle of a frame.
    std::deque<Due> due_;
    int written_ = 0;
    int64_t lastFrame_ = -1;
    std::unique_ptr<ScreenText> text_;
    ContactSheet sheet_;
    // The trace lines since the last picture; log lines come from any thread.
    std::mutex linesMutex_;
    std::vector<std::string> lines_;
    engine::ConnectionSet connections_;
};

}  // namespace zelto::app
