// The hold's build road with the showroom's bundle served from a local server: the template is loaded at
// the 2 s mark, built as placed product "1" at the 5 s mark, and opens once set down; a template without a
// node the build needs gives up instead of waiting for ever.

#include "catalogue/LoadAssets.h"
#include "core/TilkController.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "placement/ExternalAssetController.h"
#include "placement/PortalInstantiator.h"
#include "placement/ProductObject.h"
#include "placement/ProductObjectContainer.h"
#include "placement/UniqueObjectRoot.h"
#include "placement/showroom/Portal.h"
#include "placement/showroom/ShowroomBundle.h"
#include "placement/showroom/ShowroomCommon.h"
#include "placement/showroom/ShowroomInside.h"
#include "platform/BundleManager.h"
#include "sim/BundleWriter.h"
#include "sim/ShowroomModel.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

// Wires the placement objects by hand around a real download. The constructor returns with the
// manifest read and the source marked ready, but with no template loaded: that is left to the
// hold.
struct ShowroomBuild {
    SteppedScene s;
    LocalHttpServer server;
    PortalInstantiator* maker = nullptr;
    LoadAssets* source = nullptr;

    explicit ShowroomBuild(const std::vector<uint8_t>& glb) {
        showroom::RegisterBundleComponents();
        // The layer needs its name before the build, because the test later looks up each node's
        // layer by name and expects "3D".
        engine::LayerMask::SetLayerName(8, "3D");
        platform::BundleManager::Reset();
        server.Answer(
            "/b/manifest.json",
            ScriptedAnswer::Status(200, R"({"bundles":[{"name":"portal_android.glb","version":3,"crc":0}]})"));
        server.Answer("/b/portal_android.glb", ScriptedAnswer::Status(200, std::string(glb.begin(), glb.end())));
        s.CreateHub();
        auto& placement = s.Create("ExternalAssetController");
        auto* eac = placement.AddComponent<ExternalAssetController>();
        auto& poc = s.Create("Poc", &placement);
        poc.AddComponent<ProductObjectContainer>();
        poc.SetActive(false);
        eac->Poc = &poc;
        source = s.Create("LoadAssets").AddComponent<LoadAssets>();
        source->assetBundleName = "portal_android.glb";
        source->assetName = "Showroom";
        maker = s.Create("PortalInstantiator").AddComponent<PortalInstantiator>();
        s.Load();
        platform::BundleManager::SetSourceAssetBundleURL(server.Url("/b/"));
        auto op = platform::BundleManager::Initialize();
        // The manifest comes from a server that does not follow the scene's stepped clock, so this
        // wait runs on real time.
        EXPECT_TRUE(s.RunUntilReal([&] { return op->isDone(); }));
        // Set only once the manifest has arrived, so the source does not count as ready before
        // there is a bundle list to load from.
        source->initialized = true;
    }
    // The body runs before the members are destroyed, so the manager lets go of the local address
    // while the server still exists.
    ~ShowroomBuild() { platform::BundleManager::Reset(); }

    // The hold's marks: 2 s loads, 5 s builds.
    void HoldToTheBuildMark() {
        maker->Canceling = false;
        maker->LongPressDetected(2);
        // A failed ASSERT returns from this helper only: StillHolding then stays unset and the
        // calling test carries on.
        ASSERT_TRUE(s.RunUntilReal([&] { return maker->LoadedTemplate() != nullptr; }));
        maker->StillHolding = true;
    }
};

