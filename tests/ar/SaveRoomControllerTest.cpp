/*
 * Takes a room from the capture view through naming to the stored file, using state switches,
 * button notifications and simulated time as input. The fixture adds the save controller, a chat
 * layer and three texts to the rooms scene. A test enters SaveRoom2, presses the check button,
 * edits the name field and calls SaveRoom; the room is stored after a delay, so the scene is
 * advanced before results are checked. The remaining tests cover the flash, the masks around the
 * picture frame and the frame's animation triggers.
 */
#include "ar/RoomController.h"
#include "ar/SaveRoomController.h"
#include "catalogue/LanguageController.h"
#include "core/App.h"
#include "app/ChatScene.h"
#include "engagement/ChatController.h"
#include "engine/Animator.h"
#include "tests/ar/RoomsFixture.h"
#include "ui/CanvasGroup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// Binary mode makes the before-and-after comparison of the rooms file exact.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SaveRoomControllerTest : public ::testing::Test {
protected:
    // The objects are created before Load so that they load together with the rest of the scene.
    // The texts and the view's field are filled in afterwards, and the scan and the catalogue flag
    // come last.
    SaveRoomControllerTest() {
        saver = w.s.Create("SaveRoomController").AddComponent<SaveRoomController>();
        field = w.s.Create("Room Name Field").AddComponent<ui::InputField>();
        saver->_nameField = field;
        saver->_flash = w.s.Create("Flash").AddComponent<ui::CanvasGroup>();
        app::AddChatLayer(w.s.scene(), nullptr);
        auto* languages = w.s.Create("LanguageController").AddComponent<LanguageController>();
        w.Load();
        // The popup and name checks rest on these three texts; load_headline_update, for example,
        // supplies the start of "My room 1". The span only views the string, which lives on past
        // the LoadString call.
        std::string list = R"(<ArrayOfTextObject><TextObject Name="save_confirm">Saved</TextObject>)"
                           R"(<TextObject Name="save_failed">Not saved</TextObject>)"
                           R"(<TextObject Name="load_headline_update">My room</TextObject></ArrayOfTextObject>)";
        languages->LoadString("en-us", std::span(reinterpret_cast<const uint8_t*>(list.data()), list.size()));
        // The view puts the proposed name into this field and the controller reads the name from
        // it, so both must point at the same one.
        w.mainFSM->GetState<SaveRoomName>()->_textField = field;
        w.Scanned();
        w.CatalogueReady();
        w.s.StepFrames(1);
    }
    RoomsScene w;
    SaveRoomController* saver = nullptr;
    ui::InputField* field = nullptr;
};

TEST_F(SaveRoomControllerTest, CaptureNameAndConfirmStoresTheRoomAfterTheDelay) {
    w.Place("g1", {0, 0, 1});
    w.mainFSM->SwitchState("SaveRoomView");
    w.mainFSM->SwitchState("SaveRoom2");
    EXPECT_EQ(App::instance().CurrentFilter(), "SaveRoom2");
    ASSERT_TRUE(w.rooms->CurrentRoom->GetPhoto()) << "entering the capture view takes the snapshot";
    EXPECT_TRUE(std::filesystem::exists(Room::PhotoPath(0)));

    App::instance().Notify(BUTTONENUM::CHECKOBJ);
    ASSERT_TRUE(w.MainIs("SaveRoomName"));
    EXPECT_EQ(field->text, "My room 1") << "the number one above the id";

    field->text.clear();
    saver->SaveRoom();
    EXPECT_TRUE(w.MainIs("SaveRoomName")) << "an empty name does nothing";

    // Two spaces are not an empty name, so they are accepted, and the check further down shows
    // that they are stored untrimmed.
    field->text = "  ";
    saver->SaveRoom();
    EXPECT_TRUE(w.MainIs("LiveView"));
    EXPECT_TRUE(w.rooms->RoomsContainer().Rooms.empty()) << "stored 0.3 s later";
    // The view changes at once but the room is added later; 0.35 s is just past the 0.3 s delay.
    w.s.Advance(0.35);
    ASSERT_EQ(w.rooms->RoomsContainer().Rooms.size(), 1u);
    EXPECT_EQ(w.rooms->RoomsContainer().Rooms[0]->Name, "  ");
    EXPECT_EQ(ChatController::instance->CurrentPopupText(), "Saved");
}

