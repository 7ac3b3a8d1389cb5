#include "engine/Rasterizer.h"

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/Mesh.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "tests/support/Boxes.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Color32;

constexpr Color32 kClear{10, 20, 30, 255};
constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};

using zelto::test::BoxMesh;
using zelto::test::ToColor;

class RasterizerTest : public ::testing::Test {
protected:
    engine::Scene scene{"test"};
    engine::Camera* camera = scene.CreateGameObject("Camera").AddComponent<engine::Camera>();
    engine::RenderTexture target{100, 100};
    engine::RenderSettings unlit{~0u, false, nullptr, {}, {}};

    RasterizerTest() { target.Clear(kClear); }

    engine::GameObject& Box(const std::string& name, glm::vec3 position, Color32 color, glm::vec3 size = glm::vec3(1),
                            engine::GameObject* parent = nullptr) {
        auto& go = scene.CreateGameObject(name, parent ? &parent->transform() : nullptr);
        go.transform().SetPosition(position);
        go.AddComponent<engine::MeshFilter>()->sharedMesh = BoxMesh(size);
        auto material = std::make_shared<engine::Material>();
        material->SetMainColor(ToColor(color));
        go.AddComponent<engine::MeshRenderer>()->sharedMaterials.push_back(material);
        return go;
    }
    // Pixel from the bottom-left corner, as screen points are given.
    Color32 At(int x, int y) const { return target.color().GetPixel(x, target.height() - 1 - y); }
};

TEST_F(RasterizerTest, BoxCoversItsProjectionAndTheNearerBoxWins) {
    // The near box is drawn first, so only the depth test keeps it in front.
    Box("Near", {0, 0, 5}, kRed);
    Box("Far", {0, 0, 8}, kBlue, glm::vec3(3));
    engine::Render(*camera, target, unlit);

    // The near box's front face at 4.5 m spans 0.5 / (4.5 tan 30deg) of the half view: pixels ~40..59.
    EXPECT_EQ(At(50, 50), kRed);
    EXPECT_EQ(At(42, 50), kRed);
    EXPECT_EQ(At(50, 57), kRed);
    EXPECT_EQ(At(37, 50), kBlue);
    EXPECT_EQ(At(50, 63), kBlue);
    EXPECT_EQ(At(5, 5), kClear);
    EXPECT_EQ(At(95, 95), kClear);

    glm::mat4 projection = glm::perspective(glm::radians(60.f), 1.f, camera->nearClipPlane, camera->farClipPlane);
    glm::vec4 clip = projection * glm::vec4(0, 0, -4.5f, 1);
    EXPECT_NEAR(target.Depth(50, 50), clip.z / clip.w * 0.5f + 0.5f, 1e-5);
    EXPECT_EQ(target.Depth(5, 5), 1.f);
}

TEST_F(RasterizerTest, LinesAreBandsOfTheirColourBehindNearerMeshesAndCutAtTheNearPlane) {
    auto& go = scene.CreateGameObject("Line");
    auto* line = go.AddComponent<engine::LineRenderer>();
    line->color = ToColor(kRed);
    // Across the view at 5 m, then on to a point behind the camera: the part in front is drawn.
    line->SetPositionCount(3);
    line->SetPosition(0, {-3, 0, 5});
    line->SetPosition(1, {3, 0, 5});
    line->SetPosition(2, {3, 0, -5});
    Box("Near", {1, 0, 3}, kBlue, glm::vec3(0.5f));
    engine::Render(*camera, target, unlit);
    engine::RenderLines(*camera, target, unlit);

    EXPECT_EQ(At(30, 50), kRed);
    EXPECT_EQ(At(30, 52), kRed) << "a few pixels wide however thin the line";
    EXPECT_EQ(At(30, 56), kClear);
    EXPECT_EQ(At(81, 50), kBlue) << "the nearer box hides the line";
    EXPECT_EQ(At(95, 75), kClear) << "no mirrored band from the point behind the camera";

    go.layer = 5;
    target.Clear(kClear);
    engine::RenderLines(*camera, target, engine::RenderSettings{~(1u << 5), false, nullptr, {}, {}});
    EXPECT_EQ(At(30, 50), kClear) << "a layer the camera leaves out";
}

TEST_F(RasterizerTest, LightingShadesFacesDifferentlyButNeverBlack) {
    camera->transform().SetPosition({0, 3, 0});
    camera->transform().SetEulerAngles({30, 0, 0});  // looking down at the box
    Box("Box", {0, 0, 5}, {200, 200, 200, 255}, glm::vec3(2));
    engine::Render(*camera, target);

    int shades = 0;
    Color32 last = kClear;
    for (int y = 0; y < 100; ++y) {
        Color32 c = At(50, y);
        if (c == kClear) continue;
        EXPECT_GT(c.r, 60);
        EXPECT_LE(c.r, 200);
        if (c != last) ++shades;
        last = c;
    }
    EXPECT_GE(shades, 2);  // the top and the front face
}

