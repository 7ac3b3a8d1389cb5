/*
 * Renders a small scene in memory and checks single pixels of the result, from whole-screen
 * captures down to the texture operations under them. The fixture puts one red quad before a
 * camera, and each test of it varies the background source or the render target and compares the
 * middle with the corners. The last two tests leave the scene out and call ReadPixels and Scaled
 * on hand-made pictures. Screen size, background source and active render target are shared static
 * state, so whatever sets one also puts it back.
 */
#include "engine/ScreenCapture.h"

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

using engine::Color32;
using engine::Texture2D;

constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};
constexpr Color32 kGreen{0, 200, 0, 255};
constexpr Color32 kBlack{0, 0, 0, 255};

// The split uses integer division, so an odd width gives the right side the extra column.
// Halves(30, 20, ...) paints columns 0 to 14 left and 15 to 29 right.
Texture2D Halves(int width, int height, Color32 left, Color32 right) {
    Texture2D t(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) t.SetPixel(x, y, x < width / 2 ? left : right);
    return t;
}

class ScreenCaptureTest : public ::testing::Test {
protected:
    // Must stay declared before camera, whose initialiser already creates an object in this scene.
    engine::Scene scene{"test"};
    engine::Camera* camera = scene.CreateGameObject("Camera").AddComponent<engine::Camera>();
    std::pair<int, int> asked{0, 0};

    ScreenCaptureTest() {
        // A 9:16 portrait screen, small enough to render quickly; the 9 by 16 target further down
        // keeps the same proportions.
        engine::Screen::width = 90;
        engine::Screen::height = 160;
        // A unit quad facing the camera, 3 m ahead, in the middle of the screen.
        auto& quad = scene.CreateGameObject("Quad");
        quad.transform().SetPosition({0, 0, 3});
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
        // Two triangles share the edge between vertices 1 and 2. Both run the same way round,
        // bottom-left, top-left, bottom-right and then bottom-right, top-left, top-right, so they
        // face the same side.
        mesh->subMeshes = {{0, 2, 1, 1, 2, 3}};
        quad.AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
        auto material = std::make_shared<engine::Material>();
        material->SetMainColor({1, 0, 0, 1});
        quad.AddComponent<engine::MeshRenderer>()->sharedMaterials.push_back(material);
    }
    ~ScreenCaptureTest() override {
        // The source is static and may hold a lambda that captured this fixture, so it has to go
        // before the fixture does.
        engine::ScreenCapture::SetBackgroundSource(nullptr);
        engine::Screen::width = 1080;
        engine::Screen::height = 1920;
    }
};

TEST_F(ScreenCaptureTest, BackgroundShowsWhereNoMeshIs) {
    // Noting the requested size lets the test check that the source is asked for the screen's 90
    // by 160.
    engine::ScreenCapture::SetBackgroundSource([this](int width, int height) {
        asked = {width, height};
        auto t = std::make_shared<Texture2D>(width, height);
        t->Fill(kGreen);
        return t;
    });
    auto shot = engine::ScreenCapture::CaptureScreenshotAsTexture(*camera);
    ASSERT_TRUE(shot);
    EXPECT_EQ(asked, std::make_pair(90, 160));
    EXPECT_EQ(shot->width(), 90);
    EXPECT_EQ(shot->height(), 160);
    Color32 middle = shot->GetPixel(45, 80);  // the quad, red under the light
    // Lighting scales the red, so the test asks for a clear red and zero green instead of an exact
    // colour.
    EXPECT_GT(middle.r, 100);
    EXPECT_EQ(middle.g, 0);
    // Two opposite corners, each two pixels in from the edges, lie well outside the quad and must
    // show the background untouched.
    EXPECT_EQ(shot->GetPixel(2, 2), kGreen);
    EXPECT_EQ(shot->GetPixel(87, 157), kGreen);
}

TEST_F(ScreenCaptureTest, MissingOrMisSizedBackgroundsStillFillTheScreen) {
    // No source has been set at this point, so the area around the quad falls back to opaque
    // black.
    auto shot = engine::ScreenCapture::CaptureScreenshotAsTexture(*camera);
    EXPECT_EQ(shot->GetPixel(2, 2), kBlack);

    // A source that is set but answers with a null picture gets the same black as no source at
    // all.
    engine::ScreenCapture::SetBackgroundSource([](int, int) { return std::shared_ptr<Texture2D>(); });
    EXPECT_EQ(engine::ScreenCapture::CaptureScreenshotAsTexture(*camera)->GetPixel(2, 2), kBlack);

    // A source that answers at its own size is scaled to the screen: its halves stay halves.
    engine::ScreenCapture::SetBackgroundSource(
        [](int, int) { return std::make_shared<Texture2D>(Halves(30, 20, kGreen, kBlue)); });
    shot = engine::ScreenCapture::CaptureScreenshotAsTexture(*camera);
    // Stretching 30 columns to 90 moves the seam from column 15 to 45, so column 2 stays on the
    // green side and column 87 on the blue.
    EXPECT_EQ(shot->GetPixel(2, 2), kGreen);
    EXPECT_EQ(shot->GetPixel(87, 157), kBlue);
}

