/*
 * Assembles the objects shown and used during start-up and returns pointers to the main ones.
 * Components that another part of the scene may already have supplied are looked up first and
 * created only when absent. The splash is built as a tree, with the logo screen below the load
 * driver and its texts and bars below that, and every piece is linked into the logo behaviour by
 * pointer. The chat is linked in both directions, so it has to be in the scene before this runs.
 */
#include "app/LoadScene.h"

#include "app/SceneItems.h"
#include "ar/RoomController.h"
#include "catalogue/LanguageController.h"
#include "catalogue/LoadAssets.h"
#include "core/LoaderBar.h"
#include "core/ReloadFromSettingsView.h"
#include "core/SplashBehaviour.h"
#include "core/SplashLogoBehaviour.h"
#include "engagement/ChatController.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <string>

namespace zelto::app {
namespace {

// The market change's view, which the splash reads at every hand-over, in the main machine.
void AddReloadView(engine::Scene& scene) {
    // Without the main machine no view is created, and one already below it is kept, so calling
    // this again adds no second view.
    engine::GameObject* machine = scene.Find("FSM");
    if (!machine || machine->GetComponentInChildren<ReloadFromSettingsView>(true)) return;
    scene.CreateGameObject("ReloadFromSettingsView", &machine->transform()).AddComponent<ReloadFromSettingsView>();
}

// The new object takes its name from the component's type. An existing component is left as it is,
// settings included.
template <class C>
void AddUnlessPresent(engine::Scene& scene) {
    if (!scene.FindObjectOfType<C>(true)) scene.CreateGameObject(std::string(C::StaticTypeName())).AddComponent<C>();
}

}  // namespace

// The returned pointers refer to components that live on scene objects; the caller only borrows
// them.
StartupLoad AddStartupLoad(engine::Scene& scene, engine::Transform& canvas) {
    StartupLoad out;
    // Created unconditionally, unlike the room controller below, so a second call would add
    // another one.
    out.languages = scene.CreateGameObject("LanguageController").AddComponent<LanguageController>();
    // The current room comes with the AR subsystem; its first form stands in until then.
    AddUnlessPresent<RoomController>(scene);
    AddReloadView(scene);
    // Points the bundle manager at the showroom's bundles, named by the catalogue's list "Showroom".
    if (!scene.FindObjectOfType<LoadAssets>(true))
        scene.CreateGameObject("LoadAssets").AddComponent<LoadAssets>()->assetName = "Showroom";

    // The splash lies over everything and catches every touch until it has faded.
    auto& splash = FullScreen(scene, "Splash", canvas);
    // The driver sits on the outer screen and the logo behaviour on a child of it, so switching
    // the splash off takes the logo and its texts along.
    out.splash = splash.gameObject().AddComponent<SplashBehaviour>();
    auto& logoObject = FullScreen(scene, "SplashLogo", splash);
    logoObject.gameObject().AddComponent<ui::Image>()->color = {1, 1, 1, 1};
    out.logo = logoObject.gameObject().AddComponent<SplashLogoBehaviour>();
    auto* logo = out.logo;
    logo->logo =
        Item(scene, "Logo", logoObject, {0.5f, 0.5f}, {0, 80}, {400, 400}).gameObject().AddComponent<ui::Image>();
    logo->progressBar = Item(scene, "ProgressBar", logoObject, {0.5f, 0.5f}, {0, -200}, {500, 12})
                            .gameObject()
                            .AddComponent<ui::Image>();
    logo->progressInPercentages =
        Item(scene, "Percentage", logoObject, {0.5f, 0.5f}, {0, -240}, {200, 40}).gameObject().AddComponent<ui::Text>();
    auto& error = Item(scene, "ErrorMessage", logoObject, {0.5f, 0.5f}, {0, -320}, {640, 120});
    logo->errorMsg = error.gameObject().AddComponent<ui::Text>();
    auto& maintenance = Item(scene, "MaintenanceMessage", logoObject, {0.5f, 0}, {0, 160}, {640, 160});
    logo->maintenanceMsg = maintenance.gameObject().AddComponent<ui::Text>();
    // The maintenance text starts hidden, while the error text above stays active.
    maintenance.gameObject().SetActive(false);
    // Centred at the same offset as the progress bar, (0, -200). Neither is switched off here.
    auto& reportBug = Item(scene, "ReportBugButton", logoObject, {0.5f, 0.5f}, {0, -200}, {320, 90});
    reportBug.gameObject().AddComponent<ui::Image>();
    logo->_reportBugButton = &reportBug.gameObject();
    logo->_chatController = scene.FindObjectOfType<ChatController>(true);
    // The chat gets the logo object in return; with no chat in the scene the logo's pointer stays
    // null.
    if (logo->_chatController) logo->_chatController->_splashScreenLogo = &logoObject.gameObject();

    auto& strip = Item(scene, "LoaderBar", canvas, {0.5f, 1}, {0, -6}, {0, 6});
    // Moving the anchors to both top corners turns the width of 0 into a difference from the
    // canvas width, so the strip spans the canvas and stays 6 high.
    strip.SetAnchors({0, 1}, {1, 1});
    strip.gameObject().AddComponent<ui::Image>();
    out.loaderBar = strip.gameObject().AddComponent<LoaderBar>();
    out.loaderBar->cg = strip.gameObject().AddComponent<ui::CanvasGroup>();
    return out;
}

}  // namespace zelto::app
