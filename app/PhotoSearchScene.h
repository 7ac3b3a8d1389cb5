#pragma once

// The photo search of the scene "AR": the photo window under the button bar (a tap on it freezes the
// photo), the crop box's template, and the visual-search panel with the half drawer ("VS Drawer", its
// count label, loader and "Discover All" tile) and the full grid ("VS Full Grid"), wired to the
// visual-search component and its two views.
// Trace kind "search": the prepared photo (size, rotation, JPEG bytes), the box sent, the answer
// (products answered, drawer tiles) and each list made. Verbs: `orientation NAME` (how the phone is
// held) and `pick N` / `pick cancel` (the native list picker's answer).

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

namespace zelto::app {

void AddPhotoSearch(engine::Scene& scene, engine::Transform& canvas);
void RegisterPhotoSearchVerbs(sim::SessionRunner& runner, sim::Trace& trace, engine::ConnectionSet& connections);

}  // namespace zelto::app
