#pragma once

// The particle emitter that draws the feature-point dots of a scan: the particles set last, each with a
// position, a size and a start colour, and whether it is playing. The emitter's material and lifetimes
// are scene data that nothing here reads. Main thread.

#include "engine/Component.h"

#include <vector>

#include <glm/glm.hpp>

namespace zelto {

class PointCloudEmitter : public engine::Behaviour {
    ENGINE_COMPONENT(PointCloudEmitter)

public:
    struct Particle {
        glm::vec3 position{0.f};
        glm::vec3 startSize3D{1.f};
        glm::vec4 startColor{1.f};
    };

    void SetParticles(std::vector<Particle> particles) {
        particles_ = std::move(particles);
        playing_ = true;
    }
    const std::vector<Particle>& particles() const { return particles_; }
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }

private:
    std::vector<Particle> particles_;
    bool playing_ = false;
};

}  // namespace zelto
