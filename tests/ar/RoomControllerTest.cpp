/*
 * Exercises RoomController with real files on disk: saving, renaming, deleting, clearing and
 * starting again. A save runs Snapshot and then SaveDelayed; after the delay the current room
 * joins the container, the rooms file is written, and a new current room with the next id takes
 * over the placed products as records of its own. Results are compared in memory, in the file and
 * in the gallery's tiles. The failure cases block the temporary path that a write goes through and
 * expect rooms and file to stay as they were.
 */
#include "ar/RoomController.h"
#include "core/App.h"
#include "platform/Haptics.h"
#include "engagement/TealiumInitializer.h"
#include "tests/support/AnalyticsCapture.h"
#include "platform/Analytics.h"
#include "tests/ar/RoomsFixture.h"
#include "engine/Application.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// Reads raw bytes, so that file contents can be compared exactly; a file that cannot be opened
// gives an empty string.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RoomControllerTest : public ::testing::Test {
protected:
    RoomControllerTest() {
        w.Load();
        w.Scanned();
        w.CatalogueReady();
        w.s.StepFrames(1);
    }
    void SaveNow() {
        w.rooms->Snapshot();
        w.rooms->SaveDelayed();
        // SaveDelayed stores nothing at the time of the call, so time has to pass before the
        // result can be read.
        w.s.Advance(0.35);
    }
    RoomsScene w;
};

// Without products there is no room to store: no file or tile appears, and the unused id remains
// for the next save.
TEST_F(RoomControllerTest, SavingAnEmptyViewStoresNothingAndKeepsTheId) {
    int id = w.rooms->CurrentRoom->_id;
    SaveNow();
    EXPECT_TRUE(w.rooms->RoomsContainer().Rooms.empty());
    EXPECT_EQ(w.rooms->CurrentRoom->_id, id);
    EXPECT_FALSE(std::filesystem::exists(RoomsContainer::FilePath()));
    EXPECT_TRUE(w.gallery->Tiles().empty());
}

TEST_F(RoomControllerTest, SaveMoveAndSaveAgainKeepsTwoDifferentPoses) {
    auto* product = w.Place("g1", {1, 0, 2});
    SaveNow();
    ASSERT_EQ(w.rooms->RoomsContainer().Rooms.size(), 1u);
    // The first room was stored as 0, so the view now belongs to room 1.
    EXPECT_EQ(w.rooms->CurrentRoom->_id, 1);
    ASSERT_EQ(w.rooms->CurrentRoom->productObjects.size(), 1u) << "the placed product moves on to the new room";
    EXPECT_EQ(w.rooms->CurrentRoom->productObjects[0], product->ProductObject());

    product->transform().SetLocalPosition({-1, 0, 3});
    SaveNow();

    auto& saved = w.rooms->RoomsContainer().Rooms;
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0]->productObjects[0]->Pos, glm::vec3(1, 0, 2));
    EXPECT_EQ(saved[1]->productObjects[0]->Pos, glm::vec3(-1, 0, 3));
    // The rooms must not share a record; otherwise the second save would overwrite the position
    // kept by the first.
    EXPECT_NE(saved[0]->productObjects[0], saved[1]->productObjects[0]);

    // Read back from disk, to show that the separate positions were written and do not just exist
    // in memory.
    auto file = RoomsContainer::Deserialize();
    ASSERT_EQ(file->Rooms.size(), 2u);
    EXPECT_EQ(file->Rooms[0]->_id, 0);
    EXPECT_EQ(file->Rooms[1]->_id, 1);
    EXPECT_EQ(file->Rooms[0]->productObjects[0]->Pos, glm::vec3(1, 0, 2));
    EXPECT_EQ(file->Rooms[1]->productObjects[0]->Pos, glm::vec3(-1, 0, 3));

    // Moving it once more changes no saved room.
    product->transform().SetLocalPosition({5, 0, 5});
    EXPECT_EQ(saved[1]->productObjects[0]->Pos, glm::vec3(-1, 0, 3));

    ASSERT_EQ(w.gallery->Tiles().size(), 2u);
    // The container lists rooms oldest first while the gallery shows them the other way round, so
    // tile 0 belongs to saved[1].
    EXPECT_EQ(w.gallery->Tiles()[0]->Room(), saved[1]) << "newest on top";
}