TEST_F(RasterizerTest, TriangleCrossingTheNearPlaneIsClippedNotMirrored) {
    // A floor running from behind the camera far ahead: only the part in front may draw, below the horizon.
    auto& floor = scene.CreateGameObject("Floor");
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->vertices = {{-50, -1, -5}, {50, -1, -5}, {-50, -1, 50}, {50, -1, 50}, {0, -1, 0}};
    mesh->subMeshes = {{0, 1, 2, 1, 3, 2, 4, 3, 2}};
    floor.AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
    floor.AddComponent<engine::MeshRenderer>()->sharedMaterials.push_back(
        std::make_shared<engine::Material>("Standard"));
    engine::Render(*camera, target, unlit);

    for (int x : {0, 50, 99}) {
        EXPECT_EQ(At(x, 0), (Color32{255, 255, 255, 255})) << x;
        EXPECT_EQ(At(x, 40), (Color32{255, 255, 255, 255})) << x;
        EXPECT_EQ(At(x, 55), kClear) << x;
        EXPECT_EQ(At(x, 99), kClear) << x;
    }
}

TEST_F(RasterizerTest, BrokenMeshDrawsOnlyItsSoundTriangles) {
    auto& go = scene.CreateGameObject("Broken");
    go.transform().SetPosition({0, 0, 5});
    auto mesh = std::make_shared<engine::Mesh>();
    float nan = std::numeric_limits<float>::quiet_NaN();
    mesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {nan, 0, 0}, {1e7f, 1e7f, 0}};
    // A sound triangle, one with a NaN corner, one past the vertices, one reaching far away, a stray index.
    mesh->subMeshes = {{0, 2, 1, 3, 1, 2, 0, 9, 1, 4, 0, 1, 2}};
    go.AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
    go.AddComponent<engine::MeshRenderer>();
    engine::Render(*camera, target, unlit);
    EXPECT_EQ(At(45, 45), (Color32{255, 255, 255, 255}));  // the sound triangle
    EXPECT_EQ(At(70, 60), (Color32{255, 255, 255, 255}));  // the one reaching far off screen, clipped
    EXPECT_EQ(At(45, 60), kClear);
}

TEST_F(RasterizerTest, HiddenRenderersAreNotDrawn) {
    struct Case {
        const char* name;
        std::function<void(engine::GameObject&)> hide;
        uint32_t mask;
    };
    const Case cases[] = {
        {"inactive", [](engine::GameObject& go) { go.SetActive(false); }, ~0u},
        {"inactive parent", [](engine::GameObject& go) { go.transform().parent()->gameObject().SetActive(false); },
         ~0u},
        {"disabled renderer",
         [](engine::GameObject& go) { go.GetComponent<engine::MeshRenderer>()->SetEnabled(false); }, ~0u},
        {"layer outside the mask", [](engine::GameObject& go) { go.layer = 9; }, ~(1u << 9)},
        {"no mesh", [](engine::GameObject& go) { go.GetComponent<engine::MeshFilter>()->sharedMesh.reset(); }, ~0u},
        {"shown (control)", [](engine::GameObject&) {}, 1u},
    };
    for (const auto& c : cases) {
        target.Clear(kClear);
        auto& parent = scene.CreateGameObject(std::string("Parent ") + c.name);
        auto& box = Box(c.name, {0, 0, 5}, kRed, glm::vec3(1), &parent);
        c.hide(box);
        engine::Render(*camera, target, {c.mask, false, nullptr, {}, {}});
        bool shown = std::string(c.name) == "shown (control)";
        EXPECT_EQ(At(50, 50) == kRed, shown) << c.name;
        parent.SetActive(false);  // out of the way of the next case
    }
}

}  // namespace

