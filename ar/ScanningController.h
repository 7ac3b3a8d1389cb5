#pragma once

// The floor scan: decides when the AR session has found the floor, keeps the shared ground plane at the
// lowest tracked horizontal plane, reports tracking problems, runs the relocalisation scans, watches for
// lost tracking after the scan, handles app pause and resume and AR interruptions, and can be frozen
// (BlockAR) while another flow owns the screen. It works on the AR wrapper's per-frame events; the AR
// scanning machine (scene setting) records whether scan handling runs, was reset, is done or frozen.
// It also draws the scan's feature-point dots and measures the advanced scan's progress.
//
// Scene singleton (the newest instance wins); main thread only.

#include "ar/Travlox.h"
#include "core/FiniteStateMachine.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "multiuser/MultizeltoModel.h"

#include <functional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace zelto {

class PointCloudEmitter;

enum class SCANNINGSTATE {
    NONE = 0,
    ONBOARDING = 1,
    SCANNED = 2,
    RESETSCAN = 3,
    ARKITFAIL = 4,
    ONPAUSERESUME = 5,
    EXCESSMOTION = 6,
    ARINIT = 7,
    NOFEATURES = 8,
    LOOKWRONG = 9,
    LOWLIGHT = 10,
    RELOCALIZING = 11,
    RELOCALIZING_FROM_MEMORY = 12,
    CAPTURING_WORLDMAP = 13,
};
std::string_view NameOf(SCANNINGSTATE state);

enum class SCANBLOCK { BLOCK = 0, RESUMEONRESET = 1, RESUME = 2, UNBLOCK = 3 };

enum class START_SCAN_STEPS { SHOW = 0, START = 1, SHOW_SIM = 2, STOP = 3, SHOW_DOT = 4, HIDE_DOT = 5 };
std::string_view NameOf(START_SCAN_STEPS step);

class ScanningController : public engine::Behaviour {
    ENGINE_COMPONENT(ScanningController)

public:
    using TrackingState = Travlox::TrackingState;

    static inline ScanningController* instance = nullptr;

    static inline engine::Event<void(SCANNINGSTATE)> OnScanStatusChange;
    static inline engine::Event<void(SCANNINGSTATE)> OnScanState;
    static inline engine::Event<void(float)> OnUpdateAnchor;
    static inline engine::Event<void(float)> OnAdvanceScanProgress;
    static inline engine::Event<void()> OnRelocalizationFailed;
    static inline engine::Event<void()> OnRelocalizeFromMemoryFinished;
    static inline engine::Event<void(TrackingState)> OnRelocalizeFromMemoryTimeout;
    static inline engine::Event<void()> OnCaptureWorldmapFinished;
    static inline engine::Event<void(bool, std::function<void()>)> OnInterruptEvent;
    static inline engine::Event<void(START_SCAN_STEPS)> OnStartStopScanning;
    // Progress may move from 0; the scan guide dot holds it back until the user has found the dot.
    static inline bool CanProgressAdvScanning = true;

