// The walk-in showroom built from the demo's own template: its opening by the animations' hooks, walking
// in and out, the doors, the hold that builds nothing, and the floor search's plane bookkeeping.

#include "core/TilkController.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/LayerMask.h"
#include "engine/Mesh.h"
#include "placement/PortalInstantiator.h"
#include "placement/ProductObjectContainer.h"
#include "placement/showroom/DoorHandler.h"
#include "placement/showroom/FloorSearcher.h"
#include "placement/showroom/Portal.h"
#include "placement/showroom/PortalSwitcher.h"
#include "placement/showroom/ShowroomBundle.h"
#include "placement/showroom/ShowroomCommon.h"
#include "placement/showroom/ShowroomInside.h"
#include "platform/ModelBundle.h"
#include "sim/ShowroomModel.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// Outside the doorway, which faces +x of the showroom standing at the origin.
const glm::vec3 kOutside{3, 1.4f, 0};
// Height and z match kOutside, so a walk between the two runs along x alone, straight through the
// doorway.
const glm::vec3 kInside{-1, 1.4f, 0};

// Rounds to whole degrees and folds the angle into -180 to 180, so opposite turns compare as
// opposite numbers: 260 becomes -100, and 370 becomes 10.
int Signed(float degrees) {
    const int z = static_cast<int>(std::lround(degrees)) % 360;
    return z > 180 ? z - 360 : z < -180 ? z + 360 : z;
}

// A bound and cloned showroom that is still closed. The pointers refer to the clone, not to the
// template, and no longer hold once a test destroys root.
struct Showroom {
    SteppedScene s;
    engine::Camera* cam = nullptr;
    engine::GameObject* root = nullptr;
    Portal* portal = nullptr;
    PortalSwitcher* switcher = nullptr;
    MaterialSwitcher* materials = nullptr;
    bool ready = false;
    std::shared_ptr<platform::ModelBundle> bundle;
    // Kept as a member so that the subscription lasts as long as the fixture. Its handler captures
    // this, so a fixture has to stay where it was constructed.
    engine::Connection readyHook;

    // The camera is placed before the scene loads and the showroom is made, so the crossing test
    // never sees it jump into position.
    explicit Showroom(glm::vec3 cameraAt = kOutside) {
        showroom::RegisterBundleComponents();
        engine::LayerMask::SetLayerName(10, "InPortal");
        auto& eye = s.Create("Camera");
        eye.transform().SetPosition(cameraAt);
        cam = eye.AddComponent<engine::Camera>();
        s.Load();
        auto bytes = sim::ShowroomModel::Build();
        auto loaded = platform::ModelBundle::LoadFromMemory(bytes);
        EXPECT_TRUE(loaded);
        // The fixture shares ownership of the bundle, which keeps it alive while the objects made
        // from it are in use.
        bundle = loaded.value();
        auto& holder = s.Create("Template");
        // Under an inactive parent the template is not live in the scene; only the clone below the
        // active container is.
        holder.SetActive(false);
        auto* tmpl = bundle->InstantiateModel("Showroom", s.scene(), &holder.transform());
        // Binding comes before cloning, so that the copy is taken from a template that is already
        // bound.
        showroom::Bind(*tmpl);
        // A container, as the build makes one, so that the material preparation finds the renderers.
        auto& container = s.Create("Container");
        auto* poc = container.AddComponent<ProductObjectContainer>();
        root = &engine::Instantiate(*tmpl, &container.transform());
        PortalInstantiator::FixShaders(*poc);
        portal = root->GetComponent<Portal>();
        switcher = root->GetComponent<PortalSwitcher>();
        materials = root->GetComponentInChildren<MaterialSwitcher>();
        readyHook = portal->_animation->OnPortalReady.Subscribe([this] { ready = true; });
    }
    // The name has to exist in the tree, since the result is dereferenced. Inactive nodes are
    // found as well: tests look up the box after it has been switched off.
    engine::GameObject& Node(const char* name) { return showroom::FindInTree(root->transform(), name)->gameObject(); }
    void Open() {
        portal->Open();
        // Waits in scene time, at most 10 s, for the ready event. On a timeout the ASSERT leaves
        // Open only, not the calling test.
        ASSERT_TRUE(s.RunUntil([this] { return ready; }, 10));
    }
    // Walks the camera in a straight line, a frame at a time.
    void Walk(glm::vec3 to, double seconds) {
        const glm::vec3 from = cam->transform().position();
        const int frames = static_cast<int>(seconds * 60);
        // 60 frames count as a second: 2 s from kOutside to kInside is 120 steps of about 0.033
        // units. The last step has a fraction of exactly 1, so the walk ends on the target and the
        // next one can start from there.
        for (int i = 1; i <= frames; ++i) {
            cam->transform().SetPosition(glm::mix(from, to, static_cast<float>(i) / static_cast<float>(frames)));
            s.StepFrames(1);
        }
    }
    // Reads the first listed material as a sample of them all: 1 while the visitor is outside, 0
    // while inside.
    float Stencil() const { return materials->stencilMaterials.front()->GetFloat(MaterialSwitcher::kStencilId); }
};

