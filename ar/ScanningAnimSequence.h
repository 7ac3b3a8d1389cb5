#pragma once

// What the scan hint animations share: when their object is shown they fade the hint image in, wait
// `timeBeforeLoop`, then step through their waypoints forever, `timeOnTarget` apart. Each variant says
// what a step and the per-frame work move. A step after `started` was cleared does nothing; hiding the
// object ends the waits, since the routine goes with it. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

#include <initializer_list>
#include <vector>

namespace ui {
class Image;
}

namespace zelto {

class ScanningAnimSequence : public engine::Behaviour {
public:
    // Scene values.
    float timeOnTarget = 1;
    float timeBeforeLoop = 0;
    engine::Ref<ui::Image> _buttonImage;
    float FadeInTime = 0.3f;
    float FadeOutTime = 0.3f;

    bool started = false;
    int CurrentTarget = 1;  // 0 is the start point

    void OnEnable() override;
    // Sets the hint image's alpha and keeps its colour.
    void ButtonAlphaUpdate(float alpha);

protected:
    // The variant's reset when its object is shown, before the play sequence.
    virtual void OnShown() = 0;
    // The waypoints of one pass of the loop, in order.
    virtual std::vector<int> LoopTargets() const = 0;
    // The tweens a step starts.
    virtual void StartStepTweens() = 0;

    void FadeIn();
    void FadeOut();

    // A variant's value for waypoint `index` from its list in waypoint order; `fallback` past either end.
    template <class T>
    static T ForWaypoint(std::initializer_list<T> values, int index, T fallback) {
        return index >= 0 && index < static_cast<int>(values.size()) ? values.begin()[index] : fallback;
    }

private:
    engine::Routine PlaySequence();
    void StepTo(int target);
};

}  // namespace zelto
