// The floor scan's recovery: lost tracking after the scan, AR interruptions, freezing, app pause and
// resume; and its per-frame dots and advanced-scan progress.

#include "ar/FsmBlockResetAR.h"
#include "ar/FsmResetAR.h"
#include "ar/FsmResumeOnResetAR.h"
#include "ar/FsmScannedAR.h"
#include "ar/FsmStartAR.h"
#include "ar/PointCloudEmitter.h"
#include "ar/ScanningController.h"
#include "core/Debug.h"
#include "core/SoundManager.h"
#include "core/ReloadFromSettingsView.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engagement/GAManager.h"
#include "engagement/Settings.h"
#include "engine/Application.h"
#include "placement/ExternalAssetController.h"

#include <algorithm>

namespace zelto {

// --- dots and advanced progress ----------------------------------------------------------------------------

void ScanningController::Update() {
    StepDots();
}

// Works only while frameFlag is set and clears it at the end, even when the emitter is hidden or
// showDots is off, so one setting of the flag gives one pass over the points.
void ScanningController::StepDots() {
    if (!frameFlag) return;
    if (emitter && emitter->gameObject().activeInHierarchy() && showDots) {
        // With no points, a single particle of size zero replaces the earlier dots, so none of
        // them stays on screen.
        if (pointData.empty()) {
            emitter->SetParticles({PointCloudEmitter::Particle{{0, 0, 0}, glm::vec3(0.f), {1, 1, 1, 1}}});
        } else {
            // A negative maxNumberOfPoints counts as zero. With 500 points and a maximum of 200, n
            // is 200; with a maximum of -5 it is 0, which skips the sound and the progress and
            // leaves an empty particle list.
            int n = std::min(static_cast<int>(pointData.size()), std::max(maxNumberOfPoints, 0));
            if (n > 1 && SoundManager::instance)
                SoundManager::instance->PlaySound(SoundManager::SoundType::ScanStart, 1, 1, 0);
            std::vector<PointCloudEmitter::Particle> particles(n);
            for (int i = 0; i < n; ++i) particles[i] = {pointData[i], glm::vec3(sizeOfPoints), {1, 1, 1, 1}};
            if (n >= 1) {
                // Progress below 0.1 jumps to 0.34. That first step leaves CanProgressAdvScanning
                // set, so the next one, 0.34 to 0.68, can follow on a later pass; it needs more
                // than ten points and a mapped world, and clears the flag.
                if (advancedScanningProgress < 0.1f) {
                    if (CanProgressAdvScanning) {
                        advancedScanningProgress = 0.34f;
                        OnAdvanceScanProgress.Raise(0.34f);
                    }
                } else if (advancedScanningCheckRayCast) {
                    // With the ray check on, one success takes progress straight to 1, and neither
                    // CanProgressAdvScanning nor the mapping status is asked.
                    if (CheckRayCastProgress(n)) {
                        advancedScanningProgress = 1;
                        OnAdvanceScanProgress.Raise(1.f);
                    }
                } else if (n > 10 && CanProgressAdvScanning && Travlox::Instance &&
                           Travlox::Instance->GetWorldMappingStatus() == platform::ARWorldMappingStatus::Mapped) {
                    CanProgressAdvScanning = false;
                    advancedScanningProgress += 0.34f;
                    OnAdvanceScanProgress.Raise(advancedScanningProgress);
                }
            }
            // In advanced mode the points still drive the progress above, but they are not handed
            // to the emitter.
            if (!isAvancedScanning) emitter->SetParticles(std::move(particles));
        }
    }
    frameFlag = false;
}

// Tells whether the point aimed at is well covered: more than 50 of the first n points must lie
// within one unit of it. n may not exceed the size of pointData, which StepDots ensures by its
// cap.
bool ScanningController::CheckRayCastProgress(int n) {
    auto* ar = Travlox::Instance;
    if (!ar) return false;
    glm::vec2 centre{engine::Screen::width / 2.f, engine::Screen::height / 2.f};
    for (auto filter : {Travlox::HitFilterType::BoundPlane, Travlox::HitFilterType::FeaturePoint}) {
        glm::vec3 p;
        // The downward ray is tried only when the ray through the screen centre misses, so p
        // belongs to whichever of the two hit. Feature points are tried only when both miss the
        // bounded planes.
        if (!ar->HitTestPoint(centre, p, filter) && !ar->HitTestDistanceFromCamera(p, filter)) continue;
        int near = 0;
        for (int i = 0; i < n; ++i)
            if (glm::distance(pointData[i], p) < 1.0f) ++near;
        // The first filter with a hit decides. A plane with 50 near points or fewer gives false
        // without a try at the feature points.
        return near > 50;
    }
    return false;
}

void ScanningController::ForceAdvancedScan() {
    // Adds one step but stops at 0.66: from 0 it gives 0.34, and from there 0.66 instead of 0.68.
    // At 0.66 or above nothing changes, so this alone can't complete the scan, and no progress
    // event is raised.
    if (advancedScanningProgress < 0.66f)
        advancedScanningProgress = std::max(0.f, std::min(advancedScanningProgress + 0.34f, 0.66f));
}

// Only the ray-check choice is used; the three numbers have no effect.
void ScanningController::SetupAdvScan(bool checkRaycast, float, float, float) {
    advancedScanningCheckRayCast = checkRaycast;
}

// --- lost tracking after the scan ------------------------------------------------------------------------

void ScanningController::CheckConnectivity() {
    // Relocalizing counts as good tracking, and so does being in this view. Either one starts the
    // count again, so only failures in an unbroken row add up.
    if ((Travlox::Instance && Travlox::Instance->IsTrackingOrRelocalizing()) || MainViewIs("RudavadOvuvivurView")) {
        countTracking = 0;
        return;
    }
    // Starting from zero, ten failed checks in a row are let pass and the eleventh acts, so a
    // short loss goes unnoticed.
    if (++countTracking <= 10) return;
    countTracking = 0;
    bool roomHasProducts = RoomHasProducts();
    // The listener may keep the continuation and call it later, so it holds a Ref and tests it
    // instead of relying on this object still being there. The answer about products is the one
    // from the moment of the loss.
    engine::Ref<ScanningController> self(this);
    auto continuation = [self, roomHasProducts] {
        if (self && roomHasProducts) self->RelocalizeOnAppPause();
    };
    if (Multi().connectMode == CONNECT_MODE::DISCONNECTED) {
        if (roomHasProducts) {
            // A listener decides when to carry on by calling the continuation. Without one nobody
            // would, so the view is switched at once.
            if (!OnInterruptEvent.empty())
                OnInterruptEvent.Raise(roomHasProducts, continuation);
            else
                RelocalizeOnAppPause();
        } else {
            // From -4 it takes fifteen failed checks, not eleven, to get past ten again, which
            // gives the restarted session longer to find tracking.
            countTracking = -4;
            if (Travlox::Instance) Travlox::Instance->RestartAR(false);
        }
        return;
    }
    // In the other connect modes the session restarts with or without products, and listeners are
    // told before it does.
    if (!OnInterruptEvent.empty()) OnInterruptEvent.Raise(roomHasProducts, continuation);
    if (Travlox::Instance) Travlox::Instance->RestartAR(false);
}

void ScanningController::RelocalizeOnAppPause() {
    SwitchMainView("OnMinimizeView");
}

// PostInterruption schedules and cancels this by the string "RestartAR", so a new name must be
// changed there too.
void ScanningController::RestartAR() {
    if (Travlox::Instance) Travlox::Instance->RestartAR(false);
}

void ScanningController::InterruptionEndedEvent() {
    Debug::Log()("InterruptionEvent");
}

// --- interruptions ----------------------------------------------------------------------------------------

void ScanningController::InterruptionEvent() {
    // The states are reset before listeners hear of it. With no listener the work ends here, since
    // PostInterruption then switches the view for a furnished room itself.
    PostInterruption();
    if (OnInterruptEvent.empty()) return;
    engine::Ref<ScanningController> self(this);
    OnInterruptEvent.Raise(RoomHasProducts(), [self] {
        // Unlike the continuation in CheckConnectivity, this one asks about products when it runs,
        // so a room emptied in the meantime is left alone.
        if (self && self->RoomHasProducts()) self->RelocalizeOnAppPause();
    });
}

void ScanningController::PostInterruption() {
    Debug::Log()("AR Kit interrupted");
    if (GAManager::Instance) GAManager::Instance->RegisterEvent("RESCAN", "ARKITFAIL");
    auto* hub = TilkController::instance;
    if (hub) hub->DisableScanAnim();
    // Pending timers are dropped before the new one is set, so interruptions in quick succession
    // leave a single restart, one second after the last of them.
    CancelInvoke("CheckConnectivity");
    CancelInvoke("CancelLocalRelocalization");
    CancelInvoke("RestartAR");
    Invoke("RestartAR", 1);

    auto* placement = ExternalAssetController::instance;
    // An interrupted onboarding stays onboarding: this branch returns before currentState is
    // touched. An empty room goes back to the live view with its popups closed.
    if (currentState == SCANNINGSTATE::ONBOARDING) {
        SwitchAR(FsmResetAR::StaticTypeName());
        if (RoomHasProducts()) {
            SwitchMainView("RestartARKit");
        } else {
            if (ChatController::instance) ChatController::instance->DestroyPopup(nullptr);
            UIController::CloseAllObjects();
            SwitchMainView("LiveView");
        }
        if (placement) placement->ResetPlaceProduct();
        return;
    }

    // Read before ResetPlaceProduct, so that it tells of the placement as it stood when the
    // interruption came.
    bool waiting = placement && placement->HasPendingScan();
    if (placement) placement->ResetPlaceProduct();
    currentState = SCANNINGSTATE::NONE;
    // When a reload from the settings is forced, no state or view is switched here. RESETSCAN is
    // noted only if there are products or a pending scan; otherwise currentState stays NONE.
    if (!(Settings::instance && Settings::instance->ForceReloadFromSettings)) {
        SwitchAR(FsmResetAR::StaticTypeName());
        // A pending scan comes before the products. A furnished room is minimised here only
        // without listeners, because InterruptionEvent gives a listener the continuation that does
        // the same.
        if (waiting)
            SwitchMainView("RestartARKit");
        else if (RoomHasProducts() && OnInterruptEvent.empty())
            RelocalizeOnAppPause();
    } else if (RoomHasProducts() || waiting) {
        currentState = SCANNINGSTATE::RESETSCAN;
    }
}

// --- freezing ----------------------------------------------------------------------------------------------

void ScanningController::BlockAR(SCANBLOCK block) {
    switch (block) {
        case SCANBLOCK::BLOCK:
            SwitchAR(FsmBlockResetAR::StaticTypeName());
            return;
        case SCANBLOCK::RESUMEONRESET:
            SwitchAR(FsmResumeOnResetAR::StaticTypeName());
            return;
        case SCANBLOCK::UNBLOCK:
            SwitchAR(FsmStartAR::StaticTypeName());
            return;
        case SCANBLOCK::RESUME: {
            // A resume is ignored unless the scan is frozen, so a stray one can't disturb a
            // running scan.
            if (!IsFrozen()) return;
            auto* frozen = dynamic_cast<ARScanMarkerState*>(ARScanningFSM->CurrentState.get());
            // The frozen state keeps the one it replaced in OldState. If the current state is of
            // another kind the cast gives null, which is handled like having no earlier state.
            State* earlier = frozen ? frozen->OldState.get() : nullptr;
            // Without an earlier state to return to, resume as an unblock would.
            if (!earlier || dynamic_cast<FsmBlockResetAR*>(earlier)) {
                // An earlier state that is itself a block ends up here too, since returning to it
                // would freeze the scan again. A finished scan goes to the scanned state so that
                // it is not started over.
                SwitchAR(currentState == SCANNINGSTATE::SCANNED ? FsmScannedAR::StaticTypeName()
                                                                : FsmStartAR::StaticTypeName());
                return;
            }
            SwitchAR(earlier->TypeName());
            // An unfinished scan is handled as interrupted. This follows the switch back because
            // InterruptionEvent may move the state machine on to the reset state, which must be
            // the last word.
            if (currentState != SCANNINGSTATE::SCANNED) InterruptionEvent();
            return;
        }
    }
}

// --- pause and resume --------------------------------------------------------------------------------------

void ScanningController::OnApplicationPause(bool pause) {
    // The clean-up down to the firstTimeRunning test runs on pause and on resume alike, and on the
    // very first call as well.
    countTracking = 0;
    CancelInvoke("CheckConnectivity");
    CancelInvoke("CancelLocalRelocalization");
    auto* hub = TilkController::instance;
    if (hub) {
        hub->ToggleOnGround(true);
        hub->SetActiveProductObjectContainer(nullptr);
    }
    savedCallback = nullptr;
    StopDots();
    showDots = false;

    // The first call ends after the clean-up: it neither pauses the session nor treats the start
    // of the app as a return to it.
    if (firstTimeRunning) {
        firstTimeRunning = false;
        return;
    }
    if (!hub || !hub->ARCamera() || !hub->ARCamera()->gameObject().activeInHierarchy()) return;

    auto* placement = ExternalAssetController::instance;
    auto forgetWaiting = [placement] {
        if (placement) placement->ResetPlaceProduct();
    };
    if (pause) {
        if (HasProductsCheck() && MainViewIs("ReloadFromSettingsView")) {
            if (auto* reload = hub->FSM ? hub->FSM->GetState<ReloadFromSettingsView>() : nullptr)
                reload->ExecuteARReset = true;
        } else if (MainViewIs("ConversationalView") && HasProductsCheck()) {
            // Switched before the session is paused, so the restart view is already current when
            // the user comes back.
            SwitchMainView("RestartARKit");
        }
        if (Travlox::Instance) Travlox::Instance->PauseAR();
        return;
    }

    Debug::Log()(ARScanningFSM && ARScanningFSM->CurrentState ? std::string(ARScanningFSM->CurrentState->TypeName())
                                                              : std::string("no state"));
    // Captures forgetWaiting by reference, which holds because it is only called within this
    // function.
    auto restart = [&forgetWaiting] {
        if (Travlox::Instance) Travlox::Instance->RestartAR(false);
        forgetWaiting();
    };
    // Here the session restarts, but the scan's state is left as it is and no interruption is
    // raised.
    if (MainViewIs("ReloadFromSettingsView")) {
        restart();
    } else if (IsFrozen() || (ARIs(FsmResumeOnResetAR::StaticTypeName()) && currentState == SCANNINGSTATE::SCANNED)) {
        // A frozen scan, or a finished one waiting for a reset, is taken as scanned and restarts
        // at once, without InterruptionEvent and its one-second delay.
        SwitchAR(FsmScannedAR::StaticTypeName());
        restart();
    } else if (ARIs(FsmResumeOnResetAR::StaticTypeName())) {
        // Still waiting for a reset with the scan unfinished: it leaves that state for the start
        // state first, then recovers as from an interruption.
        SwitchAR(FsmStartAR::StaticTypeName());
        InterruptionEvent();
    } else {
        InterruptionEvent();
    }
}

}  // namespace zelto