namespace {

// A rippled sheet of many triangles in two sub-meshes, for renders that pass over runs of them.
std::shared_ptr<engine::Mesh> SheetMesh(int cells) {
    auto mesh = std::make_shared<engine::Mesh>();
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            mesh->vertices.emplace_back(x / float(cells) - 0.5f, 0.1f * std::sin(x * 0.9f + z * 0.4f),
                                        z / float(cells) - 0.5f);
    mesh->subMeshes.resize(2);
    for (int z = 0; z < cells; ++z) {
        for (int x = 0; x < cells; ++x) {
            const uint32_t a = z * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
            mesh->subMeshes[(x + z) % 2].insert(mesh->subMeshes[(x + z) % 2].end(), {a, b, d, a, d, c});
        }
    }
    mesh->RecalculateBounds();
    return mesh;
}

// With a scissor, the pixels inside it come out as a whole render draws them and no other pixel is
// touched, whether the rectangle cuts a box, lies inside one, holds a box whole or misses them all, and
// for every small window over the target (as picking reads), a floor reaching behind the camera, a
// turned box and a turned sheet of many triangles included.
TEST_F(RasterizerTest, AScissorDrawsItsPixelsAsTheWholeRenderDoesAndNoOthers) {
    auto& sheet = Box("Sheet", {0.5f, -0.5f, 4}, Color32{0, 120, 200, 255});
    sheet.GetComponent<engine::MeshFilter>()->sharedMesh = SheetMesh(24);
    sheet.transform().SetEulerAngles({-60, 20, 10});
    sheet.transform().SetLocalScale(glm::vec3(2.5f));
    auto second = std::make_shared<engine::Material>();
    second->SetMainColor(ToColor(Color32{220, 120, 0, 255}));
    sheet.GetComponent<engine::MeshRenderer>()->sharedMaterials.push_back(second);
    ASSERT_GT(sheet.GetComponent<engine::MeshFilter>()->sharedMesh->triangleRuns().size(), 20u);
    Box("Near", {0, 0, 5}, kRed);
    Box("Far", {0, 0, 8}, kBlue, glm::vec3(3));
    Box("Aside", {2.5f, 1.5f, 6}, kRed, glm::vec3(0.5f));
    Box("Floor", {0, -1.5f, 2}, Color32{0, 200, 0, 255}, glm::vec3(8, 0.2f, 12));
    auto& turned = Box("Turned", {-2, 1, 7}, Color32{200, 200, 0, 255}, glm::vec3(1.5f, 0.3f, 0.8f));
    turned.transform().SetEulerAngles({20, 35, 50});
    engine::RenderTexture whole{100, 100};
    whole.Clear(kClear);
    engine::Render(*camera, whole, unlit);
    for (Color32 sheetColour : {Color32{0, 120, 200, 255}, Color32{220, 120, 0, 255}}) {
        int shown = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) shown += whole.color().GetPixel(x, y) == sheetColour;
        EXPECT_GT(shown, 100);
    }
    std::vector<engine::PixelRect> rects = {{35, 45, 10, 10}, {48, 48, 4, 4},   {0, 0, 100, 100},
                                            {2, 2, 6, 6},     {95, 40, 20, 20}, {60, 55, 30, 30}};
    for (int y = -3; y < 100; y += 5)
        for (int x = -3; x < 100; x += 5) rects.push_back({x, y, 7, 7});
    for (const auto& rect : rects) {
        engine::RenderTexture part{100, 100};
        part.Clear(kClear);
        auto settings = unlit;
        settings.scissor = rect;
        engine::Render(*camera, part, settings);
        int differing = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                bool inside = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
                Color32 expected = inside ? whole.color().GetPixel(x, 99 - y) : kClear;
                differing += part.color().GetPixel(x, 99 - y) != expected;
            }
        }
        EXPECT_EQ(differing, 0) << "rect at " << rect.x << "," << rect.y << " of " << rect.width << "x" << rect.height;
    }
}

// The scissor test a pick makes before drawing an object: whatever it passes over draws nothing in the
// rectangle, and for most small windows it does pass over the boxes that stand elsewhere. An object
// switched off never reaches; one with a will-render listener always may.
TEST_F(RasterizerTest, AScissorTestPassesOverOnlyWhatDrawsNothingThere) {
    std::vector<engine::MeshRenderer*> boxes;
    for (auto* go : {&Box("Near", {0, 0, 5}, kRed), &Box("Aside", {2.5f, 1.5f, 6}, kRed, glm::vec3(0.5f)),
                     &Box("Floor", {0, -1.5f, 2}, kBlue, glm::vec3(8, 0.2f, 12))})
        boxes.push_back(go->GetComponent<engine::MeshRenderer>());
    auto& turned = Box("Turned", {-2, 1, 7}, kBlue, glm::vec3(1.5f, 0.3f, 0.8f));
    turned.transform().SetEulerAngles({20, 35, 50});
    boxes.push_back(turned.GetComponent<engine::MeshRenderer>());
    int passedOver = 0;
    for (int y = -3; y < 100; y += 5) {
        for (int x = -3; x < 100; x += 5) {
            const engine::PixelRect rect{x, y, 7, 7};
            const engine::ScissorTest test(*camera, target, rect);
            for (auto* box : boxes) {
                if (test.Reaches(std::array{box})) continue;
                ++passedOver;
                engine::RenderTexture part{100, 100};
                part.Clear(kClear);
                auto settings = unlit;
                settings.scissor = rect;
                engine::Render(*camera, part, std::array{box}, settings);
                EXPECT_EQ(part.color().pixels(), target.color().pixels())
                    << box->gameObject().name() << " at " << rect.x << "," << rect.y;
            }
        }
    }
    EXPECT_GT(passedOver, 400);  // of 4 boxes in 441 windows

    const engine::PixelRect centre{47, 47, 7, 7};
    const engine::ScissorTest test(*camera, target, centre);
    auto* near = boxes[0];
    ASSERT_TRUE(test.Reaches(std::array{near}));
    near->gameObject().SetActive(false);
    EXPECT_FALSE(test.Reaches(std::array{near}));
    near->gameObject().SetActive(true);
    auto* aside = boxes[1];
    ASSERT_FALSE(test.Reaches(std::array{aside}));
    auto listening = aside->OnWillRenderObject.Subscribe([](engine::MeshRenderer&) {});
    EXPECT_TRUE(test.Reaches(std::array{aside}));
}

}  // namespace
