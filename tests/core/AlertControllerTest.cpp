/*
 * Checks the queue of modal alerts and the self-hiding popup notice. Alerts are made from an
 * inactive template that holds a message, a button parent and a button template; the controller
 * keeps them in a list, shows the front one and switches a shared background on while the list has
 * entries. The tests look into that list directly, and press buttons by raising their click event.
 * The popup is tested alone, by advancing time and reading the alpha of its image.
 */
#include "core/AlertBehaviour.h"
#include "core/AlertController.h"
#include "core/PopupBehaviour.h"
#include "engine/Scene.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

// Must match the logged text, because one test asserts that it is absent and a misspelling here
// would let that check pass unnoticed.
constexpr const char* kWarning = "You should have at least one button and an equal amount of actions";

class AlertControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        background = &s.Create("Background");
        auto& go = s.Create("Alerts");
        alerts = go.AddComponent<AlertController>();
        alerts->_background = background;
        auto& alert = s.Create("Alert");
        // Both the alert and its button are switched off because they serve only as patterns; the
        // tests expect active state on the created alerts, not on these.
        alert.SetActive(false);
        auto* b = alert.AddComponent<AlertBehaviour>();
        b->_messageText = s.Create("Message", &alert).AddComponent<ui::Text>();
        b->_buttonParent = &s.Create("Buttons", &alert).transform();
        auto& button = s.Create("Button", &alert);
        button.SetActive(false);
        button.AddComponent<ui::Button>();
        s.Create("Label", &button).AddComponent<ui::Text>();
        b->_buttonTemplate = &button;
        alerts->_modelTemplate = &alert;
        s.Load();
        s.StepFrames(1);
    }
    // Uses at(), so a wrong index throws instead of reading past the list.
    AlertBehaviour* Alert(size_t i) const { return alerts->_alertModals.at(i)->GetComponent<AlertBehaviour>(); }
    std::vector<ui::Button*> Buttons(size_t i) const {
        // Passing true includes buttons on inactive objects, so an alert still waiting in the
        // queue can be inspected too.
        return Alert(i)->_buttonParent->gameObject().GetComponentsInChildren<ui::Button>(true);
    }

    SteppedScene s;
    engine::GameObject* background = nullptr;
    AlertController* alerts = nullptr;
};

TEST_F(AlertControllerTest, AlertsQueueOldestFirstBehindOneBackground) {
    EXPECT_FALSE(background->activeSelf());
    std::vector<std::string> texts{"OK"};
    alerts->CreateAlert("first", texts, {[] {}}, false);
    alerts->CreateAlert("second", texts, {[] {}}, false);
    EXPECT_TRUE(background->activeSelf());
    EXPECT_TRUE(alerts->_alertModals[0]->activeSelf());
    EXPECT_FALSE(alerts->_alertModals[1]->activeSelf());

    // Removal takes the oldest alert. The second then moves from index 1 to index 0 and becomes
    // active, while the background stays until the list is empty.
    alerts->RemoveAlert();
    s.StepFrames(1);
    ASSERT_EQ(alerts->_alertModals.size(), 1u);
    EXPECT_EQ(Alert(0)->_messageText->text, "second");
    EXPECT_TRUE(alerts->_alertModals[0]->activeSelf());
    alerts->RemoveAlert();
    EXPECT_FALSE(background->activeSelf());
    alerts->RemoveAlert();  // nothing left: nothing happens
}

TEST_F(AlertControllerTest, ButtonsAreCappedAtThreeAndRunTheActionOfTheirPlace) {
    LogCapture log;
    std::vector<int> ran;
    std::vector<std::string> four{"a", "b", "c", "d"};
    alerts->CreateAlert(
        "msg", four,
        {[&] { ran.push_back(0); }, [&] { ran.push_back(1); }, [&] { ran.push_back(2); }, [&] { ran.push_back(3); }},
        false);
    // Four texts with four actions give three buttons. The counts are equal, so the cap alone
    // brings no warning.
    EXPECT_EQ(Buttons(0).size(), 3u);
    EXPECT_FALSE(log.Contains(kWarning));
    // Index 2 must run the action that pushes 2, which shows that each button is bound to its own
    // position and not to the last one.
    Buttons(0)[2]->onClick.Raise();
    EXPECT_EQ(ran, std::vector<int>{2});

    alerts->RemoveAlert();
    std::vector<std::string> two{"yes", "no"};
    // Two texts against one action is reported, yet both buttons are still made. Pressing the
    // second one adds nothing, so the recorded list keeps its single entry from before.
    alerts->CreateAlert("msg", two, {[&] { ran.push_back(10); }}, false);
    EXPECT_TRUE(log.Contains(kWarning));
    ASSERT_EQ(Buttons(0).size(), 2u);
    Buttons(0)[1]->onClick.Raise();  // no action in that place
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(AlertControllerTest, UntranslatedTextsAreShownAsGivenAndReported) {
    std::string shown;
    auto c = AlertController::OnAlertShown.Subscribe(
        [&](const std::string& m, const std::vector<std::string>& b) { shown = m + ":" + b.at(0); });
    std::vector<std::string> texts{"BTN_OK"};
    // These keys have no translation in the test, so the key itself must reach both the label and
    // the event.
    alerts->CreateAlert("DELETE_ROOM", texts, {[] {}}, false);
    EXPECT_EQ(Alert(0)->_messageText->text, "DELETE_ROOM");
    EXPECT_EQ(shown, "DELETE_ROOM:BTN_OK");
}

TEST(PopupBehaviourTest, FadesInStaysAndHidesItself) {
    SteppedScene s;
    auto& notice = s.Create("NoInternet");
    auto* popup = notice.AddComponent<PopupBehaviour>();
    auto* image = notice.AddComponent<ui::Image>();
    s.Create("Text", &notice).AddComponent<ui::Text>()->text = "NO_INTERNET";
    s.Load();
    std::string shown;
    auto c = PopupBehaviour::OnPopupShown.Subscribe([&](const std::string& t) { shown = t; });
    popup->ShowPopup();
    EXPECT_EQ(shown, "NO_INTERNET");
    EXPECT_EQ(image->color.a, 0);
    // The times add up: 0.25 s is within the fade in, 1.75 s within the stay, and at 2.55 s the
    // notice has switched its own object off.
    s.Advance(0.25);
    EXPECT_GT(image->color.a, 0.3f);
    s.Advance(1.5);
    EXPECT_TRUE(notice.activeSelf());
    EXPECT_GT(image->color.a, 0.9f);
    s.Advance(0.8);
    EXPECT_FALSE(notice.activeSelf());
}

}  // namespace
}  // namespace zelto::test
