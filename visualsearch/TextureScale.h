#pragma once

// Picture helpers of the photo search: bilinear scaling in place with its rows spread over worker threads,
// point rotation, and quarter and half turns of a texture. The texture itself is touched only by the
// calling (main) thread; the workers see colour buffers only.

#include <glm/vec2.hpp>

namespace engine {
class Texture2D;
}

namespace zelto {

// How a captured photo and its crop box are turned before upload.
enum class RotatePosition { None = 0, Portrait = 1, UpsideDown = 2, Left = 3, Right = 4 };

const char* RotatePositionName(RotatePosition position);

class TextureScale {
public:
    // Scales in place to newWidth x newHeight (a side of 0 counts as 1).
    static void Bilinear(engine::Texture2D& texture, int newWidth, int newHeight);
    // The point turned about the centre by the angle (degrees, counter-clockwise in a y-up frame).
    static glm::vec2 RotatePoint(glm::vec2 point, glm::vec2 centre, float degrees);
    // Left turns a quarter counter-clockwise as seen on screen, Right a quarter clockwise, UpsideDown
    // half; None and Portrait leave the texture.
    static void Rotate90Texture(engine::Texture2D& texture, RotatePosition rotation);
};

}  // namespace zelto
