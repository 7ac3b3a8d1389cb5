/*
 * Builds and evaluates keyframe curves. The constructor and AddKey keep the keys sorted by time,
 * and Evaluate relies on that order for its binary search and its clamping at both ends.
 */
#include "engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Stable, so keys with equal times keep the order they were given in.
    std::ranges::stable_sort(keys_, {}, &Keyframe::time);
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    float span = timeEnd - timeStart;
    // With the slope as both inner tangents the cubic becomes a straight line: from (0, 0) to (2,
    // 10) the slope is 5 and time 1 gives 5. A zero span would divide by zero, so it gets slope 0.
    float slope = span != 0 ? (valueEnd - valueStart) / span : 0.f;
    return AnimationCurve({{timeStart, valueStart, 0, slope}, {timeEnd, valueEnd, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    return AnimationCurve({{timeStart, valueStart, 0, 0}, {timeEnd, valueEnd, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve({{timeStart, value, 0, 0}, {timeEnd, value, 0, 0}});
}

int AnimationCurve::AddKey(Keyframe key) {
    // A key whose time is already present goes behind the existing ones.
    auto at = std::ranges::upper_bound(keys_, key.time, {}, &Keyframe::time);
    auto inserted = keys_.insert(at, key);
    return static_cast<int>(inserted - keys_.begin());
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    // Written as a negation so that a NaN time ends here with the first value instead of reaching
    // the search.
    if (!(time > keys_.front().time)) return keys_.front().value;
    if (!(time < keys_.back().time)) return keys_.back().value;
    // The clamps above leave time strictly between the first and last key, so next is neither the
    // beginning nor the end and both neighbours exist.
    auto next = std::ranges::upper_bound(keys_, time, {}, &Keyframe::time);
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    float span = b.time - a.time;
    if (span <= 0) return b.value;
    // An infinite tangent is a step: the segment holds its start value.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    float t = (time - a.time) / span;
    float t2 = t * t, t3 = t2 * t;
    float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    // Tangents are value per unit of time while t runs from 0 to 1, hence the factor span.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace engine
