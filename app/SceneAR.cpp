#include "app/SceneAR.h"
#include "app/ProductUIScene.h"
#include "app/DetailScene.h"

#include "app/ARSceneSetup.h"
#include "app/BrowseScene.h"
#include "app/ChatScene.h"
#include "app/EngagementScene.h"
#include "app/LoadScene.h"
#include "app/LightingScene.h"
#include "app/ManipulationScene.h"
#include "app/PhotoSearchScene.h"
#include "app/PlacementScene.h"
#include "app/RoomDesignScene.h"
#include "app/MultiUserScene.h"
#include "app/RoomsScene.h"
#include "app/ShowroomScene.h"
#include "app/SceneItems.h"
#include "ar/ScanningAnim.h"
#include "ar/ShakeDetection.h"
#include "ar/ShakeUI.h"
#include "ar/ShakeView.h"
#include "ar/Travlox.h"
#include "browse/Browse.h"
#include "browse/BrowseView.h"
#include "browse/CategoryView.h"
#include "browse/MyFavoritesView.h"
#include "browse/ProductGroupsView.h"
#include "core/AlertController.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/CaptureView.h"
#include "core/DeepLinkingManager.h"
#include "core/GenericController.h"
#include "core/HideAllView.h"
#include "core/LandscapeHelperView.h"
#include "core/LandscapeView.h"
#include "core/LiveView.h"
#include "core/MenuController.h"
#include "core/MenuView.h"
#include "core/OrientationView.h"
#include "core/PermissionsController.h"
#include "core/PressHandler.h"
#include "core/ProductView.h"
#include "core/TwoPointZeroInstantiator.h"
#include "core/UIController.h"
#include "engagement/CoachMarksView.h"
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
#include "roomdesign/RoomMappingView.h"
#include "roomdesign/RuderovERViews.h"
#include "roomdesign/SSView.h"
#include "roomdesign/SSWaitingView.h"
#include "app/ShopScene.h"
#include "shop/ShoppingBag.h"
#include "shop/ShoppingBagView.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"
#include "visualsearch/VSProductView.h"
#include "visualsearch/VSProductsView.h"
#include "visualsearch/VisualSearch.h"
#include "visualsearch/VisualSearchView.h"

#include <initializer_list>
#include <vector>

