/*
 * Looks up colour and alpha in two separate key lists through one shared template, then joins the
 * results, so the two lists need not share times or lengths. SetKeys sorts both lists and fills
 * empty ones, which the lookup counts on when it reads the first and last key.
 */
#include "engine/Gradient.h"

#include <algorithm>

namespace engine {
namespace {

// The keyed value at `time`: between two keys blended or, in fixed mode, the later key's.
template <class Key, class Value, class Get>
Value At(const std::vector<Key>& keys, float time, GradientMode mode, Get get) {
    if (time <= keys.front().time) return get(keys.front());
    if (time >= keys.back().time) return get(keys.back());
    // The first key later than `time`; the two returns above leave a key on either side. Keys at
    // 0.2 and 0.6 with time 0.3 blend at t = 0.1 / 0.4 = 0.25.
    auto next = std::ranges::upper_bound(keys, time, {}, &Key::time);
    const Key& b = *next;
    const Key& a = *(next - 1);
    if (mode == GradientMode::Fixed) return get(b);
    float span = b.time - a.time;
    float t = span > 0 ? (time - a.time) / span : 1.f;
    return get(a) + (get(b) - get(a)) * t;
}

}  // namespace

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    if (colorKeys.empty()) colorKeys.push_back({glm::vec4(1.f), 0.f});
    if (alphaKeys.empty()) alphaKeys.push_back({1.f, 0.f});
    // Stable, so keys with equal times keep the order given.
    std::ranges::stable_sort(colorKeys, {}, &GradientColorKey::time);
    std::ranges::stable_sort(alphaKeys, {}, &GradientAlphaKey::time);
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

glm::vec4 Gradient::Evaluate(float time) const {
    glm::vec3 rgb = At<GradientColorKey, glm::vec3>(colorKeys_, time, mode,
                                                    [](const GradientColorKey& k) { return glm::vec3(k.color); });
    float alpha =
        At<GradientAlphaKey, float>(alphaKeys_, time, mode, [](const GradientAlphaKey& k) { return k.alpha; });
    return glm::vec4(rgb, alpha);
}

}  // namespace engine