TEST_F(SaveRoomControllerTest, ARoomThatCannotBeWrittenIsReportedAndTheFileStaysAsItWas) {
    // Runs one complete save. The name is set after the check button because entering SaveRoomName
    // fills in a proposed name, which would overwrite an earlier one.
    auto confirm = [&](const std::string& name) {
        w.mainFSM->SwitchState("SaveRoom2");
        App::instance().Notify(BUTTONENUM::CHECKOBJ);
        field->text = name;
        saver->SaveRoom();
        w.s.Advance(0.35);
        w.s.StepFrames(30);  // the popups fade
    };
    // The callback writes to trace by reference, so trace is declared first and outlives the
    // subscription.
    std::vector<std::string> trace;
    auto failed = RoomController::OnRoomNotStored.Subscribe(
        [&](const Room& r, const std::string& action) { trace.push_back(action + " " + std::to_string(r._id)); });
    w.Place("g1", {0, 0, 1});
    confirm("First");
    ASSERT_EQ(w.rooms->RoomsContainer().Rooms.size(), 1u);
    std::string before = ReadText(RoomsContainer::FilePath());

    // The rooms file cannot be replaced: its temporary name is taken by a folder.
    auto blocker = RoomsContainer::FilePath();
    // The += operator extends the file name itself, where / would make a path below it. The inner
    // folder keeps the blocker from being empty, so a plain remove cannot clear it away.
    blocker += ".tmp";
    std::filesystem::create_directories(blocker / "in-use");
    int id = w.rooms->CurrentRoom->_id;
    confirm("Second");
    // The list must hold exactly one entry, so the failure is reported once and names the room
    // that was being saved.
    EXPECT_EQ(trace, std::vector<std::string>{"save " + std::to_string(id)});
    EXPECT_EQ(ChatController::instance->CurrentPopupText(), "Not saved");
    EXPECT_EQ(w.rooms->RoomsContainer().Rooms.size(), 1u);
    EXPECT_EQ(ReadText(RoomsContainer::FilePath()), before);
    EXPECT_EQ(w.rooms->CurrentRoom->_id, id) << "the room stays the current one";
    EXPECT_EQ(w.rooms->CurrentRoom->productObjects.size(), 1u);
    EXPECT_EQ(w.gallery->Tiles().size(), 1u);

    std::filesystem::remove_all(blocker);
    // The room and its product stayed current after the failure, so the retry stores them without
    // placing anything again.
    confirm("Second");
    EXPECT_EQ(w.rooms->RoomsContainer().Rooms.size(), 2u) << "a later try stores it";
    EXPECT_EQ(ChatController::instance->CurrentPopupText(), "Saved");
}

TEST_F(SaveRoomControllerTest, RetakingReplacesThePictureOfTheSameRoom) {
    w.Place("g1", {0, 0, 1});
    w.mainFSM->SwitchState("SaveRoom2");
    auto first = w.rooms->CurrentRoom->GetPhoto();
    App::instance().Notify(BUTTONENUM::RETRYPHOTO);
    EXPECT_TRUE(w.MainIs("SaveRoomView"));
    w.mainFSM->SwitchState("SaveRoom2");
    // The two results of GetPhoto are compared, not the pixels, so retaking must produce a new
    // picture object even if the view looks the same. The id of 0 shows that no new room was
    // begun.
    EXPECT_NE(w.rooms->CurrentRoom->GetPhoto(), first);
    EXPECT_EQ(w.rooms->CurrentRoom->_id, 0);
}

TEST_F(SaveRoomControllerTest, FlashFadesFromWhiteToClearInItsTime) {
    saver->Flash();
    EXPECT_FLOAT_EQ(saver->_flash->alpha, 1.f);
    w.s.Advance(0.2);
    EXPECT_GT(saver->_flash->alpha, 0.f);
    EXPECT_LT(saver->_flash->alpha, 1.f);
    // Together with the 0.2 s before, half a second has passed, by which time the fade must be
    // complete.
    w.s.Advance(0.3);
    EXPECT_FLOAT_EQ(saver->_flash->alpha, 0.f);
}

TEST_F(SaveRoomControllerTest, MasksCoverTheCanvasOutsideTheCentreWindow) {
    auto rect = [&](const char* name, glm::vec2 size) {
        auto& go = w.s.scene().CreateGameObject<ui::RectTransform>(name);
        // The cast is valid because the object was created with a RectTransform as its transform.
        auto& rt = static_cast<ui::RectTransform&>(go.transform());
        rt.SetSizeDelta(size);
        return &rt;
    };
    saver->Center = rect("Center", {900, 1200});
    saver->Top = rect("Top", {1080, 10});
    saver->Bottom = rect("Bottom", {1080, 10});
    saver->Left = rect("Left", {10, 10});
    saver->Right = rect("Right", {10, 10});
    // The bars above and below are (1920 - 1200) / 2 = 360 high and span the full width. Those at
    // the sides are (1080 - 900) / 2 = 90 wide and only as high as the centre, so the four do not
    // overlap at the corners.
    saver->LayoutFrame(1080, 1920);
    EXPECT_EQ(saver->Top->sizeDelta(), glm::vec2(1080, 360));
    EXPECT_EQ(saver->Bottom->sizeDelta(), glm::vec2(1080, 360));
    EXPECT_EQ(saver->Left->sizeDelta(), glm::vec2(90, 1200));
    EXPECT_EQ(saver->Right->sizeDelta(), glm::vec2(90, 1200));
}

TEST_F(SaveRoomControllerTest, FrameAnimationActionsSetTheirTriggersOnTheFramesAnimator) {
    saver->AnimateIn();  // no animator yet: nothing to do
    auto* animator = w.s.Create("Frame").AddComponent<engine::Animator>();
    saver->_animator = animator;
    // Member function pointers let one loop check the three actions. The names do not match
    // throughout: ResetAnimation sets the trigger "Reset".
    const std::pair<void (SaveRoomController::*)(), const char*> cases[] = {
        {&SaveRoomController::AnimateIn, "AnimateIn"},
        {&SaveRoomController::AnimateOut, "AnimateOut"},
        {&SaveRoomController::ResetAnimation, "Reset"}};
    for (auto [action, trigger] : cases) {
        (saver->*action)();
        EXPECT_TRUE(animator->GetTrigger(trigger)) << trigger;
        animator->ResetTrigger(trigger);
    }
}

}  // namespace
}  // namespace zelto::test
