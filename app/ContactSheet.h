#pragma once

// The page that lists a run's pictures of the screen in order, for a person to look through in a
// browser: each picture with its number, name, simulated time and the trace lines since the picture
// before it. One self-contained file, "index.html", beside the pictures it shows (no other file is
// linked). Tooling of the `zelto` program; main thread.

#include "engine/Result.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zelto::app {

class ContactSheet {
public:
    struct Picture {
        int number = 0;
        std::string name;
        std::string file;  // the file name beside the page
        double time = 0;
        std::vector<std::string> trace;
        std::string note;  // what a person should know of it: caught in a transition, texts over each other
    };

    void Add(Picture picture) { pictures_.push_back(std::move(picture)); }
    const std::vector<Picture>& pictures() const { return pictures_; }

    // The page as it stands; `title` heads it.
    std::string Html(const std::string& title) const;
    // Writes the page as `folder`/index.html.
    engine::Result<std::filesystem::path> Write(const std::filesystem::path& folder) const;

private:
    std::vector<Picture> pictures_;
};

}  // namespace zelto::app
