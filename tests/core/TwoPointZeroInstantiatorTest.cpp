/*
 * Checks the component that, when switched on, builds the visual search buttons, crop box, panel
 * and category list from templates and connects them to the layout registry, button sets and
 * browse screen. The fixture creates these partners and assigns the templates; a test then sets
 * _isTwoPointO and calls Boot, in that order, because the building happens while the scene starts.
 * Later, MarketWithVisualSearch installs settings and OnDownloadFinished makes the instantiator
 * apply them, which withdraws or restores the visual search entry. The registry and the enter
 * button are static, so they are cleared when a test ends.
 */
#include "browse/Browse.h"
#include "browse/CategoryMenu.h"
#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/FiniteStateMachine.h"
#include "core/HideAllView.h"
#include "core/TilkController.h"
#include "core/TwoPointZeroInstantiator.h"
#include "core/UIController.h"
#include "engagement/CoachMarksController.h"
#include "tests/support/SteppedScene.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"
#include "visualsearch/VSProductsView.h"
#include "visualsearch/VisualSearch.h"
#include "visualsearch/VisualSearchView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace zelto::test {
namespace {

// A template: an inactive rect object.
engine::GameObject* Named(engine::Scene& scene, std::string name,
                          std::function<void(engine::GameObject&)> dress = nullptr) {
    auto& go = scene.CreateGameObject<ui::RectTransform>(name);
    // Switched off before dress adds components, so the template is not active while it is being
    // put together.
    go.SetActive(false);
    // dress is optional; without it the template is a bare rect object.
    if (dress) dress(go);
    return &go;
}

// The hub with its button sets and home canvas, the layout registry, the browse screen and the visual
// search, and an instantiator whose templates make plain objects.
class TwoPointZeroInstantiatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These registries are static and may still hold entries from another test.
        UIController::_uiDictionary.clear();
        UIController::_uiItems.clear();
        hub = &s.CreateHub();
        auto& machine = s.Create("FSM", &hub->gameObject());
        fsm = machine.AddComponent<FiniteStateMachine>();
        fsm->StartState = s.Create("HideAllView", &machine).AddComponent<HideAllView>();
        vsView = s.Create("VisualSearchView", &machine).AddComponent<VisualSearchView>();
        s.Create("VSProductsView", &machine).AddComponent<VSProductsView>();
        hub->FSM = fsm;

        layout = s.Create("UIController").AddComponent<UIController>();
        coachMarks = s.Create("CoachMarks").AddComponent<CoachMarksController>();
        coachMarks->_visualSearchObject = &s.Create("VSCoachMark", &coachMarks->gameObject());
        layout->_coachMarksController = coachMarks;
        auto& canvas = s.scene().CreateGameObject<ui::RectTransform>("HomeCanvas");
        home = static_cast<ui::RectTransform*>(&canvas.transform());
        home->SetSizeDelta({750, 1334});
        layout->_homeCanvas = home;
        // A sibling before Buttons, so the crop box has to be placed between the two and not
        // merely first.
        s.scene().CreateGameObject<ui::RectTransform>("Splash", home);
        auto& sets = s.scene().CreateGameObject<ui::RectTransform>("Buttons", home);
        buttons = sets.AddComponent<Buttons>();
        hub->_buttonScript = buttons;

        browse = s.Create("Browse").AddComponent<Browse>();
        browse->CatMenu = s.Create("CategoryMenu", &browse->gameObject()).AddComponent<CategoryMenu>();
        browse->BrowseView = &s.scene().CreateGameObject<ui::RectTransform>("BrowseView", home);
        browse->BrowseViewContent =
            &s.scene().CreateGameObject<ui::RectTransform>("Content", &browse->BrowseView->transform());
        // A sibling after BrowseView, so a list that was merely appended last would fail the
        // sibling index check.
        s.scene().CreateGameObject<ui::RectTransform>("Settings", home);

        search = s.Create("VisualSearch").AddComponent<VisualSearch>();
        search->ScrollViewHalf = &s.Create("ScrollViewHalf");
        // Not handed to the instantiator, only placed below ScrollViewHalf; a test clicks it later
        // to see that it was wired.
        firstCategory = s.Create("Category 1", search->ScrollViewHalf.get()).AddComponent<ui::Button>();

