/*
 * Checks the saved-room gallery from its tiles to the reopening of a room, using a scene with the
 * gallery, room controller, view state machine and AR session. Saved puts rooms into the room
 * container, UpdateRooms and CatalogueReady lead to tiles, and CreateUI opens the detail view that
 * renaming, deleting and loading then work on. Reopening takes one of two ways: a room with a
 * world map starts the relocalising scan, while one without groups its products under a handle
 * until the user confirms. Many steps finish in a later frame or after a delay, so tests advance
 * the scene before they look.
 */
#include "ar/LoadRoomController.h"
#include "ar/RoomController.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductStore.h"
#include "catalogue/WebAPI.h"
#include "core/App.h"
#include "engine/Animator.h"
#include "engine/Application.h"
#include "ui/AspectRatioFitter.h"
#include "tests/ar/RoomsFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProductContainers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace zelto::test {
namespace {

// Reads the rooms file byte for byte, so a test can tell whether it was rewritten with other
// content. A missing file gives an empty string.
std::string FileText() {
    std::ifstream in(RoomsContainer::FilePath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LoadRoomControllerTest : public ::testing::Test {
protected:
    // Each test using this fixture starts with a loaded and already scanned scene. Tests that need
    // objects wired before Load, or no known floor, build their own RoomsScene instead.
    LoadRoomControllerTest() {
        w.Load();
        w.Scanned();
        w.s.StepFrames(1);
    }
    // A saved room as the room controller stores one.
    std::shared_ptr<Room> Saved(int id, const std::string& locale, std::vector<std::string> products = {"gx"}) {
        auto room = std::make_shared<Room>(id);
        room->_locale = locale;
        room->Name = "Room " + std::to_string(id);
        engine::Texture2D photo(8, 8);
        photo.Fill({90, 90, 90, 255});
        room->_photoLocation = Room::PhotoPath(id);
        EXPECT_TRUE(RoomsContainer::WriteFileReplacing(room->_photoLocation, photo.EncodeToJPG(100).value()));
        for (auto& g : products) {
            auto po = std::make_shared<ProductObject>();
            po->ProductInformation = std::make_shared<ProductModel>();
            po->ProductInformation->GlobalProductId = g;
            room->productObjects.push_back(po);
        }
        w.rooms->RoomsContainer().AddRoom(room);
        return room;
    }
    // Keeps the gallery's order, so comparing with a list checks the sorting as well as the
    // selection.
    std::vector<int> TileIds() const {
        std::vector<int> ids;
        for (auto* tile : w.gallery->Tiles()) ids.push_back(tile->Room()->_id);
        return ids;
    }
    RoomsScene w;
};

TEST_F(LoadRoomControllerTest, ListsTheCurrentMarketsRoomsNewestFirstOnceTheCatalogueIsIn) {
    Saved(0, "en-us");
    Saved(1, "en-us");
    Saved(2, "en-us");
    Saved(3, "de-de");
    w.gallery->UpdateRooms();
    w.s.StepFrames(3);
    EXPECT_TRUE(TileIds().empty()) << "no tiles before the catalogue has been put into placement";
    w.CatalogueReady();
    w.s.StepFrames(1);
    // Newest first, and without room 3, which was saved for another market.
    EXPECT_EQ(TileIds(), (std::vector<int>{2, 1, 0}));

    // The view opens because the current market has rooms; the next test shows the switch ending
    // in LiveView when it has none.
    w.mainFSM->SwitchState("RoomsView");
    EXPECT_TRUE(w.MainIs("RoomsView"));

    // A market change rebuilds the list for the new market.
    w.hub->SetLocale("de-de");
    MVCContext("RoomRelocalizeManual").Notify(BUTTONENUM::CHANGE_LOCALE);
    w.s.StepFrames(1);
    EXPECT_EQ(TileIds(), (std::vector<int>{3}));
}

TEST_F(LoadRoomControllerTest, TheGalleryIsSkippedWhenNoRoomBelongsToTheMarket) {
    Saved(0, "de-de");
    w.mainFSM->SwitchState("RoomsView");
    EXPECT_TRUE(w.MainIs("LiveView"));
}

TEST_F(LoadRoomControllerTest, DetailViewShowsOneTilePerProductWithItsQuantity) {
    auto store = ParseCatalogue(
        R"({"Products":[{"ProductId":"q1","GlobalProductId":"gq1","ProductName":"Chair"},
                        {"ProductId":"q2","GlobalProductId":"gq2","ProductName":"Table"}]})");
    // Stops the test here if the catalogue did not parse, before its value is used.
    ASSERT_TRUE(store);
    WebAPI::Instance().api->PublishStore(BuildProductStore(store.value(), false));
    // Four entries make two tiles: gq1 occurs twice and gets quantity 2, gq2 gets 1, and "gone" is
    // not in the catalogue.
    Saved(0, "en-us", {"gq1", "gq2", "gq1", "gone"});
    w.CatalogueReady();
    w.gallery->UpdateRooms();
    w.s.StepFrames(1);
    ASSERT_EQ(w.gallery->Tiles().size(), 1u);
    w.gallery->CreateUI(w.gallery->Tiles()[0]);
    const auto& items = w.gallery->ProductsInGrid();
    ASSERT_EQ(items.size(), 2u) << "a product the catalogue lacks gets no tile";
    EXPECT_EQ(items[0]->gameObject().name(), "Chair");
    EXPECT_EQ(items[0]->quantity, 2);
    EXPECT_EQ(items[1]->quantity, 1);
    EXPECT_EQ(w.titleField->text, "Room 0");
}

TEST_F(LoadRoomControllerTest, RenameIgnoresTrailingBlanksOfTheSameNameAndKeepsThoseOfANewOne) {
    Saved(0, "en-us");
    w.CatalogueReady();
    w.gallery->UpdateRooms();
    w.s.StepFrames(1);
    auto* tile = w.gallery->Tiles()[0];
    w.gallery->CreateUI(tile);
    // Writes the file first, so that the snapshot below holds this room and an unchanged name can
    // be seen to leave the bytes as they were.
    ASSERT_TRUE(w.rooms->RoomsContainer().Serialize());
    std::string before = FileText();

    w.gallery->EditButton();
    EXPECT_TRUE(w.titleField->interactable);
    // Differs from the stored name only by trailing blanks, so it counts as no change: the field
    // goes back to "Room 0" and editing ends.
    w.titleField->text = "Room 0   ";
    w.gallery->OnEndEdit();
    EXPECT_EQ(tile->Room()->Name, "Room 0");
    EXPECT_EQ(w.titleField->text, "Room 0");
    EXPECT_FALSE(w.titleField->interactable);
    EXPECT_EQ(FileText(), before);

    w.titleField->text = "Den  ";
    w.gallery->OnEndEdit();
    EXPECT_EQ(tile->Room()->Name, "Den  ");
    EXPECT_EQ(tile->NameLabel()->text, "Den  ");
    // Reads the room back from disk, so this proves that the rename was saved and not just changed
    // in memory.
    EXPECT_EQ(RoomsContainer::Deserialize()->Rooms[0]->Name, "Den  ");

    // Nothing but blanks is no name, so the previous one stays, with its own trailing blanks.
    w.titleField->text = "   ";
    w.gallery->OnEndEdit();
    EXPECT_EQ(tile->Room()->Name, "Den  ");
}

TEST_F(LoadRoomControllerTest, DeleteFromTheDetailViewRemovesTileEntryAndFileEntry) {
    Saved(0, "en-us");
    Saved(1, "en-us");
    w.CatalogueReady();
    w.gallery->UpdateRooms();
    w.s.StepFrames(1);
    w.mainFSM->SwitchState("RoomsView");
    // Tiles are newest first, so this opens room 1, and room 0 is the one left after the removal.
    w.gallery->CreateUI(w.gallery->Tiles()[0]);
    w.gallery->RemoveCurrentRoom();
    w.s.StepFrames(1);
    EXPECT_EQ(TileIds(), std::vector<int>{0});
    // The container in memory and the file are checked separately, because a removal that missed
    // the file would bring the room back at the next start.
    EXPECT_EQ(w.rooms->RoomsContainer().Rooms.size(), 1u);
    EXPECT_EQ(RoomsContainer::Deserialize()->Rooms.size(), 1u);
    // A room of this market remains, so the gallery stays open.
    EXPECT_TRUE(w.MainIs("RoomsView"));
}

TEST_F(LoadRoomControllerTest, ReopeningWithProductsPlacedWarnsFirst) {
    Saved(0, "en-us");
    w.CatalogueReady();
    w.gallery->UpdateRooms();
    w.s.StepFrames(1);
    w.gallery->CreateUI(w.gallery->Tiles()[0]);
    w.Place("g1", {0, 0, 1});
    // With a product placed this only asks: no room is set to relocalise and the product stays.
    // LoadRoom, below, is the step that goes ahead and clears the current room.
    w.gallery->TryLoadRoom();
    EXPECT_EQ(w.rooms->RoomToRelocalize, nullptr);
    EXPECT_EQ(w.rooms->CurrentRoom->productObjects.size(), 1u);
    w.gallery->LoadRoom();
    EXPECT_TRUE(w.rooms->CurrentRoom->productObjects.empty());
    EXPECT_TRUE(w.MainIs("RoomRelocalizeManualCont"));
}

// The manual way: the re-created products (placed by placement as hidden containers) are grouped under the
// handle, shown one by one at the floor point under the screen centre, and put back once confirmed.
TEST_F(LoadRoomControllerTest, ManualReopenGroupsTheProductsUnderTheScreenCentreUntilConfirmed) {
    // The floor's height of -1.25 is what the handle's y is compared with further down.
    w.Track({FloorPlane(1, -1.25f)});
    Saved(0, "en-us", {"gx", "gy", "gz"});
    w.CatalogueReady();
    w.gallery->UpdateRooms();
    w.s.StepFrames(1);
    w.gallery->CreateUI(w.gallery->Tiles()[0]);
    w.gallery->TryLoadRoom();
    ASSERT_TRUE(w.MainIs("RoomRelocalizeManualCont"));
    EXPECT_EQ(App::instance().CurrentFilter(), "RoomRelocalizeManual");
    std::vector<ProductObjectContainer*> placed{w.Place("gx", {1, 0, 2}), w.Place("gy", {2, 0, 2}),
                                                w.Place("gz", {3, 0, 2})};
    // Stands in for placement, which delivers the products hidden; otherwise the one-by-one reveal
    // could not be seen.
    for (auto* c : placed) c->gameObject().SetActive(false);

    // By now the group has been formed and its first product shown, but not yet the third, which
    // follows a second after the first.
    w.s.Advance(1.6);
    ASSERT_TRUE(w.hub->OrientPOC);
    auto* handle = w.hub->OrientPOC.get();
    EXPECT_EQ(w.hub->ActiveProductObjectContainer(), handle->GetComponent<ProductObjectContainer>());
    for (auto* c : placed) EXPECT_EQ(c->transform().parent(), handle->GetComponent<OrientPOC>()->UOR.get());
    glm::vec3 target = handle->transform().position();
    EXPECT_NEAR(target.y, -1.25f, 1e-4f);

    EXPECT_TRUE(placed[0]->gameObject().activeSelf());
    EXPECT_FALSE(placed[2]->gameObject().activeSelf()) << "shown one by one, 0.5 s apart";
    // More than the two steps of 0.5 s between the first and the third product, wherever in the
    // wait above the first one appeared.
    w.s.Advance(1.1);
    EXPECT_TRUE(placed[2]->gameObject().activeSelf());

    App::instance().Notify(BUTTONENUM::CHECKOBJ);
    // Gives the handle time to drop. The handle is gone afterwards, so the pointer to it must not
    // be used below this line.
    w.s.Advance(0.5);
    EXPECT_TRUE(w.MainIs("LiveView"));
    EXPECT_FALSE(w.hub->OrientPOC);
    for (auto* c : placed) {
        EXPECT_EQ(c->transform().parent(), &w.Models());
        EXPECT_TRUE(c->OnGround());
    }
    EXPECT_EQ(App::instance().CurrentFilter(), "");
}

// Containers made from the template: their circles and shadows follow the handle while the group floats,
// and are put back on the floor, circles hidden with their corners on, once the group is confirmed.
TEST_F(LoadRoomControllerTest, ManualReopenCarriesShadowsAndCirclesWithTheGroupAndGroundsThem) {
    w.Track({FloorPlane(1, -1.25f)});
    Saved(0, "en-us", {"gx", "gy"});
    w.CatalogueReady();
    w.gallery->UpdateRooms();
    w.s.StepFrames(1);
    w.gallery->CreateUI(w.gallery->Tiles()[0]);
    w.gallery->TryLoadRoom();
    std::vector<ProductObjectContainer*> placed;
    for (const char* g : {"gx", "gy"}) {
        auto* c = &MakeContainer(w.s.scene(), &w.Models());
        AddStandInModel(*c);
        c->SetProductObject(std::string("id-") + g, false);
        // The list grows at the end of each pass, so the products stand at x = 1 and x = 2. They
        // start at 0.3, off the floor.
        c->transform().SetPosition({placed.size() + 1.f, 0.3f, 2});
        // Switched off here so that finding the circle on later shows that the grouping did it.
        c->Scb->gameObject().SetActive(false);
        // These containers are built by hand, so they have to be entered into the current room for
        // the reopening to take them into its group.
        w.rooms->AddProductToCurrentRoom(c->ProductObject());
        placed.push_back(c);
    }

    w.s.Advance(1.6);
    ASSERT_TRUE(w.MainIs("RoomRelocalizeManualCont")) << "taking hold of the handle keeps the view";
    auto* orient = w.hub->OrientPOC->GetComponent<OrientPOC>();
    ASSERT_EQ(orient->Shadows().size(), 2u);
    ASSERT_EQ(orient->SelectionCircles().size(), 2u);
    // The shadow and circle lists run parallel to the order in which the products were added:
    // index 1 belongs to the second product.
    EXPECT_EQ(orient->Shadows()[1].get(), &placed[1]->ShadowPlane->gameObject());
    EXPECT_EQ(orient->SelectionCircles()[0].get(), &placed[0]->Scb->gameObject());
    for (auto* c : placed) EXPECT_TRUE(c->Scb->gameObject().activeSelf());
    EXPECT_FALSE(placed[0]->Scb->_corners[0]->activeSelf()) << "the first product's corners stay off";
    EXPECT_TRUE(placed[1]->Scb->_corners[0]->activeSelf());
    // Moves only the handle; the shadow plane has to follow within the next frame.
    w.hub->OrientPOC->transform().SetPosition({0, -1.f, 1});
    w.s.StepFrames(1);
    EXPECT_NEAR(placed[1]->ShadowPlane->transform().position().y, -1.f, 1e-4f) << "held at the handle's height";

    App::instance().Notify(BUTTONENUM::CHECKOBJ);
    w.s.StepFrames(1);
    EXPECT_TRUE(w.MainIs("RoomRelocalizeManualCont")) << "waits for the handle's drop";
    w.s.Advance(0.5);
    EXPECT_TRUE(w.MainIs("LiveView"));
    for (auto* c : placed) {
        EXPECT_FALSE(c->Scb->gameObject().activeSelf());
        EXPECT_TRUE(c->Scb->_corners[0]->activeSelf());
        // A local height of 0 means that the offset used while the group floated has been taken
        // back, so shadow and circle sit at their container's level again.
        EXPECT_FLOAT_EQ(c->ShadowPlane->transform().localPosition().y, 0.f);
        EXPECT_FLOAT_EQ(c->Scb->transform().localPosition().y, 0.f);
    }
}

TEST_F(LoadRoomControllerTest, AMappedRoomAsksForItsWorldMapAndRunsTheRelocalisingScan) {
    LogCapture log;
    auto room = Saved(0, "en-us");
    // The mapped status and the path together send the room the world-map way. The test writes no
    // file at that path, so the map comes out null, and the relocalising scan is still expected to
    // run.
    room->_worldMapStatus = "ARWorldMappingStatusMapped";
    room->_path = Room::WorldMapPath(0);
    room->SelectRoom(nullptr, false);
    EXPECT_TRUE(w.MainIs("RoomRelocalizeState"));
    EXPECT_EQ(w.scan->CurrentState(), SCANNINGSTATE::RELOCALIZING);
    EXPECT_TRUE(w.scan->IsRelocalizing());
    EXPECT_TRUE(log.Contains("Loading ARWorldMap " + room->_path)) << log.Dump();
    EXPECT_TRUE(log.Contains("worldMap == null"));
}

}  // namespace
}  // namespace zelto::test

