/*
 * Checks that a hub with a picking template gives the AR camera its own PixelSelection with the
 * template's settings, and that roots then register with that copy. Load and the first frame do
 * the copying and registering, so everything is set up before them.
 */
#include "ar/Travlox.h"
#include "core/TilkController.h"
#include "placement/PixelSelection.h"
#include "placement/UniqueObjectRoot.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

TEST(PixelSelectionTest, TheHubCopiesThePickingOntoTheARCameraAndRootsRegisterWithIt) {
    SteppedScene s;
    auto& ar = s.Create("Travlox");
    ar.AddComponent<Travlox>();
    auto& cameraObject = s.Create("AR Camera", &ar);
    cameraObject.AddComponent<engine::Camera>();
    auto& hub = s.CreateHub();
    auto& templateObject = s.Create("Picking Template");
    auto* settings = templateObject.AddComponent<PixelSelection>();
    settings->_selectionLayer->Set(9);
    settings->_selectionShader = std::make_shared<engine::Shader>("Hidden/SelectionID");
    settings->_bufferScale = 0.25f;
    settings->_filterSize = 3;
    settings->_samplingScreenPos = {0.5f, 0.4f};
    templateObject.SetActive(false);  // only the camera's copy picks
    hub._pixelSelectionTemplate = &templateObject;
    auto& product = s.Create("Product");
    product.AddComponent<UniqueObjectRoot>();
    s.Load();
    s.StepFrames(1);

    auto* picking = cameraObject.GetComponent<PixelSelection>();
    ASSERT_NE(picking, nullptr);
    // Copy and template share the layer object itself, so a later Set through one shows in the
    // other.
    EXPECT_EQ(picking->_selectionLayer, settings->_selectionLayer) << "the same layer object";
    EXPECT_EQ(picking->_selectionShader, settings->_selectionShader);
    EXPECT_FLOAT_EQ(picking->_bufferScale, 0.25f);
    EXPECT_EQ(picking->_filterSize, 3);
    EXPECT_EQ(picking->_samplingScreenPos, glm::vec2(0.5f, 0.4f));
    ASSERT_EQ(picking->Roots().size(), 1u);
    EXPECT_EQ(&picking->Roots().begin()->second->gameObject(), &product);

    // Destroying the product has to take its entry out by the next frame, or the map would still
    // list a root that is gone.
    s.scene().Destroy(product);
    s.StepFrames(1);
    EXPECT_TRUE(picking->Roots().empty());
}

}  // namespace
}  // namespace zelto::test
