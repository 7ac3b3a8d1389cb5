/*
 * Runs the main state machine and its views in a stepped scene and checks what entering and
 * leaving views does to buttons, panels, blur, ray catcher and scroller. The first fixture builds
 * the hub, the machine and their neighbours without loading them. A test then calls Boot to load
 * the scene, and Switch to change state and step one frame; end positions and alphas are read only
 * after advancing past the 0.2 s animations. A second fixture covers the menu drawer, whose
 * entries are worked out again when it becomes active.
 */
#include "ar/RoomController.h"
#include "ar/Travlox.h"
#include "browse/Browse.h"
#include "browse/CategoryMenu.h"
#include "browse/CategoryView.h"
#include "core/AnimationAndSound.h"
#include "core/App.h"
#include "core/Buttons.h"
#include "core/CaptureView.h"
#include "core/FSScrollController.h"
#include "core/FiniteStateMachine.h"
#include "core/HideAllView.h"
#include "core/LandscapeHelperView.h"
#include "core/LandscapeView.h"
#include "core/LiveView.h"
#include "core/MenuController.h"
#include "core/MenuView.h"
#include "core/OrientationView.h"
#include "core/PressHandler.h"
#include "core/ProductView.h"
#include "core/TilkController.h"
#include "core/TwoPointZeroInstantiator.h"
#include "core/UIController.h"
#include "engine/Camera.h"
#include "placement/FloatView.h"
#include "placement/ProductObject.h"
#include "tests/support/SlidingPanel.h"
#include "tests/support/SteppedScene.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelto {
namespace test {
namespace {

// The coach-marks view is another subsystem's; the live view only knows it by name. The stand-in is the
// test's own: a second zelto::CoachMarksView would break the one-definition rule beside the real one.
class CoachMarksView : public State {
    ENGINE_COMPONENT(CoachMarksView)
};

// A panel or button animation that slides 200 units and fades over 0.2 s.
AnimationAndSound* Animated(engine::Scene& scene, const std::string& name, engine::Transform& parent, bool onScreen) {
    auto& go = scene.CreateGameObject<ui::RectTransform>(name, &parent);
    go.AddComponent<ui::Image>();
    return SlidingPanel(go, onScreen);
}

// The main machine under a hub, with the core views and the neighbours they talk to: one live button,
// the browse screen with its scroller and product list, the menu drawer and the blur overlay.
class CoreViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both registries are static, so items left by an earlier test would still be there.
        // TearDown clears them again because the items refer to transforms of a scene that is
        // about to go away.
        UIController::_uiDictionary.clear();
        UIController::_uiItems.clear();
        auto& ar = s.Create("Travlox");
        ar.AddComponent<Travlox>();
        s.Create("AR Camera", &ar).AddComponent<engine::Camera>();
        hub = &s.CreateHub();
        auto& machineObject = s.Create("FSM", &hub->gameObject());
        fsm = machineObject.AddComponent<FiniteStateMachine>();
        // This is the state the tests start from after Boot, so a first switch to the live view
        // counts as coming from the start view and not from the menu or the coach marks.
        fsm->StartState = View<HideAllView>(machineObject);
        View<LiveView>(machineObject);
        View<MenuView>(machineObject);
        View<ProductView>(machineObject);
        View<CategoryView>(machineObject);
        View<CoachMarksView>(machineObject);
        View<OrientationView>(machineObject);
        View<FloatView>(machineObject);
        View<CaptureView>(machineObject);
        View<LandscapeHelperView>(machineObject);
        View<LandscapeView>(machineObject);
        hub->FSM = fsm;

        s.Create("UIController").AddComponent<UIController>();
        auto& canvas = s.scene().CreateGameObject<ui::RectTransform>("HomeCanvas");
        auto& sets = s.scene().CreateGameObject<ui::RectTransform>("Buttons", &canvas.transform());
        auto* buttons = sets.AddComponent<Buttons>();
        // Starts off screen, so that the first entry into the live view has a slide to show.
        liveButton = Animated(s.scene(), "Menu Button", sets.transform(), false);
        buttons->_nonFloating.emplace_back(liveButton);
        hub->_buttonScript = buttons;
        UIController::AddItemToList(
            "Menu Button",
            std::make_shared<UIItem>(UIItem{"Menu Button", static_cast<ui::RectTransform*>(&liveButton->transform())}));

