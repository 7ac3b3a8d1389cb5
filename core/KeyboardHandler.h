#pragma once

// Keeps a panel (the search box, the postcode bar) riding above the on-screen keyboard: while tracking,
// at each fixed step the panel's world height is its offset plus the keyboard's height when it shows.
// Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/RectTransform.h"

namespace zelto {

class KeyboardHandler : public engine::Behaviour {
    ENGINE_COMPONENT(KeyboardHandler)

public:
    engine::Ref<ui::RectTransform> target;
    float offSet = 0;

    void SetTracking(bool tracking) { _tracking = tracking; }
    bool tracking() const { return _tracking; }

    void FixedUpdate() override;

private:
    bool _tracking = false;
};

}  // namespace zelto
