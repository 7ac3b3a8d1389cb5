#pragma once

// Ear-clipping triangulation of a floor outline, as room design draws its floor mesh. It clips the
// lowest ear of the remaining polygon and rescans from the start after each clip; when no ear is found it
// stops and closes with the first three remaining corners, so a polygon that turns the other way yields a
// single triangle. Room design tries both orders and keeps the one that clips further. Stateless.

#include "roomdesign/Vector2z.h"

#include <vector>

namespace zelto {

class EarClipper {
public:
    // Triangle corner indices into `points`, three per triangle; empty for fewer than three points.
    static std::vector<int> Triangulate(const std::vector<Vector2z>& points);

    // Twice the signed area of p1 p2 p3: positive when they turn counter-clockwise (x right, z up).
    static float Sign(Vector2z p1, Vector2z p2, Vector2z p3);
    // +1, -1, or 0 for zero and for a value that is not a number.
    static int Sign(float value);
    // P strictly inside ABC: a point on an edge or a corner is not; on a triangle of no area, a point on
    // its line is.
    static bool IntersectsTriangle2(Vector2z A, Vector2z B, Vector2z C, Vector2z P);

    template <class T>
    static std::vector<T> Reverse(std::vector<T> sequence) {
        return {sequence.rbegin(), sequence.rend()};
    }
};

}  // namespace zelto