TEST_F(RoomControllerTest, SavingSendsTheAnalyticsEventEvenWhenNothingIsStored) {
    AnalyticsCapture analytics;
    w.s.Create("Tealium").AddComponent<TealiumInitializer>();
    SaveNow();
    ASSERT_EQ(analytics.events().size(), 1u);
    EXPECT_EQ(analytics.events()[0].Get("content_event"), "save_room");
    EXPECT_EQ(analytics.events()[0].Get("page_name"), "camera_view");
    EXPECT_FALSE(analytics.events()[0].view());
}

// The container in the view is tied to the current room's record, so deleting it leaves the saved
// room's own record in place.
TEST_F(RoomControllerTest, DeletingTheProductAfterASaveTouchesTheNewRoomOnly) {
    auto* product = w.Place("g1", {1, 0, 2});
    SaveNow();
    w.rooms->DeleteProductFromCurrentRoom(product);
    EXPECT_TRUE(w.rooms->CurrentRoom->productObjects.empty());
    EXPECT_EQ(w.rooms->RoomsContainer().Rooms[0]->productObjects.size(), 1u);
}

TEST_F(RoomControllerTest, DeletingARoomRewritesTheFileAndKeepsTheNextId) {
    w.Place("g1", {1, 0, 2});
    SaveNow();
    SaveNow();
    auto first = w.rooms->RoomsContainer().Rooms[0];
    w.rooms->DeleteRoom(first);
    EXPECT_EQ(w.rooms->RoomsContainer().Rooms.size(), 1u);
    EXPECT_EQ(RoomsContainer::Deserialize()->Rooms.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(Room::PhotoPath(0))) << "a deleted room's pictures stay";
    EXPECT_EQ(w.gallery->Tiles().size(), 1u);
    SaveNow();
    // Rooms 0 and 1 were saved and 0 was deleted. The next id is 2, not the remaining count of 1,
    // which would collide with the room still stored.
    EXPECT_EQ(w.rooms->RoomsContainer().Rooms.back()->_id, 2);
}

TEST_F(RoomControllerTest, ANewRunCarriesOnAfterTheLastSavedId) {
    w.Place("g1", {1, 0, 2});
    SaveNow();
    SaveNow();
    // A second controller, woken by hand, stands in for the next start of the app and reads what
    // the first one wrote.
    RoomController next;
    next.Awake();
    EXPECT_EQ(next.RoomsContainer().Rooms.size(), 2u);
    EXPECT_EQ(next.CurrentRoom->_id, 2);
    ASSERT_TRUE(next.RoomsContainer().Rooms[0]->GetThumbnail());
    EXPECT_EQ(next.RoomsContainer().Rooms[0]->GetThumbnail()->width(), engine::Screen::width / 10);
}