// Lists the clips in the order they were played, without the music and the door creak, which are
// not among the opening's one-off sounds.
std::vector<std::string> ShowroomSounds() {
    std::vector<std::string> out;
    for (const auto& r : engine::AudioLog::Records())
        if (r.kind == engine::AudioRecord::Kind::Play && r.clip != "showroom_music" && r.clip != "door_creak")
            out.push_back(r.clip);
    return out;
}

TEST(ShowroomTest, TheStencilMaterialsAreTheRoomsOwnAndSkipTheUnswitchedNode) {
    Showroom w;
    ASSERT_FALSE(w.materials->stencilMaterials.empty());
    for (const auto& m : w.materials->stencilMaterials) {
        EXPECT_EQ(m->shader, "StandardStencil");
        EXPECT_EQ(m->GetFloat(MaterialSwitcher::kStencilId), 1.f);
    }
    // The room's walls carry the listed instances; the node left unswitched keeps a material of its own.
    auto* wall = w.Node("Room").GetComponent<engine::MeshRenderer>();
    auto* sign = w.Node("Sign").GetComponent<engine::MeshRenderer>();
    // Compares pointers, not contents: a material with equal values still counts as a different
    // one.
    auto listed = [&](const std::shared_ptr<engine::Material>& m) {
        return std::find(w.materials->stencilMaterials.begin(), w.materials->stencilMaterials.end(), m) !=
               w.materials->stencilMaterials.end();
    };
    EXPECT_TRUE(listed(wall->sharedMaterials.front()));
    EXPECT_FALSE(listed(sign->sharedMaterials.front()));
}

TEST(ShowroomTest, OpeningLandsTheBoxThenCallsTheHooksInTheAnimationsOrder) {
    Showroom w;
    // The audio log is shared by the whole process, so sounds of earlier tests have to go first.
    engine::AudioLog::Clear();
    LogCapture logs;
    w.portal->Open();
    w.s.Advance(0.4);
    EXPECT_FALSE(logs.Contains("Starting animation")) << "the box animation waits 0.5 s";
    ASSERT_TRUE(w.s.RunUntil([&] { return w.ready; }, 10));
    std::vector<std::string> order;
    // Keeps only exact matches of the five lines, in logging order. A line logged twice would
    // appear twice and fail the comparison, so this also checks that each hook runs once.
    for (const auto& e : logs.entries())
        for (const char* line : {"FINALPOS", "Starting animation", "PackOpen", "showing", "Prep portal"})
            if (e.message == line) order.push_back(line);
    EXPECT_EQ(order,
              (std::vector<std::string>{"FINALPOS", "Starting animation", "PackOpen", "showing", "Prep portal"}));
    EXPECT_EQ(ShowroomSounds(), (std::vector<std::string>{"box_ground_hit", "box_fold_1", "box_fold_2", "box_fold_3",
                                                          "chimes", "door_slam"}));
    EXPECT_TRUE(w.Node("Box").GetComponent<Floating>()->ReachedPosition());
    EXPECT_FALSE(w.Node("Box").activeSelf());
    EXPECT_TRUE(w.Node("Room").activeSelf());
    EXPECT_TRUE(w.switcher->IsReady());
    EXPECT_FALSE(w.switcher->IsInsidePortal());
}

TEST(ShowroomTest, NoCrossingCountsBeforeTheShowroomIsReady) {
    Showroom w;
    // The same walk counts as an entry once the showroom is open, so readiness is the only thing
    // that differs here.
    w.Walk(kInside, 1);
    EXPECT_FALSE(w.switcher->IsInsidePortal());
    EXPECT_EQ(w.Stencil(), 1.f);
}

TEST(ShowroomTest, AVisitorAlreadyInsideAtReadinessHasNotWalkedIn) {
    // The first crossing test starts where the camera stands, not at the world origin below the doorway.
    Showroom w(kInside);
    w.Open();
    // Gives the crossing test a second of frames with a camera that does not move.
    w.s.Advance(1);
    EXPECT_FALSE(w.switcher->IsInsidePortal());
}

