#pragma once

// Sets the UI's texts into pictures of the screen with the system's font through platform/FontMetrics:
// rich-text tags left out, words wrapped to the text's rectangle, lines centred in it; a character the
// font lacks (the chat's emoji) comes from a symbol font when the machine has one. Installed into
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
    // Whether the symbol font was found; without it emoji are left out.
    bool symbolsAvailable() const { return symbols_.has_value(); }

    // The text font at one size and, where there is one, the symbol font beside it.
    struct Fonts {
        std::shared_ptr<platform::FontMetrics> main, symbols;
        // The font that draws `c`: the text font unless only the symbol font has it.
        const platform::FontMetrics& For(char32_t c) const;
    };

private:
    const Fonts* FontsOfSize(int pixels);

    std::optional<std::filesystem::path> font_, symbols_;
    std::map<int, Fonts> sizes_;
};

}  // namespace zelto::app
