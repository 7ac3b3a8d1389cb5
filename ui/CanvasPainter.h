#pragma once

// Draws the visible UI of a scene over a picture of the screen: root canvases by sorting order, items in
// hierarchy order, images (sprite or plain colour), raw images (their texture tinted by their colour) and
// texts, each with its colour's alpha times its canvas groups' alpha, clipped by the masks above it.
// Rectangles are drawn axis-aligned. The toolkit sets no text itself: texts are drawn by the text painter
// the program installs (glyphs come from a font library the toolkit does not link); without one, texts
// are left out. Only called when a picture of the screen is asked for. Main thread.
//
// Where the headless toolkit has less than a phone shows, the picture makes up for it so that a person
// can read it: an input field's text is set into the field (the stand-in field has no text component of
// its own), a text whose colour barely differs from what lies under it is drawn in black or white, and
// a button or icon without artwork or text (an item that takes clicks or presses, or whose name ends in
// "Icon" or "Logo") gets its name as a caption.

#include "engine/Texture2D.h"
#include "ui/RectTransform.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace ui {

class CanvasPainter {
public:
    // What a text painter sets: the text (rich text), its size and extra line spacing in canvas units.
    struct TextRun {
        const std::string& text;
        float fontSize = 36;
        float lineSpacing = 0;
    };
    // Draws `run` (in `color`, alpha already combined) into `screen` within `rect`, nothing outside
    // `clip`; both in screen pixels from the bottom-left corner, `scale` = screen pixels per canvas unit.
    // Returns the box of the lines it set (zero size when none).
    using TextPainter = std::function<Rect(engine::Texture2D& screen, const TextRun& run, const Rect& rect,
                                           const Rect& clip, glm::vec4 color, float scale)>;
    static void SetTextPainter(TextPainter painter);
    // The caption a button drawn without artwork (no sprite, or a blank stand-in of one) and without a
    // text of its own gets: its object's name, less "(Clone)" and a closing "Button".
    static std::string CaptionOf(const std::string& objectName);

    // A text as it ended up on the picture: what it says and the box of its lines, unless something
    // opaque was drawn over all of it later.
    struct PaintedText {
        std::string text;
        Rect box;
    };

    // `screen` is Screen::width x Screen::height, top row first. Returns the texts left visible.
    static std::vector<PaintedText> Paint(engine::Scene& scene, engine::Texture2D& screen);
    // The pairs of visible texts whose boxes share more than a sliver.
    static std::vector<std::pair<std::string, std::string>> Overlapping(const std::vector<PaintedText>& texts);

    // Source-over blend of one pixel given from the bottom-left corner; alpha 0..1.
    static void BlendPixel(engine::Texture2D& screen, int x, int y, glm::vec4 color);
};

}  // namespace ui
