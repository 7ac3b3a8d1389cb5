#pragma once

// A check that only means something in a browser build; here it says so in the platform log.

#include "engine/Component.h"

namespace zelto {

class testGzipWebGL : public engine::Behaviour {
    ENGINE_COMPONENT(testGzipWebGL)

public:
    void Start() override;
};

}  // namespace zelto
