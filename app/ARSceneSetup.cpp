/*
 * Builds the AR objects of a scene in code and joins them to a trace and a session script.
 * AddARScene creates the room's host, the wrapper that uses the room as its service, the scanning
 * machine with its controller, the guide dot and the ground plane, and returns plain pointers to
 * the main parts. FindARScene looks those parts up again in a finished scene, which is how
 * ARSessionHooks reaches the room. The hooks subscribe to the scan events on construction;
 * Register is a separate step that needs the scene's AR objects to be there already.
 */
#include "app/ARSceneSetup.h"

#include "ar/FollowDot.h"
#include "ar/FsmBlockResetAR.h"
#include "ar/FsmResetAR.h"
#include "ar/FsmResumeOnResetAR.h"
#include "ar/FsmScannedAR.h"
#include "ar/FsmStartAR.h"
#include "ar/OnMinimizeView.h"
#include "ar/PlaneVisuals.h"
#include "ar/PointCloudEmitter.h"
#include "ar/RestartARKit.h"
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/ScreenCapture.h"
#include "engine/Texture2D.h"
#include "placement/ExternalAssetController.h"
#include "placement/ObjectManipulationController.h"
#include "app/PromptVerbs.h"
#include "sim/RoomVerbs.h"

#include <algorithm>
#include <cmath>

#ifndef ZELTO_SIM_DIR
// A relative fallback: without a definition from the build, the room file is looked up from the
// working directory of the process.
#define ZELTO_SIM_DIR "sim"
#endif

