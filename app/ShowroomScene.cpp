/*
 * Prepares the scene for the showroom's bundle, then observes the portal built from it without
 * steering it. The log and audio listeners last as long as the trace object, while OnFrame
 * compares the current portal's instance id with portalId_ and, on a new id, subscribes to that
 * portal's own events. Door angles and lamp states are polled instead and compared with remembered
 * values, so that only changes are written. portalId_ is shared by these paths: zero means no
 * portal, and it also silences the sound lines.
 */
#include "app/ShowroomScene.h"

#include "catalogue/LoadAssets.h"
#include "engine/Audio.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/Shader.h"
#include "engine/Time.h"
#include "placement/PortalInstantiator.h"
#include "placement/ProductObject.h"
#include "placement/ProductObjectContainer.h"
#include "placement/UniqueObjectRoot.h"
#include "placement/showroom/DoorHandler.h"
#include "placement/showroom/Lamp.h"
#include "placement/showroom/Portal.h"
#include "placement/showroom/PortalSwitcher.h"
#include "placement/showroom/ShowroomBundle.h"
#include "placement/showroom/ShowroomCommon.h"
#include "placement/showroom/ShowroomInside.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace zelto::app {
namespace {

// The progress lines of the showroom's parts, as they write them to the engine's log.
constexpr std::array<std::string_view, 8> kHookLines = {
    "8", "Starting animation", "PackOpen", "showing", "Prep portal", "FINALPOS", "PortalReady", "Cancel portal"};

// Two decimals keep the trace lines short and comparable: 0.937 becomes "0.94". snprintf cuts text
// that would not fit the buffer.
std::string Fixed(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

}  // namespace

void AddShowroom(engine::Scene& scene) {
    showroom::RegisterBundleComponents();
    engine::LayerMask::SetLayerName(kInPortalLayer, "InPortal");
    using engine::Shader;
    Shader::Register(std::make_shared<Shader>("StandardStencil", std::vector<std::string>{"_Color", "_StencilId"}));
    Shader::Register(std::make_shared<Shader>("Custom/MaskShader", std::vector<std::string>{"_Color"}));
    // Only sources without a bundle name get this default; a name that is already set stays.
    for (auto* source : scene.FindObjectsOfType<LoadAssets>(true))
        if (source->assetBundleName.empty()) source->assetBundleName = "portal_android.glb";
}

ShowroomTrace::ShowroomTrace(engine::Engine& engine, sim::Trace& trace) : engine_(engine), trace_(trace) {
    connections_ += engine_.willRenderCanvases.Subscribe([this] { OnFrame(); });
    // The whole message must equal a hook line, so "8" matches but "18" does not. The sink
    // captures this and is known only by its id, which the destructor needs to remove it.
    sink_ = engine::PlatformLog::AddSink([this](const engine::LogEntry& e) {
        for (auto line : kHookLines)
            if (e.message == line) trace_.Emit("showroom", {{"event", std::string("hook")}, {"line", e.message}});
    });
    // Clips count only once OnFrame has seen a portal, because portalId_ is zero before that and
    // after the portal has gone.
    connections_ += engine::AudioLog::OnRecord().Subscribe([this](const engine::AudioRecord& r) {
        if (r.kind != engine::AudioRecord::Kind::Play || !portalId_) return;
        for (std::string_view clip :
             {"box_fold_1", "box_fold_2", "box_fold_3", "chimes", "door_slam", "box_ground_hit", "showroom_music"})
            if (r.clip == clip) trace_.Emit("showroom", {{"event", std::string("sound")}, {"clip", r.clip}});
    });
}

ShowroomTrace::~ShowroomTrace() {
    // The log would otherwise keep calling a lambda that points to a destroyed trace.
    engine::PlatformLog::RemoveSink(sink_);
}

void ShowroomTrace::OnFrame() {
    auto* maker = PortalInstantiator::instance;
    Portal* portal = maker ? maker->InstantiatedPortal() : nullptr;
    if (!portal) {
        // Clearing portalId_ below makes this line appear once per portal and not on each frame
        // without one.
        if (portalId_) trace_.Emit("showroom", {{"event", std::string("gone")}});
        portalId_ = 0;
        return;
    }
    // A changed id also catches a portal replaced between two frames. Going from id 41 straight to
    // 57 writes "built" again with no "gone" before it.
    if (portal->GetInstanceID() != portalId_) {
        portalId_ = portal->GetInstanceID();
        // The handlers below capture raw pointers into one portal, so they go into portalHooks_,
        // which is emptied here for the next portal, and not into connections_, which lasts as
        // long as the trace.
        portalHooks_.Clear();
        lampsOn_.clear();
        // 1000 lies outside the -179 to 180 that the angle lambda yields, so the first door
        // reading differs by at least 820 and is written.
        doorLeft_ = doorRight_ = 1000;
        sim::TraceFields built{{"event", std::string("built")}};
        if (maker->poc && maker->poc->ProductObject())
            built.emplace_back("record", maker->poc->ProductObject()->productID());
        // What the build made of the template: the pickable "Base", the box's layer, the stencil list.
        auto* base = showroom::Child(portal->transform(), "Base");
        auto* box = base ? showroom::Child(*base, "CardboardAndPortal") : nullptr;
        // A missing "Base" or box does not suppress the line: it shows as pickable false and an
        // empty layer. The material count is left out entirely when there is no MaterialSwitcher.
        built.emplace_back("pickable", base && base->gameObject().GetComponent<UniqueObjectRoot>() != nullptr);
        built.emplace_back("layer", box ? engine::LayerMask::LayerToName(box->gameObject().layer) : std::string());
        if (auto* m = portal->GetComponentInChildren<MaterialSwitcher>(true))
            built.emplace_back("stencil_materials", static_cast<int64_t>(m->stencilMaterials.size()));
        trace_.Emit("showroom", built);
        auto* switcher = portal->_portalSwitch.get();
        auto* room = portal->_roomCollider.get();
        auto* materials = portal->GetComponentInChildren<MaterialSwitcher>(true);
        if (portal->_animation)
            portalHooks_ += portal->_animation->OnPortalReady.Subscribe([this, portal] {
                // Where the doorway stands and which way it faces, for walking in.
                const glm::vec3 p = portal->transform().position();
                auto* doorway = portal->_portalSwitch ? portal->_portalSwitch->exitCollider.get() : nullptr;
                // The difference of the two transformed points is the doorway's local z axis in
                // world space, including any scale. Without a doorway the facing reads "0.00
                // 0.00".
                const glm::vec3 f = doorway ? doorway->transform().TransformPoint({0, 0, 1}) -
                                                  doorway->transform().TransformPoint({0, 0, 0})
                                            : glm::vec3(0.f);
                // A missing camera is written as the origin, so "0.00 0.00 0.00" can mean either.
                const glm::vec3 c = portal->GetCam() ? portal->GetCam()->transform().position() : glm::vec3(0.f);
                trace_.Emit("showroom", {{"event", std::string("ready")},
                                         {"at", Fixed(p.x) + " " + Fixed(p.y) + " " + Fixed(p.z)},
                                         {"facing", Fixed(f.x) + " " + Fixed(f.z)},
                                         {"camera", Fixed(c.x) + " " + Fixed(c.y) + " " + Fixed(c.z)}});
            });
        if (switcher) {
            // The values are read when the visitor crosses, not when the hook is made. Stencil
            // -1.00, an empty layer and room -1 each mean that the part was not there to ask. Only
            // the first stencil material is read, standing for the whole list.
            auto crossing = [this, materials, room](const char* what) {
                float stencil = -1;
                if (materials && !materials->stencilMaterials.empty() && materials->stencilMaterials.front())
                    stencil = materials->stencilMaterials.front()->GetFloat(MaterialSwitcher::kStencilId);
                std::string layer = materials && materials->model
                                        ? engine::LayerMask::LayerToName(materials->model->layer)
                                        : std::string();
                trace_.Emit("showroom",
                            {{"event", std::string(what)},
                             {"stencil", Fixed(stencil)},
                             {"layer", layer},
                             {"room", static_cast<int64_t>(room ? static_cast<int>(room->GetState()) : -1)}});
            };
            portalHooks_ += switcher->OnEnteredPortal.Subscribe([crossing] { crossing("entered"); });
            portalHooks_ += switcher->OnExitedPortal.Subscribe([crossing] { crossing("exited"); });
        }
        if (room)
            portalHooks_ += room->OnStateChange.Subscribe([this, room] {
                // Indexed by the state's integer value, so the names must keep the order of the
                // room's enum and grow with it.
                static const char* const names[] = {"STABLE", "UNSTABLE", "BROKEN"};
                trace_.Emit("showroom", {{"event", std::string("room state")},
                                         {"state", std::string(names[static_cast<int>(room->GetState())])}});
            });
    }
    // The doors' angles, every half second while they follow the visitor and have moved.
    const double now = engine::Time::time();
    if (auto* doors = portal->GetComponentInChildren<DoorHandler>();
        doors && doors->Driving() && now - lastDoorTrace_ >= 0.5) {
        // Set even when the angles turn out not to have moved enough, so the doors are measured at
        // most twice a second. The initial -1 lets the first check through even at time 0.
        lastDoorTrace_ = now;
        // Signed degrees, as the doors are driven (the engine reports 0..360).
        auto angle = [](const engine::Ref<engine::Transform>& door) {
            if (!door) return 0;
            // Rounding comes first, so 359.6 becomes 360 and then 0, while 350.4 becomes 350 and
            // then -10. Without the sign a door swinging through zero would seem to jump by almost
            // a full turn.
            const int z = static_cast<int>(std::lround(door->localEulerAngles().z)) % 360;
            return z > 180 ? z - 360 : z;
        };
        const int left = angle(doors->_leftDoor), right = angle(doors->_rightDoor);
        // The comparison is with the angles last written, not last measured, so slow movement adds
        // up: after 10 is written, 12 is skipped and 13 is written. One door moving is enough to
        // write both.
        if (std::abs(left - doorLeft_) >= 3 || std::abs(right - doorRight_) >= 3) {
            doorLeft_ = left;
            doorRight_ = right;
            trace_.Emit("showroom", {{"event", std::string("doors")},
                                     {"left", static_cast<int64_t>(left)},
                                     {"right", static_cast<int64_t>(right)},
                                     {"open", Fixed(doors->GetDoorOpenAmount())}});
        }
    }
    for (auto& lamp : portal->_lamps) {
        if (!lamp) continue;
        // A lamp seen for the first time counts as off, so a lamp that starts off writes nothing
        // and one that is already lit writes "lamp on" at once.
        auto [it, fresh] = lampsOn_.try_emplace(lamp->GetInstanceID(), false);
        if (it->second == lamp->IsOn()) continue;
        it->second = lamp->IsOn();
        trace_.Emit("showroom", {{"event", std::string(lamp->IsOn() ? "lamp on" : "lamp off")},
                                 {"lamp", lamp->gameObject().name()}});
    }
}

}  // namespace zelto::app
