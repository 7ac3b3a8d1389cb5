// Model bundles (.glb) as the bundle cache hands them over: read, every model built into the scene (with
// the showroom's component types known, and their node references bound) and destroyed again, every
// picture decoded.

#include "engine/Scene.h"
#include "placement/showroom/ShowroomBundle.h"
#include "platform/ModelBundle.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = zelto::fuzz::FuzzWorld::Get();
    static const bool registered = (zelto::showroom::RegisterBundleComponents(), true);
    (void)registered;
    auto bundle = platform::ModelBundle::LoadFromMemory(std::span<const uint8_t>(data, size));
    if (!bundle) return 0;
    auto& scene = world.engine().scene();
    for (const auto& asset : bundle.value()->Assets()) {
        if (asset.type == platform::ModelBundle::AssetType::Image) {
            (void)bundle.value()->LoadImage(asset.name);
        } else if (asset.type == platform::ModelBundle::AssetType::Model) {
            if (auto* model = bundle.value()->InstantiateModel(asset.name, scene)) {
                zelto::showroom::Bind(*model);
                scene.Destroy(*model);
            }
        }
    }
    world.engine().StepFrames(1);  // the destroyed trees go at the end of the frame
    bundle.value()->Unload(true);
    return 0;
}
