/*
 * Enters and leaves the furnished-layout view by hand, without a state machine, and advances time
 * to check when its controls, its welcome and its hint appear. Three pieces of state decide the
 * outcome: the hub's shopping switch, the room's welcomed flag and a stored preference that
 * outlives the scene.
 */
#include "roomdesign/RuderovERViews.h"

#include "core/TilkController.h"
#include "engine/PlayerPrefs.h"
#include "roomdesign/RuderovER.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

// The furnished-layout view with two controls, one of them the shopping bag, entered directly.
class RoomDesignViewsTest : public ::testing::Test {
protected:
    RoomDesignViewsTest() {
        hub = &s.CreateHub();
        room = s.Create("RuderovER").AddComponent<RuderovER>();
        view = s.Create("RuderovERMainView").AddComponent<RuderovERMainView>();
        auto control = [this](const char* name) {
            auto* a = s.Create(name).AddComponent<AnimationAndSound>();
            a->OnScreenStart = false;
            a->Animate = true;
            return a;
        };
        shuffle = control("Shuffle");
        bag = control("Bag");
        // The bag is in the general list too, so the view itself has to hold it back when shopping
        // is off.
        view->ToggleOnEnter = {shuffle, bag};
        view->ShoppingBagButton = &bag->gameObject();
        label = s.Create("Hint").AddComponent<ui::Text>();
        label->SetEnabled(false);
        view->UiText = {label};
        s.Load();
        // The preference outlives a test, and left set it would suppress the hint in the next one.
        engine::PlayerPrefs::DeleteKey(RuderovERMainView::kHintShownKey);
    }

    SteppedScene s;
    TilkController* hub = nullptr;
    RuderovER* room = nullptr;
    RuderovERMainView* view = nullptr;
    AnimationAndSound *shuffle = nullptr, *bag = nullptr;
    ui::Text* label = nullptr;
};

TEST_F(RoomDesignViewsTest, TheBagControlComesInOnlyWhereShoppingIsOn) {
    for (bool shopping : {false, true}) {
        hub->SetECommerceSwitch(shopping);
        view->Enter(nullptr, "");
        s.Advance(0.4);
        EXPECT_FALSE(shuffle->IsIn()) << "the controls wait 0.5 s";
        s.Advance(0.2);
        EXPECT_TRUE(shuffle->IsIn());
        EXPECT_EQ(bag->IsIn(), shopping);
        view->Leave(nullptr);
        // Gives the controls time to go out, since the next round begins by expecting them away.
        s.Advance(1);
    }
}

TEST_F(RoomDesignViewsTest, TheWelcomeRunsOncePerRoomAndTheHintOncePerInstallation) {
    view->Enter(nullptr, "");
    EXPECT_TRUE(room->hasWelcomedToNewRoom);
    s.Advance(5);
    EXPECT_TRUE(label->enabled()) << "the hint shows after the second popup";
    EXPECT_EQ(engine::PlayerPrefs::GetInt(RuderovERMainView::kHintShownKey), 1);
    s.Advance(8);
    // Switched off by hand so that a second showing would be noticed below; the 6 s there are
    // longer than the 5 s after which the first one was seen.
    label->SetEnabled(false);

    // A new room welcomes again, but the hint stays shown once.
    view->Leave(nullptr);
    room->hasWelcomedToNewRoom = false;
    view->Enter(nullptr, "");
    s.Advance(6);
    EXPECT_TRUE(room->hasWelcomedToNewRoom);
    EXPECT_FALSE(label->enabled());
}

}  // namespace
}  // namespace zelto::test