        auto& blur = s.scene().CreateGameObject<ui::RectTransform>("Blur", &canvas.transform());
        hub->_blurBackground = blur.AddComponent<ui::CanvasGroup>();
        rayCatcher = &s.Create("RayCatcher");
        hub->_rayCatcherObject = rayCatcher;
        drawer = Animated(s.scene(), "Menu Drawer", canvas.transform(), false);
        hub->_menuAas = drawer;

        browse = s.Create("Browse").AddComponent<Browse>();
        auto& menu = s.Create("CategoryMenu", &browse->gameObject());
        browse->CatMenu = menu.AddComponent<CategoryMenu>();
        scroller = s.Create("Scroller", &menu).AddComponent<FSScrollController>();
        browse->CatMenu->scroller = scroller;
        browse->BrowseAnim = Animated(s.scene(), "BrowsePanel", canvas.transform(), false);
        browse->ProductViewTempAnim = Animated(s.scene(), "ProductList", canvas.transform(), false);
        // Unlike the browse panel and the product list this one starts on screen, so a test can
        // see which view changes leave it open and which one closes it.
        favoritesPanel = Animated(s.scene(), "MyFavorites", canvas.transform(), true);
        browse->MyFavoritesAAS = favoritesPanel;
    }
    void TearDown() override {
        UIController::_uiDictionary.clear();
        UIController::_uiItems.clear();
    }
    // Creates one view as a child of the machine's object, named after its type. That name is what
    // Switch passes and what Current gives back, so the two can be compared as plain strings.
    template <class V>
    V* View(engine::GameObject& machine) {
        return s.Create(std::string(V::StaticTypeName()), &machine).AddComponent<V>();
    }
    // Kept out of SetUp so that a test can still add its own objects, such as the instantiator or
    // the capture button, before the scene loads.
    void Boot() {
        s.Load();
        s.StepFrames(1);
    }
    // Steps a single frame, about 0.017 s at 60 frames a second against 0.2 s for an animation.
    // Flags such as isAnimatingIn can therefore be read straight after a switch, while resting
    // positions and alphas need a further Advance.
    void Switch(const std::string& view) {
        fsm->SwitchState(view);
        s.StepFrames(1);
    }
    std::string Current() const { return fsm->CurrentState ? fsm->CurrentState->gameObject().name() : ""; }
    float Alpha(AnimationAndSound* a) const { return a->canvasCGItem->alpha; }
    glm::vec3 Where(AnimationAndSound* a) const { return a->transform().localPosition(); }

    SteppedScene s;
    TilkController* hub = nullptr;
    FiniteStateMachine* fsm = nullptr;
    AnimationAndSound* liveButton = nullptr;
    AnimationAndSound* drawer = nullptr;
    AnimationAndSound* favoritesPanel = nullptr;
    engine::GameObject* rayCatcher = nullptr;
    Browse* browse = nullptr;
    FSScrollController* scroller = nullptr;
};

