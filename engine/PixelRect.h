#pragma once

namespace engine {

// A rectangle of a picture's pixels counted from its bottom-left corner, as ReadPixels takes them.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

}  // namespace engine