TEST_F(RoomControllerTest, ARenameOrDeleteThatCannotBeWrittenChangesNothing) {
    w.Place("g1", {1, 0, 2});
    SaveNow();
    auto room = w.rooms->RoomsContainer().Rooms[0];
    room->Name = "Kept";
    // Renaming to the name it already has writes the file, so the text read next is a known state
    // that contains "Kept".
    ASSERT_TRUE(w.rooms->RenameRoom(room, "Kept"));
    std::string before = ReadText(RoomsContainer::FilePath());
    std::vector<std::string> failed;
    auto connection = RoomController::OnRoomNotStored.Subscribe(
        [&](const Room&, const std::string& action) { failed.push_back(action); });
    int deleted = 0;
    auto deletions = RoomController::OnRoomDeleted.Subscribe([&](const Room&) { ++deleted; });

    auto blocker = RoomsContainer::FilePath();
    blocker += ".tmp";
    // A directory sits where the temporary file would go, and its content keeps it from being
    // replaced or removed by a plain file operation. Writing then fails without touching the real
    // rooms file.
    std::filesystem::create_directories(blocker / "in-use");
    EXPECT_FALSE(w.rooms->RenameRoom(room, "Other"));
    EXPECT_EQ(room->Name, "Kept");
    // Previewed on purpose: a failed delete must not drop the preview either.
    w.rooms->CurrentlyPreviewedRoom = room;
    w.rooms->DeleteRoom(room);
    EXPECT_EQ(w.rooms->RoomsContainer().Rooms.size(), 1u);
    EXPECT_EQ(w.rooms->CurrentlyPreviewedRoom, room);
    EXPECT_EQ(w.gallery->Tiles().size(), 1u);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(ReadText(RoomsContainer::FilePath()), before);
    EXPECT_EQ(failed, (std::vector<std::string>{"rename", "delete"}));

    std::filesystem::remove_all(blocker);
    // With the blocker gone the same call succeeds, so the earlier failure left the room in a
    // state that can still be deleted.
    w.rooms->DeleteRoom(room);
    EXPECT_TRUE(w.rooms->RoomsContainer().Rooms.empty());
    EXPECT_EQ(deleted, 1);
}

TEST_F(RoomControllerTest, APictureThatCannotBeWrittenStoresNothing) {
    w.Place("g1", {1, 0, 2});
    int id = w.rooms->CurrentRoom->_id;
    // Blocks the thumbnail alone. One picture that fails is enough to keep the whole room from
    // being stored.
    std::filesystem::create_directories(std::filesystem::path(Room::ThumbnailPath(id) + ".tmp") / "in-use");
    // Starts as true, so that false can only come from the callback.
    bool stored = true;
    w.rooms->Snapshot();
    w.rooms->SaveDelayed([&](bool ok) { stored = ok; });
    w.s.Advance(0.35);
    EXPECT_FALSE(stored);
    EXPECT_TRUE(w.rooms->RoomsContainer().Rooms.empty());
    EXPECT_FALSE(std::filesystem::exists(RoomsContainer::FilePath()));
    // The id and the product stay with the current room, so the save can be tried again.
    EXPECT_EQ(w.rooms->CurrentRoom->_id, id);
    EXPECT_EQ(w.rooms->CurrentRoom->productObjects.size(), 1u);
}

TEST_F(RoomControllerTest, NewIdsPassOverPicturesLeftInTheFolder) {
    // A damaged rooms file was set aside: its rooms' pictures are still there.
    std::filesystem::create_directories(Room::RoomsFolder());
    for (const auto& path : {Room::PhotoPath(0), Room::ThumbnailPath(1)}) std::ofstream(path) << "kept";
    RoomController next;
    next.Awake();
    EXPECT_TRUE(next.RoomsContainer().Rooms.empty());
    // A photo holds id 0 and a thumbnail holds id 1, and either kind is enough to make an id
    // taken. The first free one is 2, which keeps the old pictures from being overwritten.
    EXPECT_EQ(next.CurrentRoom->_id, 2);
    EXPECT_EQ(ReadText(Room::PhotoPath(0)), "kept");
}

