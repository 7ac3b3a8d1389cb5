/*
 * Feeds acceleration values to the shake detector frame by frame and checks when a jolt opens
 * ShakeView and what the clear command does there. The fixture builds a scanned scene in LiveView
 * with a resting device; a test adds a product, which a shake needs in order to count, and then
 * jolts. The detector compares each reading with a low-pass value, so a sudden change counts and a
 * slow one does not.
 */
#include "ar/ShakeDetection.h"
#include "ar/ShakeUI.h"
#include "ar/ShakeView.h"
#include "core/ClearRoomButton.h"
#include "app/ChatScene.h"
#include "engagement/ChatController.h"
#include "engine/Input.h"
#include "tests/ar/ScanFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

const glm::vec3 kRest{0, -1, 0};

class ShakeDetectionTest : public ::testing::Test {
protected:
    // The detector, its UI and the chat are created before Load, and the acceleration is set to
    // rest before it too, so the filter starts from kRest and not from a jump.
    ShakeDetectionTest() : w(false) {
        w.AddState<ShakeView>(w.mainFSM->gameObject());
        detector = w.s.Create("ShakeDetection").AddComponent<ShakeDetection>();
        shakeUI = w.s.Create("ShakeUI").AddComponent<ShakeUI>();
        shakeUI->shakeDetection = detector;
        chat = &app::AddChatLayer(w.s.scene(), nullptr);
        engine::Input::SetAcceleration(kRest);
        w.Load();
        w.Scanned();
        w.mainFSM->SwitchState("LiveView");
    }
    // One frame sees a reading 2 away from rest along x. The resting value is put back straight
    // afterwards, but is not read until a later frame.
    void Jolt() {
        engine::Input::SetAcceleration(kRest + glm::vec3(2, 0, 0));
        w.s.StepFrames(1);
        engine::Input::SetAcceleration(kRest);
    }

    ScanScene w;
    ShakeDetection* detector = nullptr;
    ShakeUI* shakeUI = nullptr;
    ChatController* chat = nullptr;
};

TEST_F(ShakeDetectionTest, JoltInFurnishedLiveViewOpensShakeView) {
    ASSERT_TRUE(w.MainIs("LiveView"));
    LogCapture log;
    w.AddProduct();
    Jolt();
    EXPECT_TRUE(w.MainIs("ShakeView"));
    EXPECT_EQ(log.Count("Shake detected!"), 1u);
    EXPECT_EQ(ShakeUI::instance(), shakeUI);
}

enum class Blocker { NoProduct, ChatPopup, FloorNotReady, OtherView };

// Each blocker changes one condition of the furnished live view in which a jolt is known to work,
// so a failure points to that condition.
class ShakeBlockedTest : public ShakeDetectionTest, public ::testing::WithParamInterface<Blocker> {};

TEST_P(ShakeBlockedTest, JoltChangesNothing) {
    if (GetParam() != Blocker::NoProduct) w.AddProduct();
    if (GetParam() == Blocker::ChatPopup) {
        ASSERT_TRUE(chat->CreateNewPopup("Hello", POPUPTYPE::NONE, false, nullptr));
    }
    if (GetParam() == Blocker::FloorNotReady) w.scan->IsReady = false;
    if (GetParam() == Blocker::OtherView) w.mainFSM->SwitchState("HideAllView");
    // The state is remembered by name because the OtherView case does not start in LiveView.
    const std::string before = w.mainFSM->CurrentState->name();
    Jolt();
    EXPECT_EQ(w.mainFSM->CurrentState->name(), before);
}

INSTANTIATE_TEST_SUITE_P(Blockers, ShakeBlockedTest,
                         ::testing::Values(Blocker::NoProduct, Blocker::ChatPopup, Blocker::FloorNotReady,
                                           Blocker::OtherView));

TEST_F(ShakeDetectionTest, SlowTiltIsAbsorbedByTheFilter) {
    w.AddProduct();
    // The reading drifts by 0.01 a frame up to 1.2 in total. The filter follows closely enough
    // that no single frame looks like a jolt.
    for (int i = 1; i <= 120; ++i) {
        engine::Input::SetAcceleration(kRest + glm::vec3(i * 0.01f, 0, 0));
        w.s.StepFrames(1);
    }
    EXPECT_TRUE(w.MainIs("LiveView"));
}

TEST_F(ShakeDetectionTest, FilterHoldsWhileFloorIsNotReady) {
    w.AddProduct();
    w.scan->IsReady = false;
    // A new resting value while the scan is off: not learnt, so it reads as a jolt once the scan is ready.
    engine::Input::SetAcceleration(kRest + glm::vec3(2, 0, 0));
    w.s.StepFrames(30);
    EXPECT_EQ(detector->_lowPassValue, kRest);
    w.scan->IsReady = true;
    w.s.StepFrames(1);
    EXPECT_TRUE(w.MainIs("ShakeView"));
}

TEST_F(ShakeDetectionTest, ClearRoomCommandClearsOnceAndOnlyInShakeView) {
    w.AddProduct();
    // Entering and leaving ShakeView three times would pile up click handlers if leaving did not
    // remove them. The single state switch counted at the end shows that one handler answered.
    for (int i = 0; i < 3; ++i) {
        Jolt();
        ASSERT_TRUE(w.MainIs("ShakeView"));
        w.mainFSM->SwitchState("LiveView");
    }
    ClearRoomButton::OnClick.Raise();  // not current: the products stay
    EXPECT_TRUE(w.rooms->RoomHasProducts());

    Jolt();
    ASSERT_TRUE(w.MainIs("ShakeView"));
    int switches = 0;
    auto counting = w.mainFSM->OnStateChanged.Subscribe([&](auto&&...) { ++switches; });
    ClearRoomButton::OnClick.Raise();
    EXPECT_FALSE(w.rooms->RoomHasProducts());
    EXPECT_TRUE(w.MainIs("LiveView"));
    EXPECT_EQ(switches, 1);
}

}  // namespace
}  // namespace zelto::test
