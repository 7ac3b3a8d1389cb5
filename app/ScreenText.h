#pragma once

// Sets the UI's texts into pictures of the screen with the system's font through platform/FontMetrics:
// rich-text tags left out, words wrapped to the text's rectangle, lines centred in it. Installed into
// the toolkit's canvas painter for as long as the object lives. Main thread.

#include "platform/FontMetrics.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>

namespace zelto::app {

class ScreenText {
public:
    ScreenText();
    ~ScreenText();
    ScreenText(const ScreenText&) = delete;
    ScreenText& operator=(const ScreenText&) = delete;

    // Whether a font was found; without one texts are left out of the pictures.
    bool available() const { return font_.has_value(); }

private:
    platform::FontMetrics* FontOfSize(int pixels);

    std::optional<std::filesystem::path> font_;
    std::map<int, std::shared_ptr<platform::FontMetrics>> sizes_;
};

}  // namespace zelto::app
