/*
 * Runs PermissionsController against a scripted phone instead of a real Android system. The
 * fixture installs the script, and the tests set its permission states, answer its dialog or
 * return from its settings page, then compare the flags handed to the callback. Some results
 * arrive during the call itself, while the return from settings and the end of the busy state are
 * checked after a stepped frame.
 */
#include "core/PermissionsController.h"
#include "engagement/ChatController.h"
#include "engine/PlayerPrefs.h"
#include "platform/Permissions.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <tuple>

namespace zelto::test {
namespace {

using Dravlo::Permissions;
using Dravlo::PermissionsController;
using Answer = std::tuple<bool, bool, bool, bool>;

constexpr const char* kCamera = "android.permission.CAMERA";

// An empty answer means that the callback has not run, which several tests rely on.
class PermissionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the scene loads, so the components meet the scripted phone from their
        // first frame.
        phone = std::make_shared<platform::ScriptedPermissions>();
        platform::Permissions::SetInstance(phone);
        chat = s.Create("Chat").AddComponent<ChatController>();
        controller = s.Create("Permissions").AddComponent<PermissionsController>();
        s.Load();
        s.StepFrames(1);
    }
    // The instance is static and would otherwise carry this test's phone into the next one.
    void TearDown() override { platform::Permissions::SetInstance(nullptr); }
    // Leaves out the permission and stores the four flags in the order they arrive. The callback
    // refers to the fixture, so it must not outlive it.
    PermissionsController::PermissionCallback Record() {
        return [this](Permissions, bool g, bool st, bool d, bool n) { answer = Answer{g, st, d, n}; };
    }

    SteppedScene s;
    std::shared_ptr<platform::ScriptedPermissions> phone;
    ChatController* chat = nullptr;
    PermissionsController* controller = nullptr;
    std::optional<Answer> answer;
};

TEST_F(PermissionsTest, FirstAskShowsTheDialogAndStoresThatItAsked) {
    ASSERT_TRUE(controller->CheckPermission(Permissions::CAMERA, Record()).ok());
    EXPECT_TRUE(phone->DialogOpen());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("AskedForPermission"), 1);
    EXPECT_FALSE(controller->CheckPermission(Permissions::CAMERA, Record()).ok());  // busy
    phone->Answer(true);
    // The callback runs within Answer; only the busy state is given a frame to clear.
    EXPECT_EQ(answer, (Answer{true, true, false, false}));
    s.StepFrames(1);
    EXPECT_FALSE(controller->Busy());
}

TEST_F(PermissionsTest, ARefusalForGoodGivesNoDialogNoCallbackAndMarksTheChat) {
    // Android asks for no rationale both before the first question and after a refusal for good.
    // The stored mark tells the two apart.
    engine::PlayerPrefs::SetInt("AskedForPermission", 1);
    phone->states[kCamera] = platform::ScriptedPermissions::State::RefusedForGood;
    ASSERT_TRUE(controller->CheckPermission(Permissions::CAMERA, Record()).ok());
    EXPECT_FALSE(phone->DialogOpen());
    EXPECT_FALSE(answer);
    EXPECT_TRUE(chat->deniedCamera);

    // A refusal that still wants a rationale asks again.
    phone->states[kCamera] = platform::ScriptedPermissions::State::Refused;
    ASSERT_TRUE(controller->CheckPermission(Permissions::CAMERA, Record()).ok());
    EXPECT_TRUE(phone->DialogOpen());
}

TEST_F(PermissionsTest, TheSettingsRoundTripReportsWhatTheUserDidThere) {
    for (bool granted : {false, true}) {
        // Cleared each round, or the second could pass on the answer of the first.
        answer.reset();
        ASSERT_TRUE(controller->OpenSettings(Permissions::CAMERA, Record()).ok());
        ASSERT_EQ(phone->activities.back(), std::make_pair(std::string("android.settings.APPLICATION_DETAILS_SETTINGS"),
                                                           std::string("package:com.ruvo.zelto")));
        s.StepFrames(2);
        EXPECT_FALSE(answer);  // still away
        phone->ReturnFromSettings(kCamera, granted);
        s.StepFrames(1);
        EXPECT_EQ(answer, (Answer{granted, true, false, false}));
        EXPECT_FALSE(controller->GoToSettings);
    }
}

TEST_F(PermissionsTest, OldAndroidAndGrantedPermissionsAnswerAtOnce) {
    phone->states[kCamera] = platform::ScriptedPermissions::State::Granted;
    ASSERT_TRUE(controller->CheckPermission(Permissions::CAMERA, Record()).ok());
    // The second flag is false because nobody had to be asked; after a dialog or a trip to
    // settings it is true.
    EXPECT_EQ(answer, (Answer{true, false, false, false}));
    // Starts as false and false, so two true values can only come from the callback.
    std::pair<bool, bool> only;
    controller->OnlyCheckAndroidPermission(Permissions::CAMERA, [&](bool g, bool r) { only = {g, r}; });
    EXPECT_EQ(only, std::make_pair(true, true));
    // The camera no longer counts as granted in the script, so the yes has to come from API level
    // 22, the last one before permissions were asked for at run time.
    phone->states.clear();
    phone->sdkInt = 22;
    answer.reset();
    ASSERT_TRUE(controller->CheckPermission(Permissions::CAMERA, Record()).ok());
    EXPECT_EQ(answer, (Answer{true, false, false, false}));
    EXPECT_TRUE(phone->requests.empty());
}

TEST_F(PermissionsTest, IOSAnswersAreReadFromTheirMessage) {
    // Set by hand, as no CheckPermission call comes first. It serves both messages, so it is kept
    // after the first answer.
    controller->_permissionCallBack = Record();
    controller->IOSCallback("granted:t settings:t");
    EXPECT_EQ(answer, (Answer{true, true, false, false}));
    controller->IOSCallback("granted:nd");
    EXPECT_EQ(answer, (Answer{false, false, false, true}));
    EXPECT_EQ(PermissionsController::AndroidPermissionString(Permissions::CAMERA), kCamera);
}

}  // namespace
}  // namespace zelto::test