TEST(ShowroomTest, WalkingThroughTheDoorwaySwitchesToTheInsideAndLeavingBothBoxesBreaksOut) {
    Showroom w;
    w.Open();
    auto* room = w.root->GetComponent<RoomCollider>();
    auto* music = w.Node("Music").GetComponent<engine::AudioSource>();
    int entered = 0, exited = 0;
    // Both connections are declared after the counters and so are destroyed before them; no
    // handler can outlive the variable it writes to.
    auto in = w.switcher->OnEnteredPortal.Subscribe([&] { ++entered; });
    auto out = w.switcher->OnExitedPortal.Subscribe([&] { ++exited; });
    EXPECT_EQ(music->volume, 0.f);

    w.Walk(kInside, 2);
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(w.switcher->IsInsidePortal());
    EXPECT_EQ(w.Stencil(), 0.f);
    EXPECT_EQ(engine::LayerMask::LayerToName(w.Node("Room").layer), "InPortal");
    // The lamp shade is checked beside the room because the layer change has to reach other nodes
    // too, not just the room's own.
    EXPECT_EQ(engine::LayerMask::LayerToName(w.Node("Lamp1Shade").layer), "InPortal");
    // The backboards swap on entry: the outer one goes off and the reverse one comes on. Leaving
    // swaps them back.
    EXPECT_FALSE(w.Node("Backboard").activeSelf());
    EXPECT_TRUE(w.Node("ReverseBackboard").activeSelf());
    EXPECT_FALSE(w.Node("InsideBackboard").activeSelf());
    EXPECT_GT(music->volume, 0.f) << "the music fades in";
    EXPECT_EQ(room->GetState(), RoomCollider::RoomState::STABLE);

    // Sideways through a wall, out of the room and the space around it.
    w.Walk({-1, 1.4f, 4}, 1);
    EXPECT_EQ(room->GetState(), RoomCollider::RoomState::BROKEN);
    EXPECT_EQ(exited, 1);
    EXPECT_FALSE(w.switcher->IsInsidePortal());
    EXPECT_EQ(w.Stencil(), 1.f);
    EXPECT_EQ(engine::LayerMask::LayerToName(w.Node("Room").layer), "Default");
    EXPECT_TRUE(w.Node("Backboard").activeSelf());
    EXPECT_FALSE(w.Node("ReverseBackboard").activeSelf());
    const float fading = music->volume;
    // Compared with the value just before, since the fade is still running and has no fixed level
    // to check.
    w.s.Advance(0.3);
    EXPECT_LT(music->volume, fading) << "and fades out again";
}

TEST(ShowroomTest, WalkingBackOutThroughTheDoorwayExits) {
    Showroom w;
    w.Open();
    w.Walk(kInside, 2);
    ASSERT_TRUE(w.switcher->IsInsidePortal());
    // Back along the line of entry, so this exit comes from the doorway crossing and not from a
    // wall.
    w.Walk(kOutside, 2);
    EXPECT_FALSE(w.switcher->IsInsidePortal());
    EXPECT_EQ(w.Stencil(), 1.f);
}

TEST(ShowroomTest, RemovingTheShowroomWhileInsideLeavesTheMaterialsOutside) {
    Showroom w;
    w.Open();
    w.Walk(kInside, 2);
    ASSERT_EQ(w.Stencil(), 0.f);
    // Copies of the shared pointers keep the materials alive after their owner is gone. Stencil()
    // cannot be used after the Destroy, because it reads through the destroyed switcher.
    auto kept = w.materials->stencilMaterials;
    w.s.scene().Destroy(*w.root);
    // Two frames let the removal and its clean-up run before the materials are read.
    w.s.StepFrames(2);
    for (const auto& m : kept) EXPECT_EQ(m->GetFloat(MaterialSwitcher::kStencilId), 1.f);
}