        instantiator = s.Create("TwoPointZeroInstantiator").AddComponent<TwoPointZeroInstantiator>();
        // The template lambdas need the scene to create child objects; capturing sc by reference
        // is enough, since Named calls them at once.
        auto& sc = s.scene();
        instantiator->_vSViewButtonTemplate = Named(sc, "VSViewButton", [&sc](engine::GameObject& go) {
            go.AddComponent<ui::Image>();
            go.AddComponent<AnimationAndSound>();
            // This child image, not the one on the button itself, is expected to become
            // EnterVSViewButton.
            sc.CreateGameObject<ui::RectTransform>("Icon", &go.transform()).AddComponent<ui::Image>();
        });
        instantiator->_startVSButtonTemplate = Named(sc, "StartVSButton");
        instantiator->_vSBoundingBoxTemplate = Named(sc, "VSBoundingBox");
        instantiator->_visualSearchTemplate = Named(sc, "VisualSearchPanel");
        instantiator->_allCategoriesListParent = home;
        instantiator->_allCategoriesListTemplate = Named(sc, "AllCategoriesList", [&sc](engine::GameObject& go) {
            auto* anim = go.AddComponent<AnimationAndSound>();
            anim->Animate = anim->ActivateCanvas = true;
            // Short, so the 0.2 s advance in the test covers the whole move in.
            anim->MoveInTime = 0.1f;
            auto& rows = sc.CreateGameObject<ui::RectTransform>("Rows", &go.transform());
            rows.AddComponent<ui::VerticalLayoutGroup>();
            auto& content = sc.CreateGameObject<ui::RectTransform>("Content", &rows.transform());
            // Rows with its layout group and the scroll rect's Content are the two objects Browse
            // is expected to receive.
            go.AddComponent<ui::ScrollRect>()->content = static_cast<ui::RectTransform*>(&content.transform());
        });
        instantiator->_allCategoriesListItemTemplate = Named(sc, "Row");
        instantiator->_allCategoriesButtonTemplate =
            Named(sc, "AllCategoriesButton", [](engine::GameObject& go) { go.AddComponent<ui::Button>(); });
        instantiator->_visualSearchView = vsView;
    }
    // Runs before the fixture's members are destroyed, so the static entries do not outlive the
    // scene objects they point to.
    void TearDown() override {
        UIController::_uiDictionary.clear();
        UIController::_uiItems.clear();
        VisualSearchView::EnterVSViewButton = nullptr;
    }
    // Loading runs the instantiator with the fields set so far, so a switch such as _isTwoPointO
    // must be set earlier.
    void Boot() {
        s.Load();
        s.StepFrames(1);
    }
    // Only stores the settings; the caller has to raise OnDownloadFinished for them to take
    // effect.
    void MarketWithVisualSearch(bool on) {
        auto settings = std::make_shared<RuvoSettings>();
        Locale market;
        market.LocaleName = WebAPI::Instance().api->ApiLocale();  // the load's locale; none without a load
        market.VisualSearch = on;
        settings->Locales = std::vector<Locale>{market};
        WebAPI::Instance().api->SetSettings(settings);
    }
    bool InNonFloating(engine::GameObject* go) const {
        auto* anim = go->GetComponent<AnimationAndSound>();
        // Exactly one match is required, so a missing entry and a duplicate both give false.
        return std::count_if(buttons->_nonFloating.begin(), buttons->_nonFloating.end(),
                             [&](auto& a) { return a.get() == anim; }) == 1;
    }
    // A built part by name, shown or not (its template is an inactive root of the same name).
    engine::GameObject* Part(const std::string& name) {
        for (auto* go : s.scene().AllObjectsInHierarchyOrder())
            if (go->name() == name && go->transform().parent()) return go;
        return nullptr;
    }
    // Needs a part that was built, since Part returns null for an unknown name.
    int SiblingIndex(const std::string& name) { return Part(name)->transform().GetSiblingIndex(); }

    SteppedScene s;
    TilkController* hub = nullptr;
    FiniteStateMachine* fsm = nullptr;
    VisualSearchView* vsView = nullptr;
    UIController* layout = nullptr;
    CoachMarksController* coachMarks = nullptr;
    ui::RectTransform* home = nullptr;
    Buttons* buttons = nullptr;
    Browse* browse = nullptr;
    VisualSearch* search = nullptr;
    ui::Button* firstCategory = nullptr;
    TwoPointZeroInstantiator* instantiator = nullptr;
};

TEST_F(TwoPointZeroInstantiatorTest, SwitchedOffItBuildsNothingAndListensToNothing) {
    Boot();
    EXPECT_EQ(TwoPointZeroInstantiator::Instance, instantiator);
    EXPECT_FALSE(instantiator->IsTwoPointO());
    EXPECT_EQ(instantiator->AllCategoriesList(), nullptr);
    EXPECT_FALSE(layout->BoundingBox);
    EXPECT_EQ(buttons->transform().childCount(), 0);
    MarketWithVisualSearch(false);
    ApiV2::OnDownloadFinished(true);
    // The market has no visual search, yet the coach mark stays: nothing was listening to the
    // download.
    EXPECT_TRUE(coachMarks->_visualSearchObject->activeSelf());
}

