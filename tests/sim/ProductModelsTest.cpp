/*
 * Loads the demo backend data and checks the bundles it serves against what it says about them.
 * Each product with a model is loaded from its served bytes, instantiated in a scene and measured
 * against the catalogue, and its checksum is compared with the one sent to clients. The showroom
 * manifest is parsed and held against the bundles it names in the same way.
 */
#include "sim/ProductModels.h"

#include "engine/Mesh.h"
#include "engine/Scene.h"
#include "platform/BundleManager.h"
#include "platform/Cipher.h"
#include "platform/Json.h"
#include "platform/ModelBundle.h"
#include "sim/BackendData.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

const std::filesystem::path kDemoData = std::filesystem::path(ZELTO_SIM_DIR) / "data";

// Every demo product with a model: built of boxes by its type, exactly as large as the catalogue says,
// standing on the floor (or hanging from the ceiling), and listed with the CRC32 of what is served.
TEST(ProductModelsTest, EveryDemoModelIsTrueToItsCatalogueSizeAndChecksum) {
    auto data = sim::BackendData::Load(kDemoData);
    ASSERT_TRUE(data) << data.error().message;
    zelto::test::SteppedScene stepped;
    const auto& market = data.value().markets().Markets.front();
    const std::set<std::string> furniture = {"sofa3", "sofa2", "armchair", "chair", "table", "bookcase", "bedframe"};
    int models = 0;
    for (const auto& p : data.value().catalogue().Products) {
        if (!p.HasModel()) continue;
        SCOPED_TRACE(p.Id + " " + p.Type);
        ++models;
        auto bytes = data.value().ProductBundle(p);
        auto bundle = platform::ModelBundle::LoadFromMemory(bytes);
        ASSERT_TRUE(bundle) << bundle.error().message;
        // The product's Id is the only asset name, and the one InstantiateModel is given next.
        ASSERT_EQ(bundle.value()->GetAllAssetNames(), std::vector<std::string>{p.Id});
        auto* model = bundle.value()->InstantiateModel(p.Id, stepped.scene());
        ASSERT_NE(model, nullptr);
        ASSERT_FALSE(model->GetComponent<engine::MeshFilter>()) << "its parts are its children";
        // The bounds of this one child mesh must cover the whole product, its parts being
        // submeshes.
        const auto& mesh = *model->GetComponentInChildren<engine::MeshFilter>()->sharedMesh;
        // Catalogue sizes are a thousand times the mesh's units: 2000 becomes 2.
        glm::vec3 size(p.Size[0] / 1000, p.Size[1] / 1000, p.Size[2] / 1000);
        EXPECT_NEAR(mesh.bounds().size().x, size.x, 1e-4f);
        EXPECT_NEAR(mesh.bounds().size().y, size.y, 1e-4f);
        EXPECT_NEAR(mesh.bounds().size().z, size.z, 1e-4f);
        // Ceiling products have their origin at the top, so one 0.3 high spans y -0.3 to 0; the
        // others start at 0 and go up.
        float bottom = p.Mount == "CEILING" ? -size.y : 0.f;
        EXPECT_NEAR(mesh.bounds().min().y, bottom, 1e-4f);
        if (furniture.contains(p.Type)) {
            EXPECT_GE(mesh.subMeshCount(), 5) << "a piece of furniture, not a box";
        }

        auto wire = data.value().WireProduct(p, market, "http://127.0.0.1:1");
        ASSERT_TRUE(wire.LatestAsset);
        // Computed over the very bytes loaded above, so a bundle built differently on each request
        // would fail here.
        EXPECT_EQ(wire.LatestAsset->Checksum, platform::Cipher::Crc32(bytes));
    }
    // Keeps the test from passing when the loop skips most or all products.
    EXPECT_GT(models, 40);
}

TEST(ProductModelsTest, TheShowroomFolderHasAManifestOfItsBundles) {
    auto data = sim::BackendData::Load(kDemoData);
    ASSERT_TRUE(data) << data.error().message;
    auto files = data.value().StaticFiles();
    ASSERT_TRUE(files.contains("/bundles/showroom/manifest.json"));
    auto text = files["/bundles/showroom/manifest.json"].make();
    ASSERT_TRUE(text);
    auto manifest = platform::FromJson<platform::BundleManager::Manifest>(platform::AsText(text.value()));
    ASSERT_TRUE(manifest);
    ASSERT_EQ(manifest.value().bundles.size(), 2u);
    for (const auto& entry : manifest.value().bundles) {
        SCOPED_TRACE(entry.name);
        // An entry's name doubles as the last part of its path, so manifest and served files must
        // agree on it.
        auto bundle = files.at("/bundles/showroom/" + entry.name).make();
        ASSERT_TRUE(bundle);
        EXPECT_EQ(entry.crc, platform::Cipher::Crc32(bundle.value()));
        EXPECT_EQ(entry.version, 3);
    }
}

}  // namespace
