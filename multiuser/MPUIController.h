#pragma once

// The multi-user set-up's second bus controller (context RudavadOvuvivurView): closing, back, Next, the
// world-map scanning progression, back to the first explanation, and the AR interruption during a
// session; it also owns the common background that several explanation panels share.
// MinimizeFTController serves the minimised view (OnMinimizeView) of a running session. Main thread.

#include "core/App.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

#include <functional>
#include <memory>
#include <string>

namespace zelto {

class AnimationAndSound;
class FiniteStateMachine;
class MPScanningView;

class MPUIController : public engine::Behaviour, public IController {
    ENGINE_COMPONENT(MPUIController)

public:
    enum class MPScanningProgression { HOST_FOLLOW_YELLOW_DOT = 0, SNAPSHOT_OK = 1, SNAPSHOT_TOGGLE = 2 };

    static inline MPUIController* instance = nullptr;

    engine::Ref<FiniteStateMachine> FSM;                     // scene setting
    engine::Ref<AnimationAndSound> AnimateCommonBackground;  // scene setting
    engine::Ref<MPScanningView> ScanningView;                // scene setting
    std::function<void()> cachedInterruptCallback;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    const std::string& filter() const override { return filter_; }
    void SetFilter(std::string filter) override { filter_ = std::move(filter); }
    void OnNotify(BUTTONENUM path, const NotifyData& data) override;

    void CloseMP(bool gotoLiveView);
    bool AnimateInCommonBackground();
    void AnimateOutCommonBackground();
    void TurnUIOff();

private:
    void BackToStart();
    void OnBlueButton(const NotifyData& data);
    void ClearSnapshot();
    void OnInterrupt(bool roomHasProducts, std::function<void()> minimize);
    std::string filter_ = "RudavadOvuvivurView";
    engine::Connection interrupt_;
};

class MinimizeFTController : public IController {
public:
    explicit MinimizeFTController(FiniteStateMachine* fsm);
    const std::string& filter() const override { return filter_; }
    void SetFilter(std::string filter) override { filter_ = std::move(filter); }
    void OnNotify(BUTTONENUM path, const NotifyData& data) override;
    void TurnOffScanUI();

private:
    engine::Ref<FiniteStateMachine> _fsm;
    std::string filter_ = "OnMinimizeView";
};

}  // namespace zelto
