#pragma once

// The floor scan. First form: whether the scan has finished and the freeze of scan handling, as the
// splash reads and releases them; the scan itself comes with the AR subsystem. Scene singleton; main thread.

#include "engine/Component.h"

namespace zelto {

enum class SCANBLOCK { BLOCK = 0, RESUMEONRESET = 1, RESUME = 2, UNBLOCK = 3 };

class ScanningController : public engine::Behaviour {
    ENGINE_COMPONENT(ScanningController)

public:
    static inline ScanningController* instance = nullptr;

    bool IsReady = false;  // the floor scan has finished
    bool IsBlocked() const { return blocked_; }

    void Awake() override { instance = this; }  // the newest one is taken
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    void BlockAR(SCANBLOCK block) { blocked_ = block == SCANBLOCK::BLOCK; }

private:
    bool blocked_ = false;
};

}  // namespace zelto