TEST_F(RoomControllerTest, TheInterruptionViewContinuesWithTheRoomOrClosesIt) {
    auto haptics = std::make_shared<platform::RecordingHaptics>();
    platform::Haptics::Install(haptics);
    auto* product = w.Place("g1", {1, 0, 2});
    // The reference turns false once the object is destroyed, so its end can be checked without
    // following a dangling pointer.
    engine::Ref<engine::GameObject> placed(&product->gameObject());
    w.scan->RelocalizeOnAppPause();
    ASSERT_TRUE(w.MainIs("OnMinimizeView"));
    App::instance().Notify(BUTTONENUM::CONTINUE);
    w.s.StepFrames(1);
    EXPECT_TRUE(placed) << "continue keeps the product";
    EXPECT_EQ(w.rooms->CurrentRoom->productObjects.size(), 1u);

    w.scan->RelocalizeOnAppPause();
    // Made active so that closing also has to clear the hub's pointer, which would otherwise refer
    // to a destroyed container.
    w.hub->SetActiveProductObjectContainer(product);
    App::instance().Notify(BUTTONENUM::CLOSEBUTTON);
    w.s.StepFrames(1);
    EXPECT_FALSE(placed) << "close destroys the container with its model";
    EXPECT_TRUE(w.rooms->CurrentRoom->productObjects.empty());
    EXPECT_EQ(w.hub->ActiveProductObjectContainer(), nullptr);
    // One impact for the whole test: closing gives it and continuing gives none.
    EXPECT_EQ(haptics->impacts(), std::vector<platform::HapticImpact>{platform::HapticImpact::Medium});
    EXPECT_TRUE(w.MainIs("LiveView"));
    // The recorder was installed globally and would stay in place for later tests.
    platform::Haptics::Install(nullptr);
}

TEST_F(RoomControllerTest, ClearRoomExceptKeepsTheListedRecordsInTheirOrder) {
    // Room design's products stand under holders of their own; a plain one stands under the placement root.
    auto* a = w.Place("g1", {0, 0, 1});
    auto* b = w.Place("g2", {0, 0, 2});
    auto& holder = w.s.Create("Holder", &w.Models().gameObject());
    // The product no longer sits directly under the placement root, so clearing has to remove this
    // holder along with it.
    b->transform().SetParent(&holder.transform());
    auto* c = w.Place("g3", {0, 0, 3});
    auto* d = w.Place("g4", {0, 0, 4});
    engine::Ref<engine::GameObject> holderRef(&holder), aRef(&a->gameObject()), cRef(&c->gameObject()),
        dRef(&d->gameObject()), models(&w.Models().gameObject());
    // Listed as c, a although a was placed first, so the comparison below shows that the room
    // follows the list's order.
    std::vector<std::shared_ptr<ProductObject>> keep{c->ProductObject(), a->ProductObject()};
    w.rooms->ClearRoomExcept(keep);
    w.s.StepFrames(1);
    EXPECT_EQ(w.rooms->CurrentRoom->productObjects, keep);
    EXPECT_FALSE(holderRef) << "the dropped product's holder is gone";
    EXPECT_FALSE(dRef);
    EXPECT_TRUE(models) << "the placement root stays";
    EXPECT_TRUE(aRef && cRef);
}

TEST_F(RoomControllerTest, ClearRoomEmptiesTheViewAndReopensAPreviewedRoom) {
    auto* product = w.Place("g1", {0, 0, 1});
    engine::Ref<ProductObjectContainer> ref(product);
    // Saving first provides a stored room with a picture to preview later; clearing the view does
    // not remove it.
    SaveNow();
    w.rooms->ClearRoom();
    w.s.StepFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(w.rooms->CurrentRoom->productObjects.empty());
    EXPECT_FALSE(w.MainIs("RoomRelocalizeManualCont")) << "nothing previewed: nothing re-opened";

    auto saved = w.rooms->RoomsContainer().Rooms[0];
    saved->LoadPhoto();
    // With a previewed room set, the same ClearRoom call goes on to open the manual placement
    // view.
    w.rooms->CurrentlyPreviewedRoom = saved;
    w.rooms->ClearRoom();
    EXPECT_EQ(w.rooms->RoomToRelocalize, nullptr) << "the scan was done: the manual way places at once";
    EXPECT_TRUE(w.MainIs("RoomRelocalizeManualCont"));
}

TEST_F(RoomControllerTest, MissingContainersAreReportedNotFollowed) {
    LogCapture log;
    // One call passes null and the other passes nothing while no product is placed. Each logs once
    // and returns, which makes the count 2.
    w.rooms->DeleteProductFromCurrentRoom(nullptr);
    w.rooms->DeleteProductFromCurrentRoom();
    EXPECT_EQ(log.Count("This shouldn't happen!"), 2u);
}

}  // namespace
}  // namespace zelto::test
