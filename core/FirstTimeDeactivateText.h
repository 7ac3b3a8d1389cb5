#pragma once

// Hides the rich-text label on its item one second after it starts. Main thread only.

#include "engine/Component.h"
#include "engine/Routine.h"

namespace zelto {

class FirstTimeDeactivateText : public engine::Behaviour {
    ENGINE_COMPONENT(FirstTimeDeactivateText)

public:
    void Start() override;

private:
    engine::Routine DisableLater();
};

}  // namespace zelto
