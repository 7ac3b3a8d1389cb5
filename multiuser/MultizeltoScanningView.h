#pragma once

// The anchor scan of a shared session: a state of the multi-user machine that runs the floor scan the
// host needs before it places the shared anchor and the guest before it looks for it, shows its progress
// and the role's hint, and reports the end of the scan through its completion slot. The content fades in
// after 0.6 s and out over 0.6 s. Main thread.

#include "ar/ScanningAnimMultizeltoGuest.h"
#include "ar/ScanningAnimMultizeltoHost.h"
#include "ar/ScanningController.h"
#include "core/State.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Tween.h"

#include <functional>
#include <memory>

namespace ui {
class CanvasGroup;
class Slider;
}  // namespace ui

namespace zelto {

enum class SCANNINGMETHOD { NONE = 0, ARKITSERVER = 1, HOST = 2 };

class MultizeltoScanningView : public State {
    ENGINE_COMPONENT(MultizeltoScanningView)

public:
    static constexpr double kFadeSeconds = 0.6;

    // Scene settings.
    engine::Ref<ui::CanvasGroup> scanningViewContent;
    engine::Ref<ui::Slider> slider;
    engine::Ref<engine::GameObject> flatPack;
    bool showGhostFlatpack = false;
    engine::Ref<engine::GameObject> hostAnimationParent;
    engine::Ref<engine::GameObject> guestAnimationParent;
    engine::Ref<ScanningAnimMultizeltoHost> hostAnimation;
    engine::Ref<ScanningAnimMultizeltoGuest> guestAnimation;

    // Set by the session flow before each switch here.
    static inline std::function<void()> OnScanningComplete;
    static inline SCANNINGMETHOD isServerARkit2 = SCANNINGMETHOD::NONE;

    void Init() override;
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;

    void DisableScanAnim(SCANNINGSTATE state);
    void OnAdvScanProgress(float progress);
    void FadeOut();
    // The floor scan finished: after 100 ms the completion slot runs through the action queue, unless the
    // set-up or this entry of the view was left meanwhile.
    void OnScanFinished();

private:
    void SetSlider(float value);
    float SliderValue() const;

    engine::Connection scanState_, scanProgress_;
    engine::Tween contentFade_, sliderTween_;
    uint64_t entry_ = 0;  // counts entries, so a scan that ends after its view was left reports nothing
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zelto