namespace zelto::app {
namespace {

// Gives the state a child object of its own under the machine, named after its static type name,
// and returns the component so that a caller can make it the start state.
template <class S>
S* AddState(engine::Scene& scene, engine::GameObject& machine) {
    return scene.CreateGameObject(std::string(S::StaticTypeName()), &machine.transform()).AddComponent<S>();
}

// The ground plane's appear animation: the grid shows, then hides again; the holder's steps run as the
// animation's events.
engine::Animator* GroundPlaneAnimator(engine::GameObject& holderObject) {
    auto* animator = holderObject.AddComponent<engine::Animator>();
    animator->AddState("Idle");
    animator->AddState("GroundAnim", 1.5, "Idle");
    // The trigger is accepted from any state, so the animation can be asked for without waiting
    // for Idle.
    animator->AddTransition(std::string(engine::Animator::AnyState), "PlayGroundAnim", "GroundAnim");
    animator->AddEvent("GroundAnim", 0.0, "StartAnim");
    // This time equals the length given to GroundAnim above. Change the two together, so that the
    // closing event stays at the end of the state.
    animator->AddEvent("GroundAnim", 1.5, "EndAnim");
    return animator;
}

}  // namespace

std::filesystem::path DemoRoomFile() {
    return std::filesystem::path(ZELTO_SIM_DIR) / "data" / "rooms" / "demo.room";
}

ARScene AddARScene(engine::Scene& scene, engine::GameObject& arObject, engine::GameObject& mainMachine,
                   const std::filesystem::path& roomFile) {
    ARScene out;
    auto* host = arObject.AddComponent<SimulatedRoomHost>();
    // A failed load is logged and the set-up goes on: the host's room stays null, and so do the
    // pointers taken from it below.
    if (auto room = sim::SimulatedRoom::Load(roomFile))
        host->room = std::move(*room);
    else
        engine::PlatformLog::Error("The simulated room " + roomFile.string() +
                                   " did not load: " + room.error().message);
    // The host owns the room. The result and the wrapper's Service borrow this pointer, so neither
    // may be used once the host is gone.
    out.room = host->room.get();

    out.travlox = arObject.AddComponent<Travlox>();
    out.travlox->Service = out.room;
    out.travlox->config = std::make_shared<TravloxConfig>();
    // Screen pictures show the camera feed behind the scene; a Ref, as the source outlives this scene.
    engine::ScreenCapture::SetBackgroundSource(
        [travlox = engine::Ref<Travlox>(out.travlox)](int width, int height) -> std::shared_ptr<engine::Texture2D> {
            // Both are tested at the time of the picture, since the scene may have ended or the
            // room may have failed to load. A null result means there is no background.
            if (!travlox || !travlox->Service) return nullptr;
            platform::ARCameraImage image = travlox->Service->CameraImage();
            // The loop below reads three bytes per pixel, so a 640 by 480 image needs 921600
            // bytes. The cast comes first so that the product is worked out in size_t.
            if (image.width <= 0 || image.height <= 0 ||
                image.rgb.size() < static_cast<size_t>(image.width) * image.height * 3)
                return nullptr;
            engine::Texture2D rgba(image.width, image.height);
            // Widens RGB to RGBA: pixel 2 is copied from bytes 6 to 8 into bytes 8 to 10, and its
            // alpha at byte 11 becomes opaque.
            for (size_t i = 0, n = static_cast<size_t>(image.width) * image.height; i < n; ++i) {
                std::copy_n(&image.rgb[i * 3], 3, &rgba.pixels()[i * 4]);
                rgba.pixels()[i * 4 + 3] = 255;
            }
            if (image.width != width || image.height != height) rgba = rgba.Scaled(width, height);
            return std::make_shared<engine::Texture2D>(std::move(rgba));
        });
    // The onboarding chat starts the session.
    out.travlox->startOnAwake = false;
    if (!arObject.GetComponentInChildren<engine::Camera>(true))
        scene.CreateGameObject("AR Camera", &arObject.transform()).AddComponent<engine::Camera>();
    scene.CreateGameObject("PointCloud", &arObject.transform()).AddComponent<PointCloudEmitter>();
    scene.CreateGameObject("PlaneVisualization", &arObject.transform()).AddComponent<PlaneVisualizationManager>();

    // The AR scanning machine and its marker states.
    auto& machine = scene.CreateGameObject("ARScanningFSM");
    out.arFSM = machine.AddComponent<FiniteStateMachine>();
    // The machine is told of its start state by pointer; the other states are just added as
    // children of the same object.
    out.arFSM->StartState = AddState<FsmStartAR>(scene, machine);
    AddState<FsmResetAR>(scene, machine);
    AddState<FsmScannedAR>(scene, machine);
    AddState<FsmBlockResetAR>(scene, machine);
    AddState<FsmResumeOnResetAR>(scene, machine);

    auto& scanObject = scene.CreateGameObject("ScanningController");
    out.scan = scanObject.AddComponent<ScanningController>();
    // FindARScene reads the machine back through this field.
    out.scan->ARScanningFSM = out.arFSM;
    out.scan->maxNumberOfPoints = 300;

    // The guide dot that leads the eye over the floor while it is scanned.
    auto& dotObject = scene.CreateGameObject("FollowDot");
    auto* dot = dotObject.AddComponent<FollowDot>();
    dot->dotObj = &scene.CreateGameObject("DotPivot", &dotObject.transform()).transform();
    // The sphere hangs under the pivot, so moving or turning the pivot carries it along.
    dot->dotSphere = &scene.CreateGameObject("DotSphere", dot->dotObj.get()).transform();

    AddState<RestartARKit>(scene, mainMachine);
    AddState<OnMinimizeView>(scene, mainMachine);

    // The shared ground plane lives on the placement root's manipulation controller.
    engine::Transform* models = nullptr;
    // This sees what the scene holds now. If the placement controller is added later, the
    // manipulation controller ends up on a new "Models" object instead of the placement's own.
    if (auto* placement = scene.FindObjectOfType<ExternalAssetController>(true)) models = placement->Models.get();
    auto& manipulationObject = models ? models->gameObject() : scene.CreateGameObject("Models");
    auto* manipulation = manipulationObject.AddComponent<ObjectManipulationController>();
    auto& ground = scene.CreateGameObject("GroundPlane");
    auto& holderObject = scene.CreateGameObject("PlaneHolder", &ground.transform());
    auto* holder = holderObject.AddComponent<PlaneHolder>();
    holder->mesh = holderObject.AddComponent<PlaneMeshRenderer>();
    holder->mesh2 = holderObject.AddComponent<PlaneMeshRenderer>();
    holder->animator = GroundPlaneAnimator(holderObject);
    manipulation->GroundPlane = &ground;
    return out;
}

// A part that is not found stays null. The room is also null when its host exists but the load
// failed.
ARScene FindARScene(engine::Scene& scene) {
    ARScene out;
    out.travlox = scene.FindObjectOfType<Travlox>(true);
    out.scan = scene.FindObjectOfType<ScanningController>(true);
    if (out.scan) out.arFSM = out.scan->ARScanningFSM.get();
    if (auto* host = scene.FindObjectOfType<SimulatedRoomHost>(true)) out.room = host->room.get();
    return out;
}

// The handlers capture `this`, so the object has to stay in place while they are connected.
ARSessionHooks::ARSessionHooks(engine::Engine& engine, sim::Trace& trace) : engine_(engine), trace_(trace) {
    connections_ += ScanningController::OnScanStatusChange.Subscribe([this](SCANNINGSTATE state) {
        trace_.Emit("scan", {{"state", std::string(NameOf(state))}});
    });
    // The floor is reported every frame while it is found; the trace keeps the heights it moves to.
    connections_ += ScanningController::OnUpdateAnchor.Subscribe([this](float height) {
        // Compares with the last traced height, not the last reported one, so a slow drift still
        // shows. After 0.100 is traced, 0.103 is dropped and 0.106 is written and becomes the new
        // reference. The first height passes whatever it is.
        if (floorTraced_ && std::abs(height - tracedFloor_) < 0.005f) return;
        floorTraced_ = true;
        tracedFloor_ = height;
        trace_.Emit("scan", {{"floor", std::round(static_cast<double>(height) * 1000) / 1000}});
    });
}

// The room is looked up once, here; without one, the room verbs are left out and the rest is still
// registered.
void ARSessionHooks::Register(sim::SessionRunner& runner) {
    ARScene ar = FindARScene(engine_.scene());
    if (ar.room) sim::RegisterRoomVerbs(runner, *ar.room);
    RegisterPromptVerbs(runner);
    runner.AddVerb("pause", [this](sim::SessionRunner&, const sim::ScriptLine&) -> engine::Result<void> {
        engine_.Pause(true);
        return {};
    });
    runner.AddVerb("resume", [this](sim::SessionRunner&, const sim::ScriptLine&) -> engine::Result<void> {
        engine_.Pause(false);
        return {};
    });
    runner.AddCondition(
        "scan",
        [](const std::vector<std::string>& args) -> engine::Result<std::function<bool()>> {
            if (args.size() != 1)
                return engine::MakeError(engine::ErrorKind::Invalid, "usage: until scan STATE TIMEOUT");
            std::string state = args[0];
            // The controller is looked up at each test, so a script may start waiting before it
            // exists. The state must be spelled exactly as NameOf gives it, as a different text
            // does not match.
            return std::function<bool()>([state] {
                auto* scan = ScanningController::instance;
                return scan && NameOf(scan->CurrentState()) == state;
            });
        },
        [] {
            auto* scan = ScanningController::instance;
            return scan ? "the scan is " + std::string(NameOf(scan->CurrentState())) : std::string("no scan");
        });
}

}  // namespace zelto::app