TEST(ShowroomTest, TheDoorsHoldStillForTwoSecondsThenFollowTheDistanceAndStandOpenInside) {
    Showroom w;
    w.Open();
    auto* doors = w.root->GetComponentInChildren<DoorHandler>();
    auto left = [&] { return Signed(doors->_leftDoor->localEulerAngles().z); };
    auto right = [&] { return Signed(doors->_rightDoor->localEulerAngles().z); };
    // Taken at readiness. The 1.5 s walk ends within the 2 s hold, so the angle must not have
    // changed by then.
    const int held = left();
    w.Walk({2, 1.4f, 0}, 1.5);
    EXPECT_EQ(left(), held) << "the phone's moves do not move the doors yet";
    EXPECT_FALSE(doors->Driving());
    // By now 6.5 s have passed since readiness, more than the 2 s hold and the 3.3 s blend
    // together (5.3 s).
    w.s.Advance(5);  // the hand-over and its 3.3 s blend
    ASSERT_TRUE(doors->Driving());
    const float amount = doors->GetDoorOpenAmount();
    // From x 2 the doors should be partly open; the bounds exclude both ends, where a stuck value
    // would go unnoticed.
    EXPECT_GT(amount, 0.1f);
    EXPECT_LT(amount, 0.9f);
    // The full swing is 100 degrees: an amount of 0.5 would give 50 on the left and -50 on the
    // right. Both sides are rounded the same way, so whole degrees can be compared exactly.
    EXPECT_EQ(left(), static_cast<int>(std::lround(100 * amount)));
    EXPECT_EQ(right(), -left()) << "the right door turns the other way";

    w.Walk(kInside, 2);
    w.s.Advance(0.2);
    // Exactly 1, although the camera has gone past the doorway: inside, the distance no longer
    // decides the amount.
    EXPECT_EQ(doors->GetDoorOpenAmount(), 1.f) << "inside counts as standing at the distance point";
    EXPECT_EQ(left(), 100);
    EXPECT_EQ(right(), -100);
    EXPECT_EQ(doors->_renderers.front()->sharedMaterials.front(), doors->_insideMaterial);
}

TEST(ShowroomTest, TheDoorSoundFollowsTheRightDoorsTurnPerFrame) {
    SteppedScene s;
    auto& go = s.Create("Doors");
    auto* door = go.AddComponent<DoorHandler>();
    // Starts at full volume, so the 0 read after loading shows that DoorSound silenced it.
    go.AddComponent<engine::AudioSource>()->volume = 1;
    auto* sound = go.AddComponent<DoorSound>();
    sound->_door = door;
    s.Load();
    auto* source = go.GetComponent<engine::AudioSource>();
    EXPECT_EQ(source->volume, 0.f);
    // Half the turn, capped at 1: a turn of 1 gives 0.5, 2 gives 1, 7 stays at 1, and 0 is silent
    // again.
    for (auto [turn, volume] : std::vector<std::pair<float, float>>{{1, 0.5f}, {2, 1}, {7, 1}, {0, 0}}) {
        door->OnOpening(turn);
        EXPECT_FLOAT_EQ(source->volume, volume) << turn;
    }
}

TEST(ShowroomHoldTest, AReleaseBeforeTheBuildMarkBuildsNothingAndStopsThePulses) {
    SteppedScene s;
    auto& hub = s.CreateHub();
    // No LoadAssets is created in this scene, so the hold finds nothing to request. It still
    // counts as opening until it is cancelled.
    auto* maker = s.Create("PortalInstantiator").AddComponent<PortalInstantiator>();
    s.Load();
    LogCapture logs;
    maker->Canceling = false;
    maker->LongPressDetected(2);
    // Continuous() reads 0 while the pulses run and -1 once they have stopped.
    EXPECT_EQ(hub.Continuous(), 0);
    EXPECT_TRUE(maker->IsOpening());
    s.Advance(1);
    EXPECT_TRUE(logs.Contains("request == null")) << "no bundle source is ready";
    maker->Cancel();
    // This ends 4 s after the 2 s mark, past the 5 s mark at which an uncancelled hold would
    // build.
    s.Advance(3);
    EXPECT_EQ(hub.Continuous(), -1);
    EXPECT_FALSE(maker->IsOpening());
    EXPECT_EQ(maker->InstantiatedPortal(), nullptr);
    EXPECT_EQ(maker->LoadedTemplate(), nullptr);
}

// ---- The floor search ----

