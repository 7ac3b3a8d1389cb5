// A deep link's text as the native side delivers it: kept, then taken as a command once the app is
// ready ("openproduct:ID", "openhighlight:ID"), against a scene without a catalogue.

#include "core/DeepLinkingManager.h"
#include "engine/Scene.h"
#include "tests/fuzz/FuzzWorld.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = zelto::fuzz::FuzzWorld::Get();
    std::string text(zelto::fuzz::AsText(data, size));
    const std::string kept = zelto::DeepLinkingManager::Sanitize(text);
    FUZZ_CHECK(kept.size() <= zelto::DeepLinkingManager::kMaxCommandLength);
    for (char c : kept) FUZZ_CHECK(c != '\n' && c != '\r');
    (void)zelto::DeepLinkingManager::CleanId(kept);

    auto& scene = world.engine().scene();
    auto& go = scene.CreateGameObject("DeepLinkingManager");
    auto* links = go.AddComponent<zelto::DeepLinkingManager>();
    links->OnReceiveDeepLink(text);
    links->receivedFirstTimeLiveView = true;
    links->CheckProduct();  // the second part not loaded: kept for later
    links->_secondPartLoaded = true;
    links->commandReceived = links->_cached;
    links->CheckProduct();
    links->OpenHighlights();
    scene.Destroy(go);
    world.engine().StepFrames(1);
    return 0;
}
