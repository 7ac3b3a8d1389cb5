// The showroom held for before the floor is found: the build waits for the onboarding scan, marks the
// placement as pending, and runs once the scan is accepted, without a second hold.

#include "catalogue/LoadAssets.h"
#include "placement/ExternalAssetController.h"
#include "placement/PortalInstantiator.h"
#include "placement/ProductObject.h"
#include "placement/ProductObjectContainer.h"
#include "placement/showroom/ShowroomBundle.h"
#include "platform/BundleManager.h"
#include "sim/ShowroomModel.h"
#include "tests/ar/ScanFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace zelto::test {
namespace {

TEST(ShowroomScanTest, AHoldBeforeTheFloorIsFoundBuildsOnceTheScanIsAccepted) {
    showroom::RegisterBundleComponents();
    // BundleManager keeps static state, so it is cleared at both ends. The reset here also covers
    // an earlier test that stopped before its own.
    platform::BundleManager::Reset();
    LocalHttpServer server;
    const auto glb = sim::ShowroomModel::Build();
    server.Answer("/b/manifest.json",
                  ScriptedAnswer::Status(200, R"({"bundles":[{"name":"portal_android.glb","version":3,"crc":0}]})"));
    server.Answer("/b/portal_android.glb", ScriptedAnswer::Status(200, std::string(glb.begin(), glb.end())));
    // Loading is left to the test because the asset source and the instantiator have to be in the
    // scene first.
    ScanScene w(false);
    auto* source = w.s.Create("LoadAssets").AddComponent<LoadAssets>();
    // The same name stands in the manifest and in the server path; the bundle is found through it.
    source->assetBundleName = "portal_android.glb";
    source->assetName = "Showroom";
    auto* maker = w.s.Create("PortalInstantiator").AddComponent<PortalInstantiator>();
    w.Load();
    platform::BundleManager::SetSourceAssetBundleURL(server.Url("/b/"));
    auto op = platform::BundleManager::Initialize();
    // The manifest comes over a real local connection, so the wait runs on real time and not on
    // simulated frames.
    ASSERT_TRUE(w.s.RunUntilReal([&] { return op->isDone(); }));
    source->initialized = true;
    w.ar->StartSession();

    LogCapture logs;
    // The one hold of this test. After the template has loaded, StillHolding reports the finger as
    // still down, so the build would go ahead if the floor were known.
    maker->LongPressDetected(2);
    ASSERT_TRUE(w.s.RunUntilReal([&] { return maker->LoadedTemplate() != nullptr; }));
    maker->StillHolding = true;
    w.s.StepFrames(3);
    EXPECT_EQ(maker->InstantiatedPortal(), nullptr) << "put off until the floor is found";
    EXPECT_TRUE(ExternalAssetController::instance->HasPendingScan());
    EXPECT_TRUE(w.MainIs("HideAllView"));
    EXPECT_FALSE(logs.Contains("loaded successfully")) << "a put-off build writes no closing line";

    // The floor appears and no further press is made: the pending placement alone has to start the
    // build, after which the pending mark must be gone.
    w.Track({FloorPlane(1, -1.25f)});
    ASSERT_TRUE(w.s.RunUntil([&] { return maker->InstantiatedPortal() != nullptr; }, 5));
    EXPECT_EQ(maker->poc->ProductObject()->productID(), "1");
    EXPECT_FALSE(ExternalAssetController::instance->HasPendingScan());
    EXPECT_TRUE(logs.Contains("Showroom was loaded successfully in "));
    platform::BundleManager::Reset();
}

}  // namespace
}  // namespace zelto::test