glm::mat4 Pose(glm::mat3 rows, glm::vec3 t) {
    glm::mat4 m(1.f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[c][r] = rows[r][c];
    m[3] = glm::vec4(t, 1);
    return m;
}

TEST(FloorSpecsTest, ARightHandedPoseTurnsLeftHandedWithZAndWNegated) {
    // The quaternion is compared by component because q and -q are the same rotation, and the sign
    // is part of what is tested. 90 degrees about z is (0, 0, h, h) right-handed; negating z and w
    // gives (0, 0, -h, -h).
    struct Case {
        const char* name;
        glm::mat3 rows;  // rows[r][c]
        glm::vec4 xyzw;
    };
    const float h = std::sqrt(0.5f);
    for (const auto& c : std::vector<Case>{{"identity", glm::mat3(1, 0, 0, 0, 1, 0, 0, 0, 1), {0, 0, 0, -1}},
                                           {"90 about z", glm::mat3(0, -1, 0, 1, 0, 0, 0, 0, 1), {0, 0, -h, -h}},
                                           {"90 about x", glm::mat3(1, 0, 0, 0, 0, -1, 0, 1, 0), {h, 0, 0, -h}},
                                           // No difference to take the sign from: it counts as positive.
                                           {"180 about y", glm::mat3(-1, 0, 0, 0, 1, 0, 0, 0, -1), {0, 1, 0, 0}}}) {
        SCOPED_TRACE(c.name);
        FloorSpecs specs({"a", Pose(c.rows, {1, 2, 3}), {4, 5, 0}});
        const glm::quat q = specs.Rotation();
        EXPECT_NEAR(q.x, c.xyzw.x, 1e-5f);
        EXPECT_NEAR(q.y, c.xyzw.y, 1e-5f);
        EXPECT_NEAR(q.z, c.xyzw.z, 1e-5f);
        EXPECT_NEAR(q.w, c.xyzw.w, 1e-5f);
        // Position negates z as well, 3 to -3, and the area is the extent's 4 x 5.
        EXPECT_EQ(specs.Position(), glm::vec3(1, 2, -3));
        EXPECT_FLOAT_EQ(specs.FillArea(), 20);
    }
}

TEST(FloorSearcherTest, PlanesAreKeptOncePerIdAndUnknownRemovalsChangeNothing) {
    auto& search = FloorSearcher::Instance();
    // The searcher is a single instance shared across tests, so it is emptied before the counts
    // start and again at the end.
    search.Destroy();
    int added = 0, updated = 0, removed = 0;
    auto a = search.OnAddAnchor.Subscribe([&](FloorSpecs&) { ++added; });
    auto u = search.OnUpdateAnchor.Subscribe([&](FloorSpecs&) { ++updated; });
    auto r = search.OnBeforeRemoveAnchor.Subscribe([&](FloorSpecs&) { ++removed; });
    search.AddAnchor({"floor", Pose(glm::mat3(1.f), {0, 0, 0}), {2, 2, 0}});
    // The same id with a new height and extent: the count stays at 1 and the stored plane takes
    // over y 1.
    search.AddAnchor({"floor", Pose(glm::mat3(1.f), {0, 1, 0}), {3, 2, 0}});
    EXPECT_EQ(search.NumOfAnchors(), 1) << "a known id again is its update";
    EXPECT_EQ(added, 1);
    EXPECT_EQ(updated, 1);
    EXPECT_FLOAT_EQ(search.GetAllPlanes().front()->Position().y, 1);
    search.RemoveAnchor({"never added", {}, {}});
    EXPECT_EQ(search.NumOfAnchors(), 1);
    EXPECT_EQ(removed, 0);
    // The id alone picks the plane; pose and extent are left empty.
    search.RemoveAnchor({"floor", {}, {}});
    EXPECT_EQ(search.NumOfAnchors(), 0);
    EXPECT_EQ(removed, 1);
    search.Destroy();
}

TEST(PortalARPlacerTest, AHitMovesTheShowroomAtLeastAMetreAwayAndNoHitLeavesIt) {
    SteppedScene s;
    auto& eye = s.Create("Camera");
    eye.AddComponent<engine::Camera>();
    auto& go = s.Create("Showroom");
    go.transform().SetPosition({5, 0, 5});
    go.AddComponent<Portal>();
    auto* placer = go.AddComponent<PortalARPlacer>();
    s.Load();
    // The hit test is a static hook. Null stands for no hits, and it is set back to null before
    // the checks so that later tests do not inherit the lambda.
    PlaneAnchors::hitTest = nullptr;
    s.Advance(1.5);
    EXPECT_TRUE(placer->IsPlacingPortal());
    EXPECT_EQ(go.transform().position(), glm::vec3(5, 0, 5));
    PlaneAnchors::hitTest = [](glm::vec2, ARHitTestResultType) {
        // The hit lies 0.5 from the camera at the origin, nearer than the minimum, so the showroom
        // ends up at z 1 and not at the hit itself.
        return std::vector<ARHitResult>{{Pose(glm::mat3(1.f), {0, 0, 0.5f}), 0.5f}};
    };
    s.StepFrames(3);
    PlaneAnchors::hitTest = nullptr;
    EXPECT_NEAR(go.transform().position().z, 1.f, 1e-4f);
    placer->PlacePortal();
    EXPECT_TRUE(placer->IsPortalPlaced());
    EXPECT_FALSE(placer->IsPlacingPortal());
}

}  // namespace
}  // namespace zelto::test