TEST(ShowroomBuildTest, TheBuildMarkMakesAPickableShowroomThatOpensWhenSetDown) {
    ShowroomBuild w(sim::ShowroomModel::Build());
    LogCapture logs;
    w.HoldToTheBuildMark();
    // Loading was awaited on real time, but the build follows scene time, so stepped frames are
    // enough here.
    ASSERT_TRUE(w.s.RunUntil([&] { return w.maker->InstantiatedPortal() != nullptr; }, 5));
    auto* poc = w.maker->poc.get();
    ASSERT_TRUE(poc);
    EXPECT_EQ(poc->ProductObject()->productID(), "1");
    auto& root = w.maker->InstantiatedPortal()->transform();
    auto* base = showroom::Child(root, "Base");
    ASSERT_TRUE(base);
    EXPECT_TRUE(base->gameObject().GetComponent<UniqueObjectRoot>());
    auto* box = showroom::Child(*base, "CardboardAndPortal");
    ASSERT_TRUE(box);
    // Passing true takes in inactive nodes too, so a part that is hidden at this stage cannot slip
    // through on the wrong layer.
    for (auto* node : box->gameObject().GetComponentsInChildren<engine::Transform>(true)) {
        EXPECT_EQ(engine::LayerMask::LayerToName(node->gameObject().layer), "3D") << node->gameObject().name();
    }
    EXPECT_FALSE(root.GetComponentInChildren<MaterialSwitcher>()->stencilMaterials.empty());
    // The trailing space belongs to the node's name; the lookup fails without it.
    EXPECT_FALSE(showroom::Child(*base, "Shadow ")->gameObject().activeSelf());
    // IsOpening covers the hold and the build, not the box animation: it is false here although
    // the box is still shut.
    EXPECT_FALSE(w.maker->IsOpening());
    EXPECT_TRUE(logs.Contains("Showroom was loaded successfully in "));

    // Set down: pinned to the floor, not pickable while it opens, the box animation 0.5 s later.
    poc->OnGroundedDelegate();
    EXPECT_TRUE(logs.Contains("8"));
    EXPECT_TRUE(root.gameObject().GetComponent<PortalGrounder>());
    // The marker's removal is checked a frame after the grounding call, not directly behind it.
    w.s.StepFrames(1);
    EXPECT_FALSE(base->gameObject().GetComponent<UniqueObjectRoot>());
    w.s.Advance(0.6);
    EXPECT_TRUE(logs.Contains("Starting animation"));
    // The waits add up from the set-down: 0.6 s is past the 0.5 s animation delay, 4.8 s is just
    // short of the 5 s mark and 5.2 s just beyond it.
    w.s.Advance(4.2);
    EXPECT_FALSE(base->gameObject().GetComponent<UniqueObjectRoot>()) << "not before 5 s";
    w.s.Advance(0.4);
    EXPECT_TRUE(base->gameObject().GetComponent<UniqueObjectRoot>()) << "pickable again after 5 s";

    // A showroom exists: a further hold starts nothing.
    w.maker->LongPressDetected(2);
    EXPECT_FALSE(w.maker->IsOpening());
}

TEST(ShowroomBuildTest, ATemplateWithoutANodeTheBuildNeedsGivesUp) {
    // A template with the root, the base, the box and a Portal component, but no "Shadow " node,
    // so the build gets as far as that lookup and fails on it alone.
    sim::BundleWriter bare;
    const int root = bare.AddNode("Showroom");
    const int base = bare.AddNode("Base", root);
    bare.AddBox(bare.AddNode("CardboardAndPortal", base), {1, 1, 1}, {0, 0.5f, 0}, "Cardboard");
    ASSERT_TRUE(bare.AddComponent(root, "Portal", ""));
    ShowroomBuild w(bare.ToGlb());
    LogCapture logs;
    w.HoldToTheBuildMark();
    // The search is limited in frames, not seconds; the ten extra frames carry the run past the
    // limit.
    w.s.StepFrames(PortalInstantiator::kNodeSearchFrames + 10);
    // Exactly one error: the search must report when it ends, not on each frame it waits.
    EXPECT_EQ(logs.Count(engine::LogType::Error, "lacks the node \"Shadow \""), 1u);
    EXPECT_EQ(w.maker->InstantiatedPortal(), nullptr);
    EXPECT_FALSE(w.maker->IsOpening());
    EXPECT_FALSE(w.maker->Canceling) << "the next hold can start over";
}

}  // namespace
}  // namespace zelto::test