TEST_F(TwoPointZeroInstantiatorTest, SwitchedOnItBuildsTheNewerInterfaceAndWiresItIn) {
    instantiator->_isTwoPointO = true;
    Boot();
    ASSERT_TRUE(instantiator->t1 && instantiator->t2);
    EXPECT_EQ(instantiator->t1->name(), "VSViewButton");
    EXPECT_EQ(instantiator->t1->transform().parent(), &buttons->transform());
    EXPECT_EQ(buttons->_vsList.size(), 2u);
    EXPECT_NE(UIController::GetUIItem("VSViewButton"), nullptr);
    EXPECT_NE(UIController::GetUIItem("StartVSButton"), nullptr);
    EXPECT_TRUE(InNonFloating(instantiator->t1.get()));
    ASSERT_TRUE(VisualSearchView::EnterVSViewButton);
    EXPECT_EQ(VisualSearchView::EnterVSViewButton->gameObject().name(), "Icon");

    // The crop box lies just below the buttons; the panel and the list follow the browse panel.
    ASSERT_TRUE(layout->BoundingBox);
    EXPECT_EQ(layout->BoundingBox->name(), "VSBoundingBox");
    EXPECT_EQ(SiblingIndex("VSBoundingBox") + 1, SiblingIndex("Buttons"));
    ASSERT_NE(Part("VisualSearchPanel"), nullptr);
    EXPECT_EQ(Part("VisualSearchPanel")->transform().parent(), &layout->transform());
    EXPECT_FALSE(Part("VisualSearchPanel")->activeSelf());  // shown by its view
    ASSERT_NE(instantiator->AllCategoriesList(), nullptr);
    EXPECT_EQ(SiblingIndex("AllCategoriesList"), SiblingIndex("BrowseView") + 1);
    // The names show which template child went where: the object with the layout group as
    // background scroller, the scroll rect's content as the list.
    EXPECT_EQ(browse->AllCategoriesListBackgroundSroller->gameObject().name(), "Rows");
    EXPECT_EQ(browse->AllCategoriesList->name(), "Content");
    EXPECT_TRUE(browse->CatMenu->AllCategoriesListItem);

    auto* list = instantiator->AllCategoriesList()->GetComponent<AnimationAndSound>();
    // Find has to give the built button here, not its inactive template of the same name.
    s.scene().Find("AllCategoriesButton")->GetComponent<ui::Button>()->onClick();
    // Longer than the MoveInTime of 0.1 s, so the list has arrived when IsIn is read.
    s.Advance(0.2);
    EXPECT_TRUE(list->IsIn());
    // The drawer's first button opens the full grid in place of the drawer.
    firstCategory->onClick();
    EXPECT_FALSE(search->ScrollViewHalf->activeSelf());
}

TEST_F(TwoPointZeroInstantiatorTest, TheMarketsSwitchWithdrawsAndRestoresTheVisualSearchEntry) {
    instantiator->_isTwoPointO = true;
    Boot();
    // A raw pointer is enough: withdrawing the entry switches the button off without destroying
    // it, so the same object is checked throughout.
    engine::GameObject* t1 = instantiator->t1.get();

    MarketWithVisualSearch(false);
    // The settings already say no visual search here, so only the failed flag keeps the button
    // shown.
    ApiV2::OnDownloadFinished(false);  // a failed load changes nothing
    EXPECT_TRUE(t1->activeSelf());
    ApiV2::OnDownloadFinished(true);
    // Withdrawing undoes several connections together: the button is hidden, both registry entries
    // and the coach mark go, and the non-floating set loses the button.
    EXPECT_FALSE(t1->activeSelf());
    EXPECT_EQ(UIController::GetUIItem("VSViewButton"), nullptr);
    EXPECT_EQ(UIController::GetUIItem("StartVSButton"), nullptr);
    EXPECT_FALSE(coachMarks->_visualSearchObject->activeSelf());
    EXPECT_FALSE(InNonFloating(t1));

    MarketWithVisualSearch(true);
    ApiV2::OnDownloadFinished(true);
    // Raised twice on purpose: a second entry in _nonFloating would make the count 2 and
    // InNonFloating false.
    ApiV2::OnDownloadFinished(true);
    EXPECT_NE(UIController::GetUIItem("VSViewButton"), nullptr);
    EXPECT_NE(UIController::GetUIItem("StartVSButton"), nullptr);
    EXPECT_TRUE(coachMarks->_visualSearchObject->activeSelf());
    EXPECT_TRUE(InNonFloating(t1));  // once, however often it is checked
    EXPECT_FALSE(t1->activeSelf());  // the button sets show it with the live buttons
}

}  // namespace
}  // namespace zelto::test
