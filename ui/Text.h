#pragma once

// A rich-text label. The headless toolkit draws nothing: the text, its font, the right-to-left switch and
// how often its mesh was rebuilt are what the app writes and tests read. Its `<link='ID'>` spans are laid
// out by the stand-in's font metrics (words wrapped to the label's rectangle, the block of lines centred in
// it, as the screen pictures set it), so a screen point can be told which link lies under it.

#include "ui/FontAsset.h"
#include "ui/Graphic.h"

#include <glm/glm.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {

class Text : public Graphic {
    ENGINE_COMPONENT(Text)

public:
    std::string text;
    bool isRightToLeftText = false;
    std::shared_ptr<FontAsset> font;
    float fontSize = 36;
    float lineSpacing = 0;  // added between lines, in the font's units
    // The label's own style, which rich-text tags add to; flags that combine.
    enum FontStyles : unsigned { Normal = 0, Bold = 1, Italic = 2, Underline = 4, LowerCase = 8, UpperCase = 16 };
    unsigned fontStyle = Normal;

    void SetText(std::string value) { text = std::move(value); }
    // Rebuilds the text mesh at once, rather than at the end of the frame.
    void ForceMeshUpdate() { ++meshUpdates_; }
    int meshUpdates() const { return meshUpdates_; }

    // The stand-in's font metrics: every character advances this share of the font size, and a line is
    // this share high (or the font asset's own line height, when it names one) plus `lineSpacing`.
    static constexpr float kAdvanceEm = 0.6f;
    static constexpr float kLineEm = 1.2f;

    // A `<link='ID'>` span of the text: its number in the order the links open, its id, and the screen
    // rectangles of its characters, one per line it covers.
    struct Link {
        int index = 0;
        std::string id;
        std::vector<glm::vec4> boxes;  // x, y, width, height on the screen
    };
    std::vector<Link> Links() const;
    // The link under a screen point, or none (the label's FindIntersectingLink).
    std::optional<Link> FindIntersectingLink(glm::vec2 screenPoint) const;

private:
    int meshUpdates_ = 0;
};

}  // namespace ui
