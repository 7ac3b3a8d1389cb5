#pragma once

// A colour gradient of colour keys and alpha keys over 0..1, blended between keys or held at each key
// (fixed mode). Outside its keys a gradient holds the first or last key. Plain data.

#include <glm/glm.hpp>

#include <vector>

namespace engine {

struct GradientColorKey {
    glm::vec4 color{1.f};  // rgb used; alpha comes from the alpha keys
    float time = 0;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

enum class GradientMode { Blend, Fixed };

class Gradient {
public:
    GradientMode mode = GradientMode::Blend;

    // Keys are kept ordered by time; an empty list stands for one white (opaque) key.
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

    glm::vec4 Evaluate(float time) const;

private:
    std::vector<GradientColorKey> colorKeys_{{glm::vec4(1.f), 0.f}, {glm::vec4(1.f), 1.f}};
    std::vector<GradientAlphaKey> alphaKeys_{{1.f, 0.f}, {1.f, 1.f}};
};

}  // namespace engine