namespace zelto::test {
namespace {

// The preview form of a tile: the options panel's animator toggles and its photo box takes the photo's shape.
TEST_F(LoadRoomControllerTest, PreviewTogglesTheOptionsPanelAndShapesItsPhotoBox) {
    auto room = Saved(0, "en-us");
    // Replaces the square photo from Saved with one of 16 by 8, so the expected ratio of 2 can't
    // come from the old picture.
    engine::Texture2D wide(16, 8);
    ASSERT_TRUE(RoomsContainer::WriteFileReplacing(room->_photoLocation, wide.EncodeToJPG(100).value()));
    auto& tile = w.s.scene().CreateGameObject<ui::RectTransform>("Tile");
    auto* view = tile.AddComponent<RoomView>();
    auto& options = w.s.Create("Options", &tile);
    auto* animator = options.AddComponent<engine::Animator>();
    animator->AddState("Closed");
    animator->AddState("Open");
    // Only Closed has a way out, so the first toggle opens the panel.
    animator->AddTransition("Closed", "Toggle", "Open");
    auto& container = w.s.Create("Container", &options);
    auto& box = w.s.scene().CreateGameObject<ui::RectTransform>("Photo Box", &container.transform());
    auto* fitter = box.AddComponent<ui::AspectRatioFitter>();
    fitter->aspectMode = ui::AspectRatioFitter::AspectMode::HeightControlsWidth;
    static_cast<ui::RectTransform&>(box.transform()).SetSizeDelta({100, 100});
    auto* picture =
        w.s.scene().CreateGameObject<ui::RectTransform>("Picture", &tile.transform()).AddComponent<ui::Image>();
    view->Initialize(room, &options, picture);

    view->PreviewRoom();
    EXPECT_EQ(w.rooms->CurrentlyPreviewedRoom, room);
    ASSERT_TRUE(picture->sprite);
    EXPECT_EQ(picture->sprite->width(), 16);
    // Checked before a frame is stepped, while the trigger is still pending; the animator takes
    // the transition in the frame below.
    EXPECT_TRUE(animator->GetTrigger("Toggle"));
    EXPECT_FLOAT_EQ(fitter->aspectRatio, 2.f);
    w.s.StepFrames(1);
    EXPECT_EQ(animator->CurrentState(), "Open");
    // The height of 100 is kept and the width follows from it: 100 * 2 = 200.
    EXPECT_FLOAT_EQ(static_cast<ui::RectTransform&>(box.transform()).rect().width, 200.f);

    // Without its photo file the preview still toggles and the box keeps its shape.
    std::filesystem::remove(room->_photoLocation);
    view->PreviewRoom();
    EXPECT_FALSE(picture->sprite);
    EXPECT_TRUE(animator->GetTrigger("Toggle"));
    EXPECT_FLOAT_EQ(fitter->aspectRatio, 2.f);
}

TEST(DetailPhotoTest, TheDetailPhotoIsSizedToTheScreenAgainstTheHomeCanvasScale) {
    RoomsScene w;
    auto& canvas = w.s.scene().CreateGameObject<ui::RectTransform>("Home Canvas");
    // The photo's expected scale is the inverse of this, 1 / 2 = 0.5, so that on the canvas one
    // unit of its size comes out as one screen pixel.
    canvas.transform().SetLocalScale({2, 2, 1});
    w.hub->_homeCanvas = &canvas.transform();
    auto& photo = w.s.scene().CreateGameObject<ui::RectTransform>("Room Photo");
    w.gallery->_galleryPhoto = photo.AddComponent<ui::Image>();
    // Comes after the canvas and the photo are assigned, because the photo is sized from them once
    // the scene is loaded.
    w.Load();
    w.s.StepFrames(1);
    auto& rt = static_cast<ui::RectTransform&>(photo.transform());
    EXPECT_EQ(rt.sizeDelta(), glm::vec2(engine::Screen::width, engine::Screen::height));
    EXPECT_FLOAT_EQ(rt.localScale().x, 0.5f);
}

TEST(ManualReopenTest, WithoutAKnownFloorTheScanRunsFirstAndThenTheGroupIsPlaced) {
    // Built without the fixture, whose constructor scans the room and would make the floor known
    // from the start.
    RoomsScene w;
    w.Load();
    w.CatalogueReady();
    auto room = std::make_shared<Room>(0);
    room->_locale = "en-us";
    engine::Texture2D photo(8, 8);
    room->_photoLocation = Room::PhotoPath(0);
    ASSERT_TRUE(RoomsContainer::WriteFileReplacing(room->_photoLocation, photo.EncodeToJPG(100).value()));
    ASSERT_TRUE(room->LoadPhoto());
    w.rooms->RoomsContainer().AddRoom(room);

    w.rooms->Load(room);
    EXPECT_TRUE(w.MainIs("RoomRelocalizeManual"));
    EXPECT_EQ(w.scan->CurrentState(), SCANNINGSTATE::ONBOARDING);
    // The room is kept here while the scan looks for a floor, and is cleared once the view that
    // places the group takes over.
    EXPECT_EQ(w.rooms->RoomToRelocalize, room);

    w.ar->StartSession();
    w.Track({FloorPlane(1, -1.25f)});
    EXPECT_TRUE(w.s.RunUntil([&] { return w.MainIs("RoomRelocalizeManualCont"); }, 10));
    EXPECT_EQ(w.rooms->RoomToRelocalize, nullptr);
}

}  // namespace
}  // namespace zelto::test
