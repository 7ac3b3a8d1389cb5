#pragma once

// The product detail page of the scene "AR": the page panel over the home canvas with its image slider
// and dots, texts, bars, shop, back and favourite buttons, the extra-information texts and sections, the
// related tiles and the variant picker, wired to the visual-search component. The page's scroll view
// ("Product Page") takes a one-finger drag (`scroll "Product Page" DY`) and reports its position.
// Trace kind "detail": the page opened (product id, name, price, form) and its extra information filled
// (article line, the sections with text, related tiles).

namespace engine {
class ConnectionSet;
class Scene;
class Transform;
}  // namespace engine
namespace sim {
class Trace;
}

namespace zelto::app {

void AddProductDetail(engine::Scene& scene, engine::Transform& canvas);
void RegisterDetailTrace(sim::Trace& trace, engine::ConnectionSet& connections);

}  // namespace zelto::app