TEST_F(CoreViewsTest, TheLiveButtonsComeInByTheViewTheLiveViewWasEnteredFrom) {
    Boot();
    // From the start view they move in from off screen.
    Switch("LiveView");
    EXPECT_TRUE(liveButton->isAnimatingIn);
    // Half a second outlasts the 0.2 s slide, so the position can be compared exactly with the end
    // point.
    s.Advance(0.5);
    EXPECT_EQ(Where(liveButton), liveButton->OnScreenPosition);
    EXPECT_FLOAT_EQ(Alpha(liveButton), 1);

    // To the menu drawer they fade out where they are; back from it they fade in there.
    Switch("MenuView");
    s.Advance(0.5);
    EXPECT_FLOAT_EQ(Alpha(liveButton), 0);
    Switch("LiveView");
    // A slide would also end on screen with full alpha, so the checks after the Advance cannot
    // tell the two ways in apart. Only this flag, read one frame after the switch, shows that the
    // button fades.
    EXPECT_FALSE(liveButton->isAnimatingIn);
    s.Advance(0.5);
    EXPECT_EQ(Where(liveButton), liveButton->OnScreenPosition);
    EXPECT_FLOAT_EQ(Alpha(liveButton), 1);

    // Any other view takes them out; from the coach marks they are put in place at once, then fade in.
    Switch("CoachMarksView");
    s.Advance(0.5);
    EXPECT_EQ(Where(liveButton), liveButton->OffScreenPosition);
    Switch("LiveView");
    // Read before any Advance: after one frame a 0.2 s slide would have covered about a twelfth of
    // its 200 units, so equality here means the button was placed and not moved.
    EXPECT_EQ(Where(liveButton), liveButton->OnScreenPosition);
    EXPECT_FALSE(liveButton->isAnimatingIn);
    s.Advance(0.5);
    EXPECT_FLOAT_EQ(Alpha(liveButton), 1);
}

// Continue on the coach marks can come while the buttons are still moving out (the onboarding scan took
// them out a moment before): the live view puts them in place for good.
TEST_F(CoreViewsTest, ButtonsStillMovingOutStayInWhenTheCoachMarksLeadToTheLiveView) {
    Boot();
    Switch("LiveView");
    s.Advance(0.5);
    Switch("CoachMarksView");
    // The case depends on the exit still being under way. If it had already finished, the checks
    // below would pass without covering the overlap, so the test stops here.
    ASSERT_TRUE(liveButton->isAnimatingOut);
    Switch("LiveView");
    s.Advance(0.5);
    // By now the interrupted 0.2 s exit would have run out, so a late completion that hid the
    // button or carried it off screen would show in these four checks.
    EXPECT_TRUE(liveButton->gameObject().activeSelf());
    EXPECT_TRUE(liveButton->animatedIn);
    EXPECT_EQ(Where(liveButton), liveButton->OnScreenPosition);
    EXPECT_FLOAT_EQ(Alpha(liveButton), 1);
}

TEST_F(CoreViewsTest, TheLiveViewClearsTheBusContextAndTellsItsListeners) {
    Boot();
    std::vector<std::string> heard;
    // Declared after the vector and so destroyed before it, while the strings the handlers write
    // to by reference still exist.
    engine::ConnectionSet c;
    c += LiveView::onFireLiveVew.Subscribe([&] { heard.push_back("fire"); });
    c += LiveView::CheckForNotifications.Subscribe([&] { heard.push_back("notifications"); });
    c += LiveView::onLeaveLiveView.Subscribe([&] { heard.push_back("leave"); });
    // A context other than the empty one is set first; otherwise the empty filter checked below
    // could simply be the initial value.
    App::instance().SetContext("CoachMarksView");
    Switch("LiveView");
    EXPECT_EQ(App::instance().CurrentFilter(), "");
    EXPECT_TRUE(scroller->Blocked);
    Switch("MenuView");
    // The whole vector is compared, so order and number both count: three events, one of each,
    // with the leave event last.
    EXPECT_EQ(heard, (std::vector<std::string>{"fire", "notifications", "leave"}));
}

TEST_F(CoreViewsTest, TheOrientationViewPassesOnToTheFloatViewAndStaysBehindAsPrevious) {
    Boot();
    Switch("OrientationView");
    // One frame after the request for OrientationView the machine is already in FloatView, so the
    // first view hands over without waiting for input or for an animation.
    EXPECT_EQ(Current(), "FloatView");
    EXPECT_EQ(fsm->PreviousState->gameObject().name(), "OrientationView");
}