namespace zelto::app {
namespace {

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
    // The press fades the button's own picture to half and leaves the pressed look's canvas group alone,
    // so a held button stays dimmed rather than vanishing.
    anim->_buttonImage = &go;
    anim->AlphaButtonDown = 0.5f;
    anim->FadeOutTime = anim->FadeInTime = 0.15f;
    auto* handler = go.AddComponent<PressHandler>();
    handler->_group = group;
    handler->_anim = anim;
    handler->_canvasCGItem = look;
    handler->useFade = true;
    handler->_longPressDuration = std::move(stages);
    return handler;
}

// The floating-state buttons, shown while a product floats: they start off screen. The heart carries
// its filled and empty pictures as its first two children. The reload, clear-room and continue buttons
// belong to neither set: the load brings the first in when it fails, the shake view the second, the
// interruption view the third.
void AddFloatingButtons(engine::Scene& scene, ui::RectTransform& sets, Buttons& buttons) {
    auto floating = [&](const std::string& name, BUTTONENUM group, float x) {
        auto* handler = MakeButton(scene, sets, name, group, {0.5f, 0}, {x, 260});
        handler->_anim->OnScreenStart = false;
        buttons._floating.emplace_back(&handler->gameObject());
        return handler;
    };
    floating("Close Button", BUTTONENUM::CLOSEBUTTON, -280);
    auto* heart = floating("Favorite Button", BUTTONENUM::FAVORITE, -140);
    for (const char* picture : {"Favorite Filled", "Favorite Empty"}) {
        auto& rt = AddItem(scene, picture, heart->transform());
        rt.SetAnchors({0, 0}, {1, 1});
        rt.SetSizeDelta({0, 0});
        rt.gameObject().AddComponent<ui::Image>()->raycastTarget = false;
    }
    floating("Put Down Button", BUTTONENUM::CHECKOBJ, 0);
    floating("Add To Bag Button", BUTTONENUM::SHOPINGBAGADD, 140);
    floating("Product Info Button", BUTTONENUM::SHOPPINGBAGINFO, 280);
    MakeButton(scene, sets, "Reload Button", BUTTONENUM::RELOAD, {0.5f, 0.5f}, {0, 0})->_anim->OnScreenStart = false;
    // The interruption view brings it in beside the close button.
    MakeButton(scene, sets, "Continue Button", BUTTONENUM::CONTINUE, {0.5f, 0}, {280, 260})->_anim->OnScreenStart =
        false;
    // The shake view brings it in to offer clearing the room.
    MakeButton(scene, sets, "Clear Room Button", BUTTONENUM::CLEARROOMBUTTON, {0.5f, 0.5f}, {0, -200})
        ->_anim->OnScreenStart = false;
}

// The menu drawer: a panel over the blur that slides in from the left, with its entries. "Menu Close Button"
// goes back to the live view.
void AddMenuDrawer(engine::Scene& scene, engine::Transform& canvas, TilkController& hub) {
    auto& drawer = AddItem(scene, "Menu Drawer", canvas);
    drawer.SetAnchors({0, 0}, {0, 1});
    drawer.SetPivot({0, 0.5f});
    drawer.SetSizeDelta({560, 0});
    auto& go = drawer.gameObject();
    go.AddComponent<ui::Image>()->color = {1, 1, 1, 1};
    auto* look = go.AddComponent<ui::CanvasGroup>();
    auto* anim = go.AddComponent<AnimationAndSound>();
    anim->Animate = anim->ActivateCanvas = true;
    anim->canvasCGItem = look;
    anim->OffScreenOffset = {-600, 0, 0};
    anim->MoveInTime = anim->MoveOutTime = 0.3f;
    anim->MoveInEastype = anim->MoveOutEastype = engine::Ease::OutQuad;
    hub._menuAas = anim;

    auto& entries = AddItem(scene, "Menu Entries", drawer);
    entries.SetAnchors({0, 0}, {1, 1});
    entries.SetSizeDelta({0, -200});
    auto* menu = go.AddComponent<MenuController>();
    menu->_vlg = entries.gameObject().AddComponent<ui::VerticalLayoutGroup>();
    auto entry = [&](const std::string& name, BUTTONENUM group, engine::Ref<PressHandler>& handler,
                     std::vector<engine::Ref<ui::Graphic>>& graphics) {
        auto& rt = AddItem(scene, name, entries);
        rt.SetSizeDelta({480, 100});
        auto* image = rt.gameObject().AddComponent<ui::Image>();
        auto* press = rt.gameObject().AddComponent<PressHandler>();
        press->_group = group;
        handler = press;
        graphics.emplace_back(image);
    };
    entry("Menu Save Room", BUTTONENUM::SAVEROOM, menu->_saveButtonHandler, menu->_saveButtonGraphics);
    entry("Menu My Rooms", BUTTONENUM::MYROOMS, menu->_loadButtonHandler, menu->_loadButtonGraphics);
    entry("Menu Rescan", BUTTONENUM::RESCAN, menu->_rescanButtonHandler, menu->_rescanButtonGraphics);

    auto& close = AddItem(scene, "Menu Close Button", drawer);
    close.SetAnchors({1, 1}, {1, 1});
    close.SetSizeDelta({100, 100});
    close.SetAnchoredPosition({-70, -70});
    close.gameObject().AddComponent<ui::Image>();
    close.gameObject().AddComponent<PressHandler>()->_group = BUTTONENUM::LIVEVIEW;
}

// The newer browse and search interface, built by the UI generation switch from these templates.
void AddTwoPointZero(engine::Scene& scene, engine::GameObject& machine, engine::Transform& canvas) {
    auto* instantiator = AddSingleton<TwoPointZeroInstantiator>(scene);
    instantiator->_isTwoPointO = true;
    instantiator->_allCategoriesListParent = &canvas;
    instantiator->_visualSearchView = machine.GetComponentInChildren<VisualSearchView>(true);
    // The templates, inactive, in a holder of their own.
    auto& templates = TemplateHolder(scene, "Templates");
    engine::Scene& assets = templates.gameObject().scene();
    auto keep = [](engine::Component& part) -> engine::GameObject* {
        part.gameObject().SetActive(false);
        return &part.gameObject();
    };
    auto* viewButton =
        MakeButton(assets, templates, "Visual Search Button", BUTTONENUM::VISUALSEARCH, {0, 0}, {90, 250});
    AddItem(assets, "Visual Search Icon", viewButton->transform()).gameObject().AddComponent<ui::Image>();
    instantiator->_vSViewButtonTemplate = keep(*viewButton);
    // The start button, the crop box and the panel are shown by the visual-search view.
    instantiator->_startVSButtonTemplate = keep(
        *MakeButton(assets, templates, "Start Visual Search Button", BUTTONENUM::STARTVSBUTTON, {0.5f, 0}, {0, 78}));
    instantiator->_vSBoundingBoxTemplate = keep(AddItem(assets, "VSBoundingBox", templates));
    instantiator->_visualSearchTemplate =
        keep(assets.CreateGameObject<ui::RectTransform>("VisualSearchPanel", &templates).transform());

    auto& list = AddItem(assets, "AllCategoriesList", templates);
    list.SetAnchors({0, 0}, {1, 1});
    list.SetSizeDelta({0, 0});
    auto* anim = list.gameObject().AddComponent<AnimationAndSound>();
    anim->Animate = anim->ActivateCanvas = true;
    anim->OffScreenOffset = {800, 0, 0};
    anim->MoveInTime = anim->MoveOutTime = 0.3f;
    auto* scroll = list.gameObject().AddComponent<ui::ScrollRect>();
    auto& content = AddItem(assets, "AllCategoriesContent", list);
    content.gameObject().AddComponent<ui::VerticalLayoutGroup>();
    scroll->content = &content;
    instantiator->_allCategoriesListTemplate = keep(list);
    instantiator->_allCategoriesListItemTemplate = keep(AddItem(assets, "AllCategoriesListItem", templates));

    auto& button = AddItem(assets, "AllCategoriesButton", templates);
    button.gameObject().AddComponent<ui::Image>();
    button.gameObject().AddComponent<ui::Button>();
    instantiator->_allCategoriesButtonTemplate = keep(button);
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
    out.hub->PPEnabled = true;  // the markets ask for the privacy-policy consent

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
    AddView<CoachMarksView>(scene, machine);
    AddView<SettingsView>(scene, machine);
    AddView<VisualSearchView>(scene, machine);
    AddView<VSProductsView>(scene, machine);
    AddView<VSProductView>(scene, machine);
    AddView<ShoppingBagView>(scene, machine);
    AddView<ShakeView>(scene, machine);
    AddView<OrientationView>(scene, machine);
    AddView<CaptureView>(scene, machine);
    AddView<LandscapeHelperView>(scene, machine);
    AddView<LandscapeView>(scene, machine);
    // Room design's views of outlining and furnishing.
    AddView<RoomMappingView>(scene, machine);
    AddView<RuderovERMainView>(scene, machine);
    AddView<RuderovERRetryView>(scene, machine);
    AddView<ThreeDView>(scene, machine);
    // Smart suggestions' panel and the view while a suggestion is requested.
    AddView<SSView>(scene, machine);
    AddView<SSWaitingView>(scene, machine);
    AddView<LongPressView>(scene, machine);
    out.hub->FSM = out.mainFSM;
    AddARScene(scene, ar, machine);

    out.pressManager = AddSingleton<PressManager>(scene);
    out.eventSystem = AddSingleton<ui::EventSystem>(scene);
    auto& sound = scene.CreateGameObject("SoundManager");
    sound.AddComponent<engine::AudioSource>();
    out.soundManager = sound.AddComponent<SoundManager>();
    AddSingleton<GenericController>(scene);
    AddSingleton<iOSNativePopUp>(scene);
    AddSingleton<Dravlo::PermissionsController>(scene);
    AddSingleton<TealiumInitializer>(scene);
    AddSingleton<GAManager>(scene);
    AddSingleton<NotificationHandler>(scene);
    AddSingleton<VisualSearch>(scene);
    out.hub->ShoppingBag = &AddSingleton<ShoppingBag>(scene)->gameObject();
    AddSingleton<PortalInstantiator>(scene);
    AddSingleton<AlertController>(scene);
    AddSingleton<UIController>(scene);
    // A shake in the furnished live view offers to clear the room.
    AddSingleton<ShakeUI>(scene)->shakeDetection = AddSingleton<ShakeDetection>(scene);
    auto* placement = AddSingleton<ExternalAssetController>(scene);
    placement->Models = &scene.CreateGameObject("Models", &placement->transform()).transform();
    placement->Poc = &AddProductContainerTemplate(scene);
    // Stays active: the parked containers of a saved room still fetch their models.
    placement->_hidden = &scene.CreateGameObject("Hidden", &placement->transform()).transform();
    placement->random.seed(20260102u);  // the rows' random picks repeat from run to run

    // The home canvas in the app's reference units: 1334 tall.
    auto& canvasObject = scene.CreateGameObject<ui::RectTransform>("HomeCanvas", &hubObject.transform());
    out.homeCanvas = canvasObject.AddComponent<ui::Canvas>();
    out.homeCanvas->scaleFactor = static_cast<float>(engine::Screen::height) / 1334.f;
    out.hub->_homeCanvas = &canvasObject.transform();
    // Taking hold of placed products; its touch surface lies under everything else on the canvas.
    AddManipulation(scene, canvasObject.transform(), placement->transform(), *out.hub);

    // The black overlay lies under the AR screen buttons (the shake view's clear-room button must stay
    // pressable over it) and catches touches only when asked.
    auto& blur = AddItem(scene, "Blur", canvasObject.transform());
    blur.SetAnchors({0, 0}, {1, 1});
    blur.SetSizeDelta({0, 0});
    blur.gameObject().AddComponent<ui::Image>()->color = {0, 0, 0, 1};
    auto* overlay = blur.gameObject().AddComponent<ui::CanvasGroup>();
    overlay->alpha = 0;
    overlay->blocksRaycasts = false;
    blur.gameObject().SetActive(false);
    out.hub->_blurBackground = overlay;

    auto& sets = AddItem(scene, "Buttons", canvasObject.transform());
    sets.SetAnchors({0, 0}, {1, 1});
    sets.SetSizeDelta({0, 0});
    auto* buttons = sets.gameObject().AddComponent<Buttons>();
    for (auto* handler :
         {MakeButton(scene, sets, "Add Button", BUTTONENUM::ADDBUTTON, {0.5f, 0}, {0, 110}, {1, 2, 5, 10, 20}),
          MakeButton(scene, sets, "Browse Button", BUTTONENUM::STARTEXPLORING, {0.5f, 0}, {-150, 110}),
          MakeButton(scene, sets, "Menu Button", BUTTONENUM::MENUVIEW, {0, 1}, {90, -90}),
          MakeButton(scene, sets, "Shopping Bag Open Button", BUTTONENUM::SHOPINGBAG, {1, 1}, {-90, -90})})
        buttons->_nonFloating.emplace_back(handler->_anim);
    AddFloatingButtons(scene, sets, *buttons);
    out.hub->_buttonScript = buttons;
    if (auto* menuButton = scene.Find("Menu Button"))
        UIController::AddItemToList(
            "Menu Button", std::make_shared<UIItem>(UIItem{"Menu Button",
                                                           static_cast<ui::RectTransform*>(&menuButton->transform()),
                                                           {90, 90},
                                                           AnchorPresets::AlignTopLeft}));

    AddMenuDrawer(scene, canvasObject.transform(), *out.hub);
    AddBrowseScreen(scene, canvasObject.transform(), *out.hub);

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

    AddSavedRooms(scene, machine, canvasObject.transform(), *out.hub);
    AddRoomDesign(scene, canvasObject.transform());
    AddChatLayer(scene, &canvasObject.transform());
    AddStartupLoad(scene, canvasObject.transform());
    if (auto* layout = UIController::instance ? UIController::instance : scene.FindObjectOfType<UIController>(true))
        layout->_homeCanvas = static_cast<ui::RectTransform*>(&canvasObject.transform());
    AddSingleton<DeepLinkingManager>(scene);
    AddTwoPointZero(scene, machine, canvasObject.transform());
    AddLighting(scene, canvasObject.transform());
    // Coach marks, the push prompt, support requests and the height panel.
    AddEngagement(scene, canvasObject.transform());
    AddShowroom(scene);
    AddProductUI(scene, canvasObject.transform(), *out.hub);
    // The photo search's window, crop box and result panel, under the product detail page.
    AddPhotoSearch(scene, canvasObject.transform());
    // The product detail page, over everything else on the canvas.
    AddProductDetail(scene, canvasObject.transform());
    // The shopping bag's screen, badges and the checkout's view.
    AddShop(scene, machine, canvasObject.transform());
    // The shared session's views, controllers and flow.
    AddMultiUser(scene, machine, canvasObject.transform(), *buttons);

    engine.LoadScene();
    FinishLighting(scene);
    return out;
}

}  // namespace zelto::app
