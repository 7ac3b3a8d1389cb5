/*
 * Cuts a polygon into triangles by shrinking a list of corner indices, R, and collecting each cut
 * corner with its two neighbours in T. A corner can go when it turns counter-clockwise, is
 * straight or has no computable angle, and no other remaining corner lies in its triangle. Each
 * pass removes one corner or ends the loop, so the work is bounded.
 */
#include "roomdesign/EarClipper.h"

#include <algorithm>
#include <cmath>

namespace zelto {
namespace {

float Cross(Vector2z u, Vector2z v) {
    return u.x * v.z - u.z * v.x;
}

float Length(Vector2z a, Vector2z b) {
    return std::hypot(b.x - a.x, b.z - a.z);
}

// Corner b of a reflex-looking turn still counts as convex when its angle cannot be computed: an edge of
// no length, or a cosine that rounding pushed out of range.
bool AngleUndefined(Vector2z a, Vector2z b, Vector2z c) {
    float ab = Length(a, b), bc = Length(b, c), ac = Length(a, c);
    // Law of cosines with the sign turned, which does not affect the range test; an edge of no
    // length gives 0/0, also not a number.
    float cosine = (ac * ac - ab * ab - bc * bc) / (2 * ab * bc);
    return std::isnan(std::acos(cosine));
}

}  // namespace

float EarClipper::Sign(Vector2z p1, Vector2z p2, Vector2z p3) {
    return (p1.x - p3.x) * (p2.z - p3.z) - (p2.x - p3.x) * (p1.z - p3.z);
}

int EarClipper::Sign(float value) {
    if (value > 0) return 1;
    if (value < 0) return -1;
    return 0;
}

bool EarClipper::IntersectsTriangle2(Vector2z A, Vector2z B, Vector2z C, Vector2z P) {
    int d1 = Sign(Cross(A - P, B - P));
    int d2 = Sign(Cross(B - P, C - P));
    int d3 = Sign(Cross(C - P, A - P));
    return d1 == d2 && d2 == d3;
}

std::vector<int> EarClipper::Triangulate(const std::vector<Vector2z>& P) {
    if (P.size() < 3) return {};
    std::vector<int> R(P.size());
    for (size_t i = 0; i < R.size(); ++i) R[i] = static_cast<int>(i);
    std::vector<int> T;

    while (R.size() >= 4) {
        bool clipped = false;
        for (size_t i = 0; i < R.size(); ++i) {
            int a = R[i], b = R[(i + 1) % R.size()], c = R[(i + 2) % R.size()];
            bool candidate = Sign(P[a], P[b], P[c]) >= 0 || AngleUndefined(P[a], P[b], P[c]);
            if (!candidate) continue;
            bool ear = true;
            for (int p : R) {
                if (p == a || p == b || p == c) continue;
                if (IntersectsTriangle2(P[a], P[b], P[c], P[p])) {
                    ear = false;
                    break;
                }
            }
            if (!ear) continue;
            T.insert(T.end(), {a, b, c});
            // b may have wrapped round to the front of R, so it is found by value; each index
            // occurs once.
            R.erase(std::find(R.begin(), R.end(), b));
            clipped = true;
            break;
        }
        if (!clipped) break;
    }
    T.insert(T.end(), {R[0], R[1], R[2]});
    // Reversing also flips each triangle's winding: a counter-clockwise unit square's 0,1,2,0,2,3
    // becomes 3,2,0,2,1,0.
    std::reverse(T.begin(), T.end());
    return T;
}

}  // namespace zelto
