#pragma once

// The product screens and the settings panel of the scene "AR": the settings panel (version text, the
// market list's header and its rows "item LOCALE", mute and report buttons) and the product-type drawer
// (tab row, tile strip). Verbs for a session: `favorite ID` marks a product as a favourite, `view NAME`
// switches the main view machine (the scene's bound controls for the favourites, settings and drawer
// views), `swap N` takes the drawer's shown tab's N-th product (from 1) in place of the placed one.
// Trace kinds: "favorites" (stored text after a change, tiles of a shown view), "drawer" (the tabs of a
// fill), "settings" (the steps of a market change).

namespace engine {
class ConnectionSet;
class Engine;
class Scene;
class Transform;
}  // namespace engine
namespace sim {
class SessionRunner;
class Trace;
}  // namespace sim
namespace zelto {
class TilkController;
}

namespace zelto::app {

void AddProductUI(engine::Scene& scene, engine::Transform& canvas, TilkController& hub);
void RegisterProductUIVerbs(sim::SessionRunner& runner, engine::Engine& engine, sim::Trace& trace,
                            engine::ConnectionSet& connections);

}  // namespace zelto::app
