#pragma once

// The haptic-feedback plug-in: short impacts of three strengths. A desktop has no motor, so the stand-in
// installed by default records each impact for tests and the trace. Main thread only.

#include <memory>
#include <vector>

namespace platform {

enum class HapticImpact { Light, Medium, Heavy };

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void TriggerImpact(HapticImpact impact) = 0;

    static Haptics& Instance();
    static void Install(std::shared_ptr<Haptics> haptics);
};

class RecordingHaptics : public Haptics {
public:
    void TriggerImpact(HapticImpact impact) override { impacts_.push_back(impact); }
    const std::vector<HapticImpact>& impacts() const { return impacts_; }
    void Clear() { impacts_.clear(); }

private:
    std::vector<HapticImpact> impacts_;
};

}  // namespace platform
