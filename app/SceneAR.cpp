#include "app/SceneAR.h"

#include "app/ARSceneSetup.h"
#include "app/LoadScene.h"
#include "ar/ScanningAnim.h"
#include "ar/Travlox.h"
#include "browse/Browse.h"
#include "browse/BrowseView.h"
#include "browse/CategoryView.h"
#include "browse/MyFavoritesView.h"
#include "browse/ProductGroupsView.h"
#include "core/AlertController.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/GenericController.h"
#include "core/HideAllView.h"
#include "core/LiveView.h"
#include "core/MenuView.h"
#include "core/PressHandler.h"
#include "core/ProductView.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engagement/ConversationalView.h"
#include "engagement/GAManager.h"
#include "engagement/NotificationHandler.h"
#include "engagement/SettingsView.h"
#include "engagement/TealiumInitializer.h"
#include "engagement/iOSNativePopUp.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "placement/ExternalAssetController.h"
#include "placement/FloatView.h"
#include "placement/PortalInstantiator.h"
#include "shop/ShoppingBagView.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "visualsearch/VSProductView.h"
#include "visualsearch/VSProductsView.h"
#include "visualsearch/VisualSearch.h"
#include "visualsearch/VisualSearchView.h"

#include <initializer_list>
#include <vector>

namespace zelto::app {
namespace {

template <class V>
V* AddView(engine::Scene& scene, engine::GameObject& machine) {
    auto& go = scene.CreateGameObject(std::string(V::StaticTypeName()), &machine.transform());
    return go.AddComponent<V>();
}

template <class C>
C* AddSingleton(engine::Scene& scene) {
    return scene.CreateGameObject(std::string(C::StaticTypeName())).AddComponent<C>();
}

ui::RectTransform& AddItem(engine::Scene& scene, const std::string& name, engine::Transform& parent) {
    auto& go = scene.CreateGameObject<ui::RectTransform>(name, &parent);
    return static_cast<ui::RectTransform&>(go.transform());
}

// A button of the AR screen: an image that catches touches, a press handler of its group, and its
// animation and pressed look. Positions are in canvas units.
PressHandler* MakeButton(engine::Scene& scene, engine::Transform& parent, const std::string& name, BUTTONENUM group,
                         glm::vec2 anchor, glm::vec2 position, std::vector<int> stages = {}) {
    auto& rt = AddItem(scene, name, parent);
    rt.SetAnchors(anchor, anchor);
    rt.SetSizeDelta({120, 120});
    rt.SetAnchoredPosition(position);
    auto& go = rt.gameObject();
    go.AddComponent<ui::Image>();
    auto* look = go.AddComponent<ui::CanvasGroup>();
    auto* anim = go.AddComponent<AnimationAndSound>();
    anim->Animate = anim->ActivateCanvas = anim->OnScreenStart = true;
    anim->canvasCGItem = look;
    anim->OffScreenOffset = {0, -200, 0};
    anim->MoveInTime = anim->MoveOutTime = 0.25f;
    anim->MoveInEastype = anim->MoveOutEastype = engine::Ease::OutQuad;
    auto* handler = go.AddComponent<PressHandler>();
    handler->_group = group;
    handler->_anim = anim;
    handler->_canvasCGItem = look;
    handler->useFade = true;
    handler->_longPressDuration = std::move(stages);
    return handler;
}

}  // namespace

SceneAR BuildSceneAR(engine::Engine& engine) {
    engine::Scene& scene = engine.NewScene("AR");
    SceneAR out;

    // The AR wrapper wakes first: the hub takes its camera.
    auto& ar = scene.CreateGameObject("Travlox");
    scene.CreateGameObject("AR Camera", &ar.transform()).AddComponent<engine::Camera>();

    auto& hubObject = scene.CreateGameObject("TilkController");
    out.hub = hubObject.AddComponent<TilkController>();
    out.hub->_trackingHandler = &scene.CreateGameObject("Tracking Handler").transform();

    auto& machine = scene.CreateGameObject("FSM", &hubObject.transform());
    out.mainFSM = machine.AddComponent<FiniteStateMachine>();
    out.mainFSM->StartState = AddView<HideAllView>(scene, machine);
    AddView<LiveView>(scene, machine);
    AddView<MenuView>(scene, machine);
    AddView<ProductView>(scene, machine);
    AddView<BrowseView>(scene, machine);
    AddView<CategoryView>(scene, machine);
    AddView<MyFavoritesView>(scene, machine);
    AddView<ProductGroupsView>(scene, machine);
    AddView<FloatView>(scene, machine);
    AddView<ConversationalView>(scene, machine);
    AddView<SettingsView>(scene, machine);
    AddView<VisualSearchView>(scene, machine);
    AddView<VSProductsView>(scene, machine);
    AddView<VSProductView>(scene, machine);
    AddView<ShoppingBagView>(scene, machine);
    out.hub->FSM = out.mainFSM;
    AddARScene(scene, ar, machine);

    out.pressManager = AddSingleton<PressManager>(scene);
    out.eventSystem = AddSingleton<ui::EventSystem>(scene);
    auto& sound = scene.CreateGameObject("SoundManager");
    sound.AddComponent<engine::AudioSource>();
    out.soundManager = sound.AddComponent<SoundManager>();
    AddSingleton<GenericController>(scene);
    AddSingleton<iOSNativePopUp>(scene);
    AddSingleton<TealiumInitializer>(scene);
    AddSingleton<GAManager>(scene);
    AddSingleton<NotificationHandler>(scene);
    AddSingleton<ChatController>(scene);
    AddSingleton<VisualSearch>(scene);
    AddSingleton<PortalInstantiator>(scene);
    AddSingleton<Browse>(scene);
    AddSingleton<AlertController>(scene);
    AddSingleton<UIController>(scene);
    auto* placement = AddSingleton<ExternalAssetController>(scene);
    placement->Models = &scene.CreateGameObject("Models", &placement->transform()).transform();

    // The home canvas in the app's reference units: 1334 tall.
    auto& canvasObject = scene.CreateGameObject<ui::RectTransform>("HomeCanvas", &hubObject.transform());
    out.homeCanvas = canvasObject.AddComponent<ui::Canvas>();
    out.homeCanvas->scaleFactor = static_cast<float>(engine::Screen::height) / 1334.f;
    out.hub->_homeCanvas = &canvasObject.transform();

    auto& sets = AddItem(scene, "Buttons", canvasObject.transform());
    sets.SetAnchors({0, 0}, {1, 1});
    sets.SetSizeDelta({0, 0});
    auto* buttons = sets.gameObject().AddComponent<Buttons>();
    for (auto* handler :
         {MakeButton(scene, sets, "Add Button", BUTTONENUM::ADDBUTTON, {0.5f, 0}, {0, 110}, {1, 2, 5, 10, 20}),
          MakeButton(scene, sets, "Menu Button", BUTTONENUM::MENUVIEW, {0, 1}, {90, -90}),
          MakeButton(scene, sets, "Shopping Bag Open Button", BUTTONENUM::SHOPINGBAG, {1, 1}, {-90, -90})})
        buttons->_nonFloating.emplace_back(handler->_anim);
    out.hub->_buttonScript = buttons;

    // The black overlay lies over the buttons and catches touches only when asked.
    auto& blur = AddItem(scene, "Blur", canvasObject.transform());
    blur.SetAnchors({0, 0}, {1, 1});
    blur.SetSizeDelta({0, 0});
    blur.gameObject().AddComponent<ui::Image>()->color = {0, 0, 0, 1};
    auto* overlay = blur.gameObject().AddComponent<ui::CanvasGroup>();
    overlay->alpha = 0;
    overlay->blocksRaycasts = false;
    blur.gameObject().SetActive(false);
    out.hub->_blurBackground = overlay;

    // The phone-sweep hint shown while the floor is scanned, with its waypoints on the canvas.
    auto& hint = AddItem(scene, "ScanningAnim", canvasObject.transform());
    hint.gameObject().AddComponent<ui::Image>();
    auto* sweep = hint.gameObject().AddComponent<ScanningAnim>();
    engine::Ref<engine::Transform>* points[] = {&sweep->PointStart, &sweep->Point1, &sweep->Point2, &sweep->Point3,
                                                &sweep->Point4};
    for (int i = 0; i < 5; ++i) {
        auto& point = AddItem(scene, "ScanPoint" + std::to_string(i), canvasObject.transform());
        point.SetAnchoredPosition(glm::vec2(i == 0 ? 0.f : (i % 2 ? -150.f : 150.f), i < 3 ? -100.f : 100.f));
        *points[i] = &point;
    }
    hint.gameObject().SetActive(false);
    out.hub->_scanAnim = &hint.gameObject();

    AddStartupLoad(scene, canvasObject.transform());

    engine.LoadScene();
    return out;
}

}  // namespace zelto::app
