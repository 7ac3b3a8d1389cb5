#pragma once

// The shopping bag in the scene "AR": the bag screen (title, rows, empty text, amounts, loading blocker,
// error drawer), the badges on the live view's add and bag buttons, the checkout's first form and its
// view. ShopTrace writes the bag's happenings as "bag" lines (never a cookie) and registers the verbs
// `bag add ID [N]`, `bag quantity ID N` and `bag remove ID`.

#include "engine/Engine.h"
#include "engine/Event.h"
#include "sim/SessionScript.h"
#include "sim/Trace.h"

namespace zelto::app {

// After the main machine, the hub's bag and the live view's buttons exist.
void AddShop(engine::Scene& scene, engine::GameObject& machine, engine::Transform& canvas);

class ShopTrace {
public:
    ShopTrace(engine::Engine& engine, sim::Trace& trace);
    void Register(sim::SessionRunner& runner);

private:
    engine::Engine& engine_;
    sim::Trace& trace_;
    engine::Connection reports_;
};

}  // namespace zelto::app
