/*
 * Tests of the object that reads a published catalogue, logs how many products have assets and
 * which lack a box, and takes the bundle source from the showroom's portal entry. Publish parses
 * hand-written JSON and stores the result; it raises no event itself, so a test then raises
 * OnFinishedSecondPart or calls InitializeSourceURL. BundleManager holds static state that
 * outlives a scene, so the fixture resets it before and after each test.
 */
#include "catalogue/LoadAssets.h"

#include "catalogue/ApiV2.h"
#include "catalogue/ProductStore.h"
#include "catalogue/WebAPI.h"
#include "platform/BundleManager.h"
#include "sim/ProductModels.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <string>

namespace zelto::test {
namespace {

// Products: one with both asset properties, one with a mounting type but no box, one without an asset.
std::string Catalogue(const std::string& showroomItems) {
    // The items go in as raw JSON between the brackets: comma-separated objects, or nothing for an
    // empty list. The AABB value is itself JSON held in a string, hence its escaped quotes.
    return R"({"Products":[
        {"ProductId":"1","GlobalProductId":"g1","LatestAsset":{"Url":"http://x/1.glb","AssetInfo":[
            {"Key":"MOUNTING_TYPE","Value":"FLOOR"},{"Key":"AABB","Value":"{\"minX\":-1,\"maxX\":1}"}]}},
        {"ProductId":"2","GlobalProductId":"g2","ProductName":"Lamp","ProductType":"pendant",
         "ProductTypeName":"Pendant lamp","ValidDesignText":"glass","ShopUrl":"https://shop/2",
         "LatestAsset":{"Url":"http://x/2.glb","AssetInfo":[{"Key":"MOUNTING_TYPE","Value":"CEILING"}]}},
        {"ProductId":"3","GlobalProductId":"g3"}],
      "CustomCatalogues":[{"AppCatalogueId":9,"AppCatalogueType":3,"CatalogueName":"Showroom",
        "AppCatalogueGroup":{"Items":[)" +
           showroomItems + "]}}]}";
}

class LoadAssetsTest : public ::testing::Test {
protected:
    LoadAssetsTest() {
        platform::BundleManager::Reset();
        loader = s.Create("LoadAssets").AddComponent<LoadAssets>();
        loader->assetName = "Showroom";
        s.Load();
        s.StepFrames(1);
    }
    // The body runs before the members are destroyed, so the bundle manager is cleared while the
    // scene and the server still exist.
    ~LoadAssetsTest() override { platform::BundleManager::Reset(); }

    void Publish(const std::string& json) {
        auto catalogue = ParseCatalogue(json);
        // A failed ASSERT leaves only this helper, which has to return void for it; the calling
        // test goes on.
        ASSERT_TRUE(catalogue) << catalogue.error().message;
        WebAPI::Instance().api->PublishStore(BuildProductStore(catalogue.value(), false));
    }
    std::string Item(const char* value, const std::string& url) {
        return std::string(R"({"Value":")") + value + R"(","Assetobject":{"URL":")" + url + R"(","Version":3}})";
    }

    SteppedScene s;
    LocalHttpServer server;
    LogCapture log;
    LoadAssets* loader = nullptr;
};

TEST_F(LoadAssetsTest, LogsTheAssetCountsAfterEveryLoadAndNamesAProductWithoutABox) {
    Publish(Catalogue(""));
    ApiV2::OnFinishedSecondPart.Raise();
    EXPECT_TRUE(
        log.Contains("<color=pink> There are 2 assets loaded that have a property called MOUNTING_TYPE</color>"));
    EXPECT_TRUE(log.Contains("<color=pink> There are 1 assets loaded that have a property called AABB</color>"));
    EXPECT_TRUE(log.Contains("Products with LatestAsset: 2"));
    EXPECT_TRUE(log.Contains("Products with 3D: 2"));
    // The order is global id, id, name, type, type name, design text and shop address, as product
    // 2 gives them. Product 3 has no asset and is not reported.
    EXPECT_TRUE(
        log.Contains("Product with asset but no AABB: g2, 2, Lamp, pendant, Pendant lamp, glass, https://shop/2"));
    EXPECT_FALSE(log.Contains("g3,"));
    s.StepFrames(2);
    EXPECT_TRUE(loader->initialized) << "set up even without a source";
    EXPECT_TRUE(platform::BundleManager::SourceURL().empty());

    ApiV2::OnFinishedSecondPart.Raise();
    EXPECT_EQ(log.Count("Products with 3D: 2"), 2u);
}

TEST_F(LoadAssetsTest, TheAndroidPortalEntryGivesTheSourceFolderOnce) {
    struct Case {
        std::string items;
        std::string source;
    };
    // The Android entry wins whether it comes second or first; without one the plain portal entry
    // is used, and an entry with no asset is passed over. An address without a slash has no folder
    // and gives an empty source.
    const Case cases[] = {
        {Item("Portal product", "http://h/b/showroom/portal.glb") + "," +
             Item("Portal product Android", server.Url("/bundles/showroom/portal_android.glb")),
         server.Url("/bundles/showroom/")},
        {Item("Portal product Android", server.Url("/bundles/showroom/portal_android.glb")) + "," +
             Item("Portal product", "http://h/b/showroom/portal.glb"),
         server.Url("/bundles/showroom/")},
        {R"({"Value":"no asset"},)" + Item("Portal product", "http://h/first/portal.glb"), "http://h/first/"},
        {Item("Portal product", "no-slash"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // Set-up happens once, so both the manager and the loader's flag are cleared for each
        // case.
        platform::BundleManager::Reset();
        loader->initialized = false;
        Publish(Catalogue(c.items));
        loader->InitializeSourceURL();
        EXPECT_EQ(platform::BundleManager::SourceURL(), c.source);
    }
    EXPECT_EQ(LoadAssets::FolderOf("http://h/a/b.glb"), "http://h/a/");
}

TEST_F(LoadAssetsTest, TheBundleManagerLoadsListedBundlesOnlyFromItsFolder) {
    auto glb = sim::ProductModels::Build({"Portal", "", {2400, 2400, 2400}, "cardboard", {0.7f, 0.6f, 0.4f, 1}, false});
    // The manifest is looked for in the folder of the portal's address, the part up to and
    // including the last slash.
    server.Answer("/bundles/showroom/manifest.json",
                  ScriptedAnswer::Status(200, R"({"bundles":[{"name":"portal_android.glb","version":3,"crc":0},
                                                            {"name":"../secret.glb","version":1,"crc":0}]})"));
    server.Answer("/bundles/showroom/portal_android.glb",
                  ScriptedAnswer::Status(200, std::string(glb.begin(), glb.end())));
    Publish(Catalogue(Item("Portal product Android", server.Url("/bundles/showroom/portal_android.glb"))));
    ApiV2::OnFinishedSecondPart.Raise();
    ASSERT_TRUE(s.RunUntilReal([&] { return loader->initialized; }));
    EXPECT_TRUE(log.Contains("SourceURL Initialized"));
    ASSERT_TRUE(platform::BundleManager::IsInitialized());
    // The entry with ../ in its name is left out although the manifest lists it.
    EXPECT_EQ(platform::BundleManager::GetAllAssetBundleNames(), std::vector<std::string>{"portal_android.glb"});

    auto portal = platform::BundleManager::LoadBundle("portal_android.glb");
    ASSERT_TRUE(s.RunUntilReal([&] { return portal->isDone(); }));
    ASSERT_TRUE(portal->error().empty()) << portal->error();
    EXPECT_EQ(portal->assetBundle()->GetAllAssetNames(), std::vector<std::string>{"Portal"});
    // Both report an error without a further step of the scene: one name leads out of the folder,
    // the other is not in the manifest.
    EXPECT_FALSE(platform::BundleManager::LoadBundle("../secret.glb")->error().empty());
    EXPECT_FALSE(platform::BundleManager::LoadBundle("other.glb")->error().empty());

    // A second catalogue load sets nothing up again.
    ApiV2::OnFinishedSecondPart.Raise();
    s.StepFrames(3);
    EXPECT_EQ(server.Requests("/bundles/showroom/manifest.json").size(), 1u);
}

}  // namespace
}  // namespace zelto::test
