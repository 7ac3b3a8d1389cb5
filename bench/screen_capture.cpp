// A full-screen capture (1080 x 1920) of a room with ten box-built products in front of the camera: the
// background copy and the software rasteriser, as a saved room's photo takes them.
//
//     bench_screen_capture [--repeat N]

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/ScreenCapture.h"
#include "engine/Scene.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Unit cube centred on the origin, so a part's local scale is also its size. The bits of i pick
// the sides: bit 0 for x, bit 1 for y, bit 2 for z, so vertex 5 is (0.5, -0.5, 0.5).
std::shared_ptr<engine::Mesh> BoxMesh() {
    auto mesh = std::make_shared<engine::Mesh>();
    for (int i = 0; i < 8; ++i)
        mesh->vertices.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
    // Two triangles a face, in the order -z, +z, -y, +y, -x, +x. Every triangle is wound so that
    // (b - a) x (c - a) points out of the box; a new one must keep that order.
    mesh->subMeshes.push_back(
        {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
    mesh->RecalculateBounds();
    return mesh;
}

// A table: a top and four legs.
void AddProduct(engine::Scene& scene, const std::shared_ptr<engine::Mesh>& box, glm::vec3 at, float hue) {
    // One material serves all five parts of a table.
    auto material = std::make_shared<engine::Material>();
    material->SetMainColor({hue, 0.6f, 1 - hue, 1});
    auto& root = scene.CreateGameObject("Product");
    root.transform().SetPosition(at);
    // Each row is a part's centre and its size, relative to the root. The legs reach y = 0.37 +
    // 0.375 = 0.745, a little into the top, which starts at 0.725, so no gap shows.
    const glm::vec3 parts[][2] = {{{0, 0.75f, 0}, {1.2f, 0.05f, 0.8f}},
                                  {{-0.55f, 0.37f, -0.35f}, {0.05f, 0.75f, 0.05f}},
                                  {{0.55f, 0.37f, -0.35f}, {0.05f, 0.75f, 0.05f}},
                                  {{-0.55f, 0.37f, 0.35f}, {0.05f, 0.75f, 0.05f}},
                                  {{0.55f, 0.37f, 0.35f}, {0.05f, 0.75f, 0.05f}}};
    for (const auto& part : parts) {
        auto& go = scene.CreateGameObject("Part", &root.transform());
        go.transform().SetLocalPosition(part[0]);
        go.transform().SetLocalScale(part[1]);
        go.AddComponent<engine::MeshFilter>()->sharedMesh = box;
        go.AddComponent<engine::MeshRenderer>()->sharedMaterials.push_back(material);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 20;
    // Text that is not a number gives 0, raised to 1 so that the mean has a divisor.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[i + 1]));

    engine::Scene scene("bench");
    auto& eye = scene.CreateGameObject("Camera");
    eye.transform().SetPosition({0, 1.5f, 0});
    eye.transform().SetEulerAngles({20, 0, 0});
    auto* camera = eye.AddComponent<engine::Camera>();
    auto box = BoxMesh();
    // Two rows of five: i = 7 stands at x = 0, z = 4.5 with hue 0.7. The tops are 1.2 wide but 1
    // apart, so neighbours overlap.
    for (int i = 0; i < 10; ++i)
        AddProduct(scene, box, {static_cast<float>(i % 5) - 2.f, 0, 2.5f + static_cast<float>(i / 5) * 2.f}, i / 10.f);
    // Filled once, outside the timed loop; the source hands out this same texture whatever size is
    // asked for.
    auto background = std::make_shared<engine::Texture2D>(engine::Screen::width, engine::Screen::height);
    background->Fill({90, 80, 70, 255});
    engine::ScreenCapture::SetBackgroundSource([background](int, int) { return background; });

    double best = 1e9, total = 0;
    for (int i = 0; i < repeat; ++i) {
        auto start = std::chrono::steady_clock::now();
        // The shot lives to the end of the pass, so its release falls after the second clock
        // reading.
        auto shot = engine::ScreenCapture::CaptureScreenshotAsTexture(*camera);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, ms);
        total += ms;
    }
    // The counts in the text are fixed: 10 products of 5 parts each.
    std::printf("screen capture %dx%d, 10 products (50 boxes): best %.2f ms, mean %.2f ms over %d\n",
                engine::Screen::width, engine::Screen::height, best, total / repeat, repeat);
    return 0;
}
