#pragma once

// A rich-text label. The headless toolkit draws nothing: the text, its font, the right-to-left switch and
// how often its mesh was rebuilt are what the app writes and tests read. First form.

#include "ui/FontAsset.h"
#include "ui/Graphic.h"

#include <memory>
#include <string>
#include <utility>

namespace ui {

class Text : public Graphic {
    ENGINE_COMPONENT(Text)

public:
    std::string text;
    bool isRightToLeftText = false;
    std::shared_ptr<FontAsset> font;
    float fontSize = 36;
    float lineSpacing = 0;  // added between lines, in the font's units

    void SetText(std::string value) { text = std::move(value); }
    // Rebuilds the text mesh at once, rather than at the end of the frame.
    void ForceMeshUpdate() { ++meshUpdates_; }
    int meshUpdates() const { return meshUpdates_; }

private:
    int meshUpdates_ = 0;
};

}  // namespace ui
