/*
 * Gives a scene a companion holder scene for its assets, created on first demand and owned here.
 * Of goes from a scene to its holder and CopyTarget goes back; both return their argument when it
 * is already on the wanted side. Release has to run when a scene goes, since the maps are keyed by
 * address.
 */
#include "engine/Assets.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

#include <map>
#include <memory>
#include <utility>

namespace engine {
namespace {

// The two maps mirror each other: each holder in the first has an entry in the second that leads
// back to its scene.
struct Registry {
    std::map<const Scene*, std::unique_ptr<Scene>> holders;  // by the scene they serve
    std::map<const Scene*, Scene*> served;                   // by holder
};

Registry& Holders() {
    static Registry registry;
    return registry;
}

}  // namespace

Scene& Assets::Of(Scene& scene) {
    auto& registry = Holders();
    // A holder serves as its own asset scene, so holders never nest.
    if (registry.served.count(&scene)) return scene;
    auto& holder = registry.holders[&scene];
    if (!holder) {
        holder = std::make_unique<Scene>(scene.name() + " assets");
        registry.served[holder.get()] = &scene;
    }
    return *holder;
}

Scene& Assets::CopyTarget(Scene& scene) {
    auto& served = Holders().served;
    auto it = served.find(&scene);
    return it == served.end() ? scene : *it->second;
}

bool Assets::IsHolder(const Scene& scene) {
    return Holders().served.count(&scene) != 0;
}

bool Assets::IsAsset(const GameObject& go) {
    return IsHolder(go.scene());
}

void Assets::Release(const Scene& scene) {
    auto& registry = Holders();
    // Releasing a holder only removes its way back. The call from the holder's destructor ends
    // here, which stops the recursion.
    if (registry.served.erase(&scene)) return;
    auto it = registry.holders.find(&scene);
    if (it == registry.holders.end()) return;
    // Out of the map before it goes: its own destructor comes back here.
    std::unique_ptr<Scene> holder = std::move(it->second);
    registry.holders.erase(it);
    holder.reset();
}

}  // namespace engine
