/*
 * Turns progress from 0 to 1 into an eased value and converts between easings and their names.
 * Each curve family is supplied in its ease-in form, from which Out and InOut derive the other two
 * by mirroring. Evaluate finds family and form by arithmetic on the enum's value, so the enum,
 * kNames and kIns must keep the same order.
 */
#include "engine/Easing.h"

#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) return t -= 1.5f / d, n * t * t + 0.75f;
    if (t < 2.5f / d) return t -= 2.25f / d, n * t * t + 0.9375f;
    return t -= 2.625f / d, n * t * t + 0.984375f;
}

float InOut(float t, float (*in)(float)) {
    // Runs the curve at double speed, then its mirror image: with Pow2, t = 0.75 gives 1 - 0.25 /
    // 2 = 0.875.
    return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

float Pow2(float t) {
    return t * t;
}
float Pow3(float t) {
    return t * t * t;
}
float Pow4(float t) {
    return t * t * t * t;
}
float Pow5(float t) {
    return t * t * t * t * t;
}
float Expo(float t) {
    return t <= 0 ? 0 : std::pow(2.f, 10 * t - 10);
}
float Circ(float t) {
    return 1 - std::sqrt(1 - t * t);
}
float Back(float t) {
    constexpr float s = 1.70158f;
    // Dips below zero before rising, about -0.088 at t = 0.5, so users of the result must accept
    // values outside 0..1.
    return t * t * ((s + 1) * t - s);
}
float Elastic(float t) {
    if (t <= 0 || t >= 1) return t;
    return -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
}
float Sine(float t) {
    return 1 - std::cos(t * kPi / 2);
}
float Bounce(float t) {
    return 1 - OutBounce(1 - t);
}

float Out(float t, float (*in)(float)) {
    return 1 - in(1 - t);
}

constexpr std::array<std::string_view, 32> kNames = {
    "Linear",    "InSine",     "OutSine",    "InOutSine",    "InQuad",     "OutQuad",   "InOutQuad",   "InCubic",
    "OutCubic",  "InOutCubic", "InQuart",    "OutQuart",     "InOutQuart", "InQuint",   "OutQuint",    "InOutQuint",
    "InExpo",    "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",    "InOutCirc", "InBack",      "OutBack",
    "InOutBack", "InElastic",  "OutElastic", "InOutElastic", "InBounce",   "OutBounce", "InOutBounce", "Spring",
};

std::string Lower(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != '_' && c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    using F = float (*)(float);
    auto family = [&](F in, int variant) { return variant == 0 ? in(t) : variant == 1 ? Out(t, in) : InOut(t, in); };
    int index = static_cast<int>(ease);
    if (ease == Ease::Linear) return t;
    if (ease == Ease::Spring) {
        return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1.f - t, 2.2f) + t) * (1.f + 1.2f * (1.f - t));
    }
    // InOutCubic is 9, so group 2 picks Pow3 and variant 2 picks InOut. Linear and Spring must
    // have returned before this: Spring, at 31, would give group 10, past the table's end.
    int group = (index - 1) / 3, variant = (index - 1) % 3;
    static constexpr F kIns[] = {Sine, Pow2, Pow3, Pow4, Pow5, Expo, Circ, Back, Elastic, Bounce};
    return family(kIns[group], variant);
}

std::optional<Ease> EaseFromName(std::string_view name) {
    std::string key = Lower(name);
    // "Ease_In Quad" is "easeinquad" by now and becomes "inquad"; a bare "ease" stays as it is and
    // matches nothing.
    if (key.rfind("ease", 0) == 0 && key.size() > 4) key = key.substr(4);
    if (key == "linear" || key == "easelinear") return Ease::Linear;
    for (size_t i = 0; i < kNames.size(); ++i)
        if (Lower(kNames[i]) == key) return static_cast<Ease>(i);
    return std::nullopt;
}

std::string_view EaseName(Ease ease) {
    // The value must be one of the listed easings, as it indexes the table directly.
    return kNames[static_cast<size_t>(ease)];
}

}  // namespace engine
