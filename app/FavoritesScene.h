#pragma once

// The favourites panel of the scene "AR": a full-screen panel with the heading (title and count), the row
// of favourite tiles and its four placeholder slots; the favourites menu on it and the get-started menu
// on the browse screen's get-started row, both handed to the hub. Names a session script can `tap`: a
// favourite tile by its product id.

namespace engine {
class Scene;
class Transform;
}  // namespace engine
namespace zelto {
class Browse;
class TilkController;
}  // namespace zelto

namespace zelto::app {

void AddFavoritesPanel(engine::Scene& scene, engine::Transform& canvas, Browse& browse, TilkController& hub);

}  // namespace zelto::app