    // Scene settings.
    engine::Ref<FiniteStateMachine> ARScanningFSM;
    int maxNumberOfPoints = 0;
    float sizeOfPoints = 1;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool pause) override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    SCANNINGSTATE CurrentState() const { return currentState; }
    void SetCurrentState(SCANNINGSTATE state);  // stores and raises OnScanStatusChange only
    // Reads as "the state is SCANNED"; assigning stores SCANNED or NONE through the CurrentState setter
    // (the splash's tests set it so).
    class ReadyProperty {
    public:
        explicit ReadyProperty(ScanningController* owner) : owner_(owner) {}
        ReadyProperty(const ReadyProperty&) = delete;
        operator bool() const { return owner_->currentState == SCANNINGSTATE::SCANNED; }
        ReadyProperty& operator=(bool ready) {
            owner_->SetCurrentState(ready ? SCANNINGSTATE::SCANNED : SCANNINGSTATE::NONE);
            return *this;
        }

    private:
        ScanningController* owner_;
    };
    ReadyProperty IsReady{this};
    TrackingState LastStatus() const { return lastStatus; }
    void SetLastStatus(TrackingState s) { lastStatus = s; }
    bool IsRelocalizing() const { return isRelocalizing; }
    void SetIsRelocalizing(bool b) { isRelocalizing = b; }
    bool IsShowDots() const { return showDots; }
    bool IsAdvancedScanning() const { return isAvancedScanning; }
    float AdvancedScanningProgress() const { return advancedScanningProgress; }
    int PointCount() const { return hasPointData ? static_cast<int>(pointData.size()) : -1; }
    int CountTracking() const { return countTracking; }
    bool IsFrozen() const;
    // Kept for the splash, which reads it before it unblocks.
    bool IsBlocked() const { return IsFrozen(); }

    bool StartOnboardinScanning(bool silent, std::function<void()> onFinishScan, bool isAvancedScanning,
                                SCANNINGSTATE scanningState);
    void SetNewState(SCANNINGSTATE state);
    void ResetScan() { ResetScan(true); }
    void ResetScan(bool hideAll);
    void DisplayRescanMessage();
    void ResetOnboarding();
    void ResetFromSettings();
    void CancelScan();
    void CalculateFlags();
    void HideScan();
    void ToggleScanVisualFeedback(bool animation, bool dots);
    void StartRelocalizationScanning(float timeoutTimeSeconds, bool silent);
    void StartWorldmapCaptureScanning(bool silent, bool isAvancedScanning, float minDistanceToProgress);
    void SetRelocalization(bool active, RELOCALIZATION_SOURCE source);
    void BlockAR(SCANBLOCK block);
    float GetLowestY() const { return lowestY; }
    bool HasProductsCheck() const;
    void ToggleTipsBubbleShown(bool shown) { tipsShown = shown; }
    void AddAction(std::function<void()> action);
    void RemoveAction() { perFrameCallback = nullptr; }
    void ProcessCallback() {
        if (perFrameCallback) perFrameCallback();
    }
    bool ExceededScanTime(float timeout) const { return currentScanTime - startScanTime > timeout; }
    void ForceAdvancedScan();
    void SetupAdvScan(bool checkRaycast, float raycastRadius, float minDist, float maxCameraDist);
    void UserPointAsStart(glm::vec3) {}
    void RelocalizeOnAppPause();
    void InterruptionEvent();
    void InterruptionEndedEvent();
    void RestartAR();

    // The floor search; true when the floor counts as found.
    bool StartDefaultUI();

private:
    void OnFrameUpdated();
    void OnAnchorUpdated();
    void ProblemCheck();
    void ReportARStatus();
    void AcceptScan();
    void DelayCallback();
    void ResetGroundPosition() {
        if (currentState == SCANNINGSTATE::SCANNED) StartDefaultUI();
    }
    void CheckConnectivity();
    void ResetSendStatus() { canSendNewStatus = true; }
    void CancelLocalRelocalization();
    void SetRelocalizationStatus();
    void LoadStoredWorldMap();
    void RelocalizationTimeoutCheck();
    void PostInterruption();
    void StepDots();
    bool CheckRayCastProgress(int n);
    void ShowDotsObject(bool show);
    void StopDots();
    void SwitchAR(std::string_view state);
    bool ARIs(std::string_view state) const;
    bool MainViewIs(std::string_view view) const;
    bool MultiViewIs(std::string_view view) const;
    void SwitchMainView(const std::string& view);
    bool RoomHasProducts() const;
    MultizeltoModel& Multi() const;

    SCANNINGSTATE currentState = SCANNINGSTATE::NONE;
    TrackingState lastStatus = TrackingState::NotInitialized;
    TrackingState _lastTrackingState = TrackingState::NotInitialized;
    bool canSendNewStatus = true;
    double startScanTime = 0, currentScanTime = 0;
    bool isSilentScan = true;
    std::function<void()> savedCallback;
    std::function<void()> perFrameCallback;
    bool isRelocalizing = false;
    double relocalizingStartTime = 0, relocalizingTimeoutTime = 0;
    float lowestY = 0;
    int countTracking = 0;
    bool firstTimeRunning = true;
    bool tipsShown = false;

    // Dots and advanced progress.
    PointCloudEmitter* emitter = nullptr;
    std::vector<glm::vec3> pointData;
    bool hasPointData = false;
    bool frameFlag = false;
    bool showDots = true;
    bool isAvancedScanning = false;
    float advancedScanningProgress = 0;
    bool advancedScanningCheckRayCast = false;

    engine::ConnectionSet connections_;
};

}  // namespace zelto
