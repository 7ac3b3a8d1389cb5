/*
 * Builds an AR world in code and lets a test play both the device and the user. The constructor
 * creates the AR wrapper, the hub, two state machines and the controllers, and links them before
 * anything is loaded. After loading, StartScan opens the session and the scan, Track changes what
 * the scripted service reports, and a stepped frame lets the scene react; Scanned runs them in
 * that order.
 */
#pragma once

// A scene with the AR wrapper on a scripted AR service, the floor scan with its AR scanning machine, the
// hub with a main machine holding the views the scan switches to, the room, placement and the ground
// plane. Helpers set the service's frame.

#include "ar/FsmBlockResetAR.h"
#include "ar/FsmResetAR.h"
#include "ar/FsmResumeOnResetAR.h"
#include "ar/FsmScannedAR.h"
#include "ar/FsmStartAR.h"
#include "app/PlacementScene.h"
#include "ar/OnMinimizeView.h"
#include "ar/PlaneVisuals.h"
#include "ar/PointCloudEmitter.h"
#include "ar/RestartARKit.h"
#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "ar/Travlox.h"
#include "core/HideAllView.h"
#include "core/LiveView.h"
#include "placement/ExternalAssetController.h"
#include "placement/ObjectManipulationController.h"
#include "platform/ScriptedARService.h"
#include "tests/support/SteppedScene.h"

#include <memory>
#include <vector>

namespace zelto::test {

// Only the id, the centre and the extent are set, and the rest keeps its defaults. The centre lies
// at z = 1, in front of the origin and not below it, and a negative height puts the floor beneath
// the origin.
inline platform::ARPlane FloorPlane(platform::ARTrackableId id, float height) {
    platform::ARPlane p;
    p.id = id;
    p.centerPose.position = {0, height, 1};
    p.extent = {1, 1};
    return p;
}

struct ScanScene {
    SteppedScene s;
    platform::ScriptedARService service;
    Travlox* ar = nullptr;
    ScanningController* scan = nullptr;
    FiniteStateMachine* arFSM = nullptr;
    FiniteStateMachine* mainFSM = nullptr;
    TilkController* hub = nullptr;
    RoomController* rooms = nullptr;
    engine::GameObject* ground = nullptr;

    template <class S>
    S* AddState(engine::GameObject& machine) {
        // Each state gets its own child object under the machine, named after the type, so the
        // name need not be repeated at the call.
        return s.Create(std::string(S::StaticTypeName()), &machine).template AddComponent<S>();
    }

    // With load left true the scene is ready on return. A derived fixture passes false, adds its
    // own objects and calls Load itself.
    explicit ScanScene(bool load = true) {
        // A static switch that the scan guide dot's tests leave held back.
        ScanningController::CanProgressAdvScanning = true;
        auto& arObject = s.Create("Travlox");
        ar = arObject.AddComponent<Travlox>();
        // The wrapper holds a pointer to a member of this struct, so a ScanScene has to stay where
        // it was built and must not be copied or moved.
        ar->Service = &service;
        ar->config = std::make_shared<TravloxConfig>();
        // The session waits for StartScan, so a test decides when tracking may begin.
        ar->startOnAwake = false;
        s.Create("AR Camera", &arObject).AddComponent<engine::Camera>();
        s.Create("PointCloud", &arObject).AddComponent<PointCloudEmitter>();

        hub = &s.CreateHub();
        auto& machine = s.Create("FSM", &hub->gameObject());
        mainFSM = machine.AddComponent<FiniteStateMachine>();
        mainFSM->StartState = AddState<HideAllView>(machine);
        AddState<LiveView>(machine);
        AddState<RestartARKit>(machine);
        AddState<OnMinimizeView>(machine);
        hub->FSM = mainFSM;

        auto& arMachine = s.Create("ARScanningFSM");
        arFSM = arMachine.AddComponent<FiniteStateMachine>();
        arFSM->StartState = AddState<FsmStartAR>(arMachine);
        AddState<FsmResetAR>(arMachine);
        AddState<FsmScannedAR>(arMachine);
        AddState<FsmBlockResetAR>(arMachine);
        AddState<FsmResumeOnResetAR>(arMachine);

        scan = s.Create("ScanningController").AddComponent<ScanningController>();
        scan->ARScanningFSM = arFSM;
        scan->maxNumberOfPoints = 100;
        rooms = s.Create("RoomController").AddComponent<RoomController>();
        auto& placement = s.Create("ExternalAssetController");
        placement.AddComponent<ExternalAssetController>()->Poc = &app::AddProductContainerTemplate(s.scene());
        // RoomsScene looks this object up by the name "Models", so a change of name has to be made
        // there as well.
        auto* manipulation = s.Create("Models", &placement).AddComponent<ObjectManipulationController>();
        ground = &s.Create("GroundPlane");
        manipulation->GroundPlane = ground;
        if (load) Load();
    }

    // The extra frame means that a test starts from a scene that has been updated once.
    void Load() {
        s.Load();
        s.StepFrames(1);
    }

    // This only changes what the service reports. The caller steps a frame afterwards so that the
    // scene takes it in, as Scanned does. The default empty list stands for tracking with no plane
    // found.
    void Track(std::vector<platform::ARPlane> planes = {}) {
        service.SetStatus(platform::ARSessionStatus::Tracking);
        service.SetPlanes(std::move(planes));
    }
    void StartScan(bool silent = false) {
        // The session must be started explicitly, since startOnAwake is off.
        ar->StartSession();
        scan->StartOnboardinScanning(silent, nullptr, false, SCANNINGSTATE::ONBOARDING);
    }
    // Puts a bare record straight into the room's list, with no container or catalogue entry,
    // which is enough where only the number of products matters.
    void AddProduct() { rooms->CurrentRoom->productObjects.push_back(std::make_shared<ProductObject>()); }
    // The floor at -1.25, scanned and accepted.
    void Scanned() {
        StartScan();
        Track({FloorPlane(1, -1.25f)});
        s.StepFrames(1);
    }
    bool MainIs(std::string_view view) const { return mainFSM->IsCurrentState(view); }
    bool ARIs(std::string_view state) const { return arFSM->IsCurrentState(state); }
};

}  // namespace zelto::test