TEST_F(CoreViewsTest, TheProductViewBlursAndLeavingForACategoryKeepsThePanelsOpen) {
    auto* instantiator = s.Create("TwoPointZeroInstantiator").AddComponent<TwoPointZeroInstantiator>();
    // The list object is active when created, so finding it inactive later is the effect of a view
    // change.
    auto& allCategories = s.Create("AllCategoriesList");
    instantiator->_acl = &allCategories;
    Boot();
    Switch("LiveView");
    Switch("ProductView");
    EXPECT_TRUE(hub->IsBlurred());
    EXPECT_FALSE(scroller->Blocked);
    // IsIn is read one frame after the switch, too early for a 0.2 s slide to have ended. The
    // position checks further down do need the Advance.
    EXPECT_TRUE(browse->BrowseAnim->IsIn());
    EXPECT_TRUE(browse->ProductViewTempAnim->IsIn());

    Switch("CategoryView");
    s.Advance(0.5);
    // The category view blurs the screen behind it again.
    EXPECT_TRUE(hub->IsBlurred());
    EXPECT_TRUE(scroller->Blocked);
    // Leaving the product view for a category spares the favourites panel but not the product
    // list, which has reached its off-screen place by this time.
    EXPECT_EQ(Where(favoritesPanel), favoritesPanel->OnScreenPosition);
    EXPECT_FALSE(allCategories.activeSelf());
    EXPECT_EQ(Where(browse->ProductViewTempAnim.get()), browse->ProductViewTempAnim->OffScreenPosition);

    // Going back through the product view means the live view is entered from there. This way out
    // closes the favourites panel that the way out to the category view had left open.
    Switch("ProductView");
    Switch("LiveView");
    s.Advance(0.5);
    // Every open panel closes on the way to the live view.
    EXPECT_EQ(Where(favoritesPanel), favoritesPanel->OffScreenPosition);
}

TEST_F(CoreViewsTest, TheMenuViewBlursSlidesTheDrawerInAndFadesTheMenuButton) {
    Boot();
    Switch("LiveView");
    s.Advance(0.5);
    Switch("MenuView");
    EXPECT_TRUE(hub->IsBlurred());
    EXPECT_TRUE(drawer->IsIn());
    s.Advance(0.5);
    EXPECT_FLOAT_EQ(Alpha(liveButton), 0);
    Switch("LiveView");
    // Blur and drawer state change with the switch itself, so one frame is enough here, unlike the
    // button's alpha above, which needs the fade to finish.
    EXPECT_FALSE(hub->IsBlurred());
    EXPECT_FALSE(drawer->IsIn());
}

TEST_F(CoreViewsTest, MarkerViewsSwitchTheRayCatcherAndThePictureModeButtons) {
    auto* photo = Animated(s.scene(), "Share", hub->transform(), true);
    hub->_photoModeButtons.emplace_back(photo);
    Boot();
    // Switched on by hand after loading, so that finding it off at the end can only come from the
    // view changes that follow.
    rayCatcher->SetActive(true);
    Switch("CaptureView");
    // The checks describe the state after both switches. The photo button was created on screen,
    // so it has to travel to its off-screen place during the Advance.
    Switch("HideAllView");
    s.Advance(0.5);
    EXPECT_FALSE(rayCatcher->activeSelf());
    EXPECT_EQ(Where(photo), photo->OffScreenPosition);
}

TEST_F(CoreViewsTest, TheLandscapeViewSlidesTheCaptureButtonToTheCentreAndBack) {
    auto* capture = Animated(s.scene(), "Capture Button", hub->transform(), true);
    // Overrides the place given by the helper. With x at 150 the way to the centre can be
    // measured, and y at 40 differs from the 90 set as the on-screen height below.
    capture->transform().SetLocalPosition({150, 40, 0});
    UIController::AddItemToList(
        "Capture Button",
        std::make_shared<UIItem>(UIItem{"Capture Button", static_cast<ui::RectTransform*>(&capture->transform())}));
    Boot();
    capture->OnScreenPosition = {150, 90, 0};
    Switch("LandscapeHelperView");
    EXPECT_EQ(Current(), "LandscapeView");
    EXPECT_TRUE(capture->isAnimatingOut);
    s.Advance(LandscapeView::kSlideTime / 2);
    // Half of the slide time takes x from 150 to about 75. The tolerance of 10 takes up the frame
    // already spent in Switch and the rounding to whole frames.
    EXPECT_NEAR(capture->transform().localPosition().x, 75, 10);  // on its way to the centre, linearly
    EXPECT_FLOAT_EQ(capture->transform().localPosition().y, 40);
    s.Advance(2 * LandscapeView::kSlideTime);
    EXPECT_FLOAT_EQ(capture->transform().localPosition().x, 0);
    // During the slide y keeps its starting 40; at the end it has the 90 of OnScreenPosition. Two
    // different heights are needed to see this change.
    EXPECT_FLOAT_EQ(capture->transform().localPosition().y, 90);
    EXPECT_TRUE(capture->animatedOut);
}

