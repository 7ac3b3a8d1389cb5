#pragma once

// `zelto run --script FILE --phone2 FILE2`: the second phone of a shared session is a second `zelto`
// process playing FILE2 against this run's built-in back end, its hub, nearby radio and cloud anchors
// (`--shared-with` the back end's address, which serves the radio and the anchors to it), in its own view
// of the same simulated room. Its trace is read from its standard output and merged with this phone's
// into one trace, ordered by simulated time, its lines marked "phone":2 (or "phone=2" as aligned text).
// Main thread, except the reader of the second process's output.

#include "engine/Result.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelto::app {

class SecondPhone {
public:
    // Starts `zelto run --script script --resources resources --shared-with backendUrl` with `extra`
    // options (--pretty, --verbose, --now, --tz) of this run.
    static engine::Result<std::unique_ptr<SecondPhone>> Launch(const std::filesystem::path& script,
                                                               const std::filesystem::path& resources,
                                                               const std::string& backendUrl,
                                                               const std::vector<std::string>& extra);
    ~SecondPhone();
    SecondPhone(const SecondPhone&) = delete;
    SecondPhone& operator=(const SecondPhone&) = delete;

    // The process has ended (its output read to the end).
    bool Ended();
    // Waits for the end (the process is ended when it takes longer than `limitSeconds`); its exit code.
    int Finish(double limitSeconds);

    // This phone's trace text and the second phone's lines as one trace, by simulated time.
    std::string Merge(const std::string& firstPhone, bool pretty);

private:
    SecondPhone() = default;

    int pid_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::string output_;
    bool ended_ = false;
    int exitCode_ = -1;
};

}  // namespace zelto::app
