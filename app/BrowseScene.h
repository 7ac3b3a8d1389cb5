#pragma once

// The browse screen's part of the scene "AR": the browse panel with its rows (highlights, news, root
// categories, get-started), the product list view with its grid and back button, the category view with
// its sub-category rows, new-products and random-products rows and its all-products item, and the inactive
// templates the rows copy their tiles from. Names a session script can `tap` or `scroll`: a root-category
// tile by its category name, a highlight by its title, a list tile by its product name, "All Products",
// "List Back Button", "Product Grid" (for `scroll`).

#include "engine/Event.h"
#include "engine/Scene.h"

namespace sim {
class Trace;
}

namespace zelto {
class TilkController;
}

namespace zelto::app {

// `canvas` is the home canvas.
void AddBrowseScreen(engine::Scene& scene, engine::Transform& canvas, TilkController& hub);
// "browse" trace lines: a category view shown (name, rows), a list shown (title, products, page) and a page
// move of the open list (first and last list position shown).
void TraceBrowse(sim::Trace& trace, engine::ConnectionSet& connections);

}  // namespace zelto::app