// The drawer's entries, refreshed each time it shows.
class MenuControllerTest : public ::testing::Test {
protected:
    struct Entry {
        PressHandler* handler;
        ui::Image* graphic;
    };
    // Builds one drawer entry and wires it in the same call: handler and graphics are references
    // to the menu's own fields, so the menu and the returned Entry point to the same components.
    Entry MakeEntry(const std::string& name, engine::Ref<PressHandler>& handler,
                    std::vector<engine::Ref<ui::Graphic>>& graphics) {
        auto& go = s.Create(name, drawer);
        Entry e{go.AddComponent<PressHandler>(), go.AddComponent<ui::Image>()};
        handler = e.handler;
        graphics.emplace_back(e.graphic);
        return e;
    }
    void SetUp() override {
        s.CreateHub();
        rooms = s.Create("RoomController").AddComponent<RoomController>();
        drawer = &s.Create("Menu Drawer");
        menu = drawer->AddComponent<MenuController>();
        save = MakeEntry("Save", menu->_saveButtonHandler, menu->_saveButtonGraphics);
        load = MakeEntry("Load", menu->_loadButtonHandler, menu->_loadButtonGraphics);
        rescan = MakeEntry("Rescan", menu->_rescanButtonHandler, menu->_rescanButtonGraphics);
        together = &s.Create("Together", drawer);
        menu->_FTActive.emplace_back(together);
        worldMaps = &s.Create("WorldMapsOnly", drawer);
        menu->_needARKIT2.emplace_back(worldMaps);
        // The drawer is active at this point, so loading counts as its first showing and a test
        // can check the entries without calling Reopen.
        s.Load();
        s.StepFrames(1);
    }
    // The refresh comes with the change to active, so a drawer that is already showing has to be
    // switched off first.
    void Reopen() {
        drawer->SetActive(false);
        drawer->SetActive(true);
    }

    SteppedScene s;
    RoomController* rooms = nullptr;
    engine::GameObject* drawer = nullptr;
    MenuController* menu = nullptr;
    Entry save{}, load{}, rescan{};
    engine::GameObject* together = nullptr;
    engine::GameObject* worldMaps = nullptr;
};

TEST_F(MenuControllerTest, EntriesFollowTheRoomAndTheSavedRoomsEachTimeTheDrawerShows) {
    EXPECT_FALSE(worldMaps->activeSelf());  // this platform has no world maps
    EXPECT_FALSE(together->activeSelf());   // no market that offers furnishing together
    // The list holds copies of the entries, but their members are plain pointers, so the loop
    // still reads the live components.
    for (const Entry& e : {save, load, rescan}) {
        EXPECT_FALSE(e.handler->enabled());
        EXPECT_FLOAT_EQ(e.graphic->color.a, 0.2f);
        EXPECT_FLOAT_EQ(e.graphic->color.r, 0.13f);
    }

    // One placed product is enough for Save and Rescan. Load depends on saved rooms and stays
    // dimmed at alpha 0.2, while the enabled Save graphic goes to alpha 1.
    rooms->CurrentRoom->productObjects.push_back(std::make_shared<ProductObject>());
    Reopen();
    EXPECT_TRUE(save.handler->enabled());
    EXPECT_FLOAT_EQ(save.graphic->color.a, 1);
    EXPECT_TRUE(rescan.handler->enabled());
    EXPECT_FALSE(load.handler->enabled());  // still no saved room
    EXPECT_FLOAT_EQ(load.graphic->color.a, 0.2f);
}

}  // namespace
}  // namespace test
}  // namespace zelto