TEST_F(ScreenCaptureTest, RenderViewIntoASmallTargetReadsBackAsAThumbnail) {
    engine::RenderTexture target(9, 16);
    engine::ScreenCapture::RenderView(*camera, target);
    // ReadPixels takes its pixels from whichever target is active. The target is a local variable,
    // so the pointer is cleared again before it goes out of scope.
    engine::RenderTexture::active = &target;
    Texture2D thumbnail(9, 16);
    ASSERT_TRUE(thumbnail.ReadPixels(0, 0, 9, 16));
    engine::RenderTexture::active = nullptr;
    // Both pictures are 9 by 16, so a full read must reproduce the target pixel for pixel, row
    // order included.
    EXPECT_EQ(thumbnail.pixels(), target.color().pixels());
    EXPECT_GT(thumbnail.GetPixel(4, 8).r, 100);
    EXPECT_EQ(thumbnail.GetPixel(4, 8).g, 0);
    EXPECT_EQ(thumbnail.GetPixel(0, 0), kBlack);
}

TEST(ReadPixelsTest, RectanglesCountFromTheBottomLeftAndClip) {
    engine::RenderTexture target(4, 4);
    target.Clear(kBlack);
    // SetPixel counts rows from the top while ReadPixels counts them from the bottom: in a height
    // of 4, row 2 from the top is row 4 - 1 - 2 = 1 from the bottom.
    target.color().SetPixel(1, 2, kRed);  // second row from the bottom, second column
    Texture2D window(2, 2);
    window.Fill(kBlue);
    EXPECT_FALSE(window.ReadPixels(0, 0, 2, 2));  // no active target
    EXPECT_EQ(window.GetPixel(0, 0), kBlue);

    engine::RenderTexture::active = &target;
    // The rectangle covers columns 1 and 2 and bottom-up rows 1 and 2. Its lowest row lands in the
    // window's last row, which puts the red pixel at (0, 1).
    ASSERT_TRUE(window.ReadPixels(1, 1, 2, 2));
    EXPECT_EQ(window.GetPixel(0, 1), kRed);  // the window's bottom-left pixel
    EXPECT_EQ(window.GetPixel(1, 1), kBlack);
    EXPECT_EQ(window.GetPixel(0, 0), kBlack);

    // Reaching past the target's top-right corner copies only what lies inside.
    window.Fill(kBlue);
    // Of the four pixels asked for, just the target's corner (3, 3) exists. It goes to the
    // window's bottom-left, the other three keep their blue, and the call still reports success.
    ASSERT_TRUE(window.ReadPixels(3, 3, 2, 2));
    EXPECT_EQ(window.GetPixel(0, 1), kBlack);
    EXPECT_EQ(window.GetPixel(1, 1), kBlue);
    EXPECT_EQ(window.GetPixel(0, 0), kBlue);
    engine::RenderTexture::active = nullptr;
}

TEST(ScaledTest, TwoColourPictureKeepsItsHalves) {
    Texture2D source = Halves(40, 20, kRed, kBlue);
    // Shrinking by 10, 4 and 20 and enlarging by 2. Each width is even, so the seam at source
    // column 20 falls exactly between two target columns and no pixel may mix the colours.
    for (auto [w, h] : {std::pair{4, 2}, std::pair{10, 5}, std::pair{80, 40}, std::pair{2, 1}}) {
        Texture2D scaled = source.Scaled(w, h);
        ASSERT_EQ(scaled.width(), w);
        ASSERT_EQ(scaled.height(), h);
        for (int y = 0; y < h; ++y) {
            EXPECT_EQ(scaled.GetPixel(0, y), kRed) << w;
            EXPECT_EQ(scaled.GetPixel(w / 2 - 1, y), kRed) << w;
            EXPECT_EQ(scaled.GetPixel(w / 2, y), kBlue) << w;
            EXPECT_EQ(scaled.GetPixel(w - 1, y), kBlue) << w;
        }
    }
    // A target pixel straddling the seam averages both colours.
    Color32 seam = source.Scaled(3, 1).GetPixel(1, 0);
    // Each of the three pixels covers 13.3 source columns, the middle one from 13.3 to 26.7. The
    // seam at 20 halves it, so red and blue should both come out near 127.
    EXPECT_GT(seam.r, 100);
    EXPECT_GT(seam.b, 100);
    // Degenerate sizes are valid input: a zero width gives an empty picture, and an empty source
    // reads back as transparent black.
    EXPECT_EQ(source.Scaled(0, 5).width(), 0);
    EXPECT_EQ(Texture2D().Scaled(3, 3).GetPixel(1, 1), (Color32{0, 0, 0, 0}));
}

}  // namespace
