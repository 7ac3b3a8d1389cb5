#pragma once

// Draws the visible UI of a scene over a picture of the screen: root canvases by sorting order, items in
// hierarchy order, images (sprite or plain colour), raw images (their texture tinted by their colour) and
// texts, each with its colour's alpha times its canvas groups' alpha, clipped by the masks above it.
// Rectangles are drawn axis-aligned. The toolkit sets no text itself: texts are drawn by the text painter
// the program installs (glyphs come from a font library the toolkit does not link); without one, texts
// are left out. Only called when a picture of the screen is asked for. Main thread.

#include "engine/Texture2D.h"
#include "ui/RectTransform.h"

#include <functional>

namespace engine {
class Scene;
}

namespace ui {

class Text;

class CanvasPainter {
public:
    // Draws `text` (in `color`, alpha already combined) into `screen` within `rect`, nothing outside
    // `clip`; both in screen pixels from the bottom-left corner, `scale` = screen pixels per canvas unit.
    using TextPainter = std::function<void(engine::Texture2D& screen, const Text& text, const Rect& rect,
                                           const Rect& clip, glm::vec4 color, float scale)>;
    static void SetTextPainter(TextPainter painter);

    // `screen` is Screen::width x Screen::height, top row first.
    static void Paint(engine::Scene& scene, engine::Texture2D& screen);

    // Source-over blend of one pixel given from the bottom-left corner; alpha 0..1.
    static void BlendPixel(engine::Texture2D& screen, int x, int y, glm::vec4 color);
};

}  // namespace ui
