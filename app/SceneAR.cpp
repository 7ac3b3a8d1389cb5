#include "app/SceneAR.h"

#include "app/StartupPlaceholder.h"
#include "core/HideAllView.h"
#include "core/LiveView.h"
#include "core/MenuView.h"
#include "core/ProductView.h"

namespace zelto::app {
namespace {

template <class V>
V* AddView(engine::Scene& scene, engine::GameObject& machine) {
    auto& go = scene.CreateGameObject(std::string(V::StaticTypeName()), &machine.transform());
    return go.AddComponent<V>();
}

}  // namespace

SceneAR BuildSceneAR(engine::Engine& engine) {
    engine::Scene& scene = engine.NewScene("AR");
    SceneAR out;

    auto& hubObject = scene.CreateGameObject("TilkController");
    out.hub = hubObject.AddComponent<TilkController>();
    out.hub->BlurObject = &scene.CreateGameObject("Blur", &hubObject.transform());
    out.hub->BlurObject->SetActive(false);

    auto& machine = scene.CreateGameObject("FSM", &hubObject.transform());
    out.mainFSM = machine.AddComponent<FiniteStateMachine>();
    out.mainFSM->StartState = AddView<HideAllView>(scene, machine);
    AddView<LiveView>(scene, machine);
    AddView<MenuView>(scene, machine);
    AddView<ProductView>(scene, machine);
    out.hub->FSM = out.mainFSM;

    auto* startup = scene.CreateGameObject("Startup").AddComponent<StartupPlaceholder>();
    startup->FSM = out.mainFSM;

    engine.LoadScene();
    return out;
}

}  // namespace zelto::app
