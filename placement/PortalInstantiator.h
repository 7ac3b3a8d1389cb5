#pragma once

// The hidden walk-in showroom that a held add button opens. First form: the hold's flags and the haptic
// pulses while it opens; loading and building the showroom come with its bundle.

#include "engine/Component.h"

namespace zelto {

class AddButton;

class PortalInstantiator : public engine::Behaviour {
    ENGINE_COMPONENT(PortalInstantiator)

public:
    static inline PortalInstantiator* instance = nullptr;

    bool Canceling = false;
    bool StillHolding = false;

    void Awake() override;
    void OnDestroy() override;

    // Remembers the add button, told when the showroom has been built.
    void RegisterDone(AddButton* b) { _addButton = b; }
    void LongPressDetected(int i);
    void Cancel();
    bool IsOpening() const { return _opening; }

private:
    AddButton* _addButton = nullptr;  // owned by its press handler
    bool _opening = false;
    bool _showroomOpen = false;
};

}  // namespace zelto
