/*
 * Runs product placement end to end in the scan scene: a product is chosen from the menu, placed
 * at a given pose or restored from a saved room, its container appears first, and its model
 * follows once the file has come from the local server. The fixture publishes a store with two
 * products; w.Scanned() then brings the scan to its finished state, and tests that hold it back
 * cover a choice made too early. Checks right after a call concern the container, while those on
 * the model wait in RunUntilReal.
 */
#include "placement/ExternalAssetController.h"

#include "app/ChatScene.h"
#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "catalogue/ApiV2.h"
#include "catalogue/AssetLoaderController.h"
#include "catalogue/ProductModel.h"
#include "catalogue/ProductStore.h"
#include "catalogue/WebAPI.h"
#include "core/App.h"
#include "core/TilkController.h"
#include "engine/Application.h"
#include "multiuser/MultizeltoModel.h"
#include "engagement/ChatController.h"
#include "engagement/PopupMessage.h"
#include "engine/LayerMask.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "multiuser/MultiZeltoTransformable.h"
#include "placement/FloatView.h"
#include "placement/ProductObject.h"
#include "placement/ProductObjectContainer.h"
#include "placement/UniqueObjectRoot.h"
#include "sim/ProductModels.h"
#include "tests/ar/ScanFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

// The scan scene with the chat, the floating view, placement with its template and a store of a chair with
// a model ("p1", global id "g1") and a product without one ("p2").
class ExternalAssetControllerTest : public ::testing::Test {
protected:
    // The order matters: the chat, the FloatView state and the two parent transforms are in place
    // before w.Load(), and the placement pointer is read again from the instance afterwards. The
    // catalogue text is put together here because the model address depends on the running server.
    ExternalAssetControllerTest() : w(false) {
        auto glb = sim::ProductModels::Build({"p1", "chair", {450, 850, 520}, "wood", {0.7f, 0.5f, 0.3f, 1}, false});
        server.Answer("/p1.glb", ScriptedAnswer::Status(200, std::string(glb.begin(), glb.end())));
        chat = &app::AddChatLayer(w.s.scene(), nullptr);
        w.AddState<FloatView>(w.mainFSM->gameObject());
        placement = ExternalAssetController::instance ? ExternalAssetController::instance
                                                      : w.s.scene().FindObjectOfType<ExternalAssetController>(true);
        placement->Models = &w.s.scene().Find("Models")->transform();
        placement->_hidden = &w.s.Create("Hidden", &placement->gameObject()).transform();
        w.Load();
        placement = ExternalAssetController::instance;

        auto catalogue = ParseCatalogue(R"({"Products":[
            {"ProductId":"p1","GlobalProductId":"g1","LatestAsset":{"Url":")" +
                                        server.Url("/p1.glb") +
                                        R"(","Version":1,"Checksum":0}},
            {"ProductId":"p2","GlobalProductId":"g2"}]})");
        EXPECT_TRUE(catalogue);
        // Products are looked up in the published store, so without this step p1 would be as
        // unknown as "nope".
        WebAPI::Instance().api->PublishStore(BuildProductStore(catalogue.value(), false));
    }

    std::vector<ProductObjectContainer*> Containers() {
        std::vector<ProductObjectContainer*> out;
        // The search includes inactive objects, which also brings up the template; filtering by
        // activeSelf and not by the whole hierarchy keeps a container whose parent is switched
        // off.
        for (auto* c : w.s.scene().FindObjectsOfType<ProductObjectContainer>(true))
            if (c->gameObject().activeSelf()) out.push_back(c);  // not the template
        return out;
    }
    std::string Popup() const { return chat->CurrentPopupText(); }
    // A hit of the centre ray on a bounded plane at that point.
    void HitAt(glm::vec3 point) {
        platform::ARHit hit;
        hit.pose.position = point;
        hit.distance = 1;
        hit.trackable = 1;
        hit.type = platform::ARHitFlags::PlaneWithinBounds;
        w.service.SetHits({hit});
    }
    const auto& RoomList() const { return w.rooms->CurrentRoom->productObjects; }

    ScanScene w;
    LocalHttpServer server;
    ChatController* chat = nullptr;
    ExternalAssetController* placement = nullptr;
};

TEST_F(ExternalAssetControllerTest, AProductChosenByGlobalIdFloatsOverTheCentreHitAndJoinsTheRoomOnceBuilt) {
    w.Scanned();
    // Only x and z of this hit are used; the height comes from GetLowestY().
    HitAt({0.4f, -1.2f, 1.5f});
    placement->ProductSelectedFromMenu("g1", CATEGORYTYPE::CATVIEW);

    auto containers = Containers();
    ASSERT_EQ(containers.size(), 1u);
    auto* container = containers[0];
    EXPECT_EQ(container->transform().parent(), placement->Models.get());
    EXPECT_EQ(container->ProductObject()->_productID, "p1") << "the record carries the product id, not the global id";
    EXPECT_EQ(container->ProductObject()->_globalProductID, "g1");
    glm::vec3 p = container->transform().position();
    EXPECT_NEAR(p.x, 0.4f, 1e-4f);
    EXPECT_NEAR(p.z, 1.5f, 1e-4f);
    EXPECT_NEAR(p.y, w.scan->GetLowestY(), 1e-4f) << "at the lowest floor, not at the hit's height";
    EXPECT_EQ(w.hub->ActiveProductObjectContainer(), container);
    EXPECT_TRUE(w.MainIs("FloatView"));
    EXPECT_EQ(placement->IsFromCategory, CATEGORYTYPE::CATVIEW);
    EXPECT_FALSE(container->OnGround());
    EXPECT_TRUE(RoomList().empty()) << "the record joins the room only once the model is built";

    // The model comes over HTTP, so the wait runs in real time; a fixed number of frames would not
    // tell when it is there.
    ASSERT_TRUE(w.s.RunUntilReal([&] { return static_cast<bool>(container->Model); }));
    ASSERT_EQ(RoomList().size(), 1u);
    EXPECT_EQ(RoomList()[0], container->ProductObject());
    auto* model = container->Model.get();
    EXPECT_EQ(model->name(), "model");
    EXPECT_EQ(model->transform().parent(), &container->transform());
    const int layer3D = engine::LayerMask::NameToLayer("3D");
    ASSERT_GE(layer3D, 0);
    int colliders = 0;
    for (auto* child : model->transform().children()) {
        SCOPED_TRACE(child->gameObject().name());
        EXPECT_EQ(child->gameObject().layer, layer3D);
        // The ground plane shares the layer but gets neither collider nor UniqueObjectRoot; the
        // other children must have both.
        bool ground = child->gameObject().name() == "groundplane";
        EXPECT_EQ(child->gameObject().GetComponent<engine::BoxCollider>() != nullptr, !ground);
        auto* root = child->gameObject().GetComponent<UniqueObjectRoot>();
        EXPECT_EQ(root != nullptr, !ground);
        if (root) {
            EXPECT_TRUE(root->CacheRelevantChildren);
        }
        colliders += ground ? 0 : 1;
    }
    // Keeps the loop from passing on a model that has no children or consists of a ground plane
    // alone.
    EXPECT_GT(colliders, 0);
    ASSERT_TRUE(container->ShadowPlane);
    EXPECT_EQ(container->ShadowPlane->gameObject().name(), "groundplane");
    EXPECT_EQ(container->Loader()->Bundle(), nullptr) << "the bundle is released once the model is built";
}

TEST_F(ExternalAssetControllerTest, WithNoPlaneUnderTheCentreTheProductStandsOneMetreAheadOnTheFloor) {
    w.Scanned();
    LogCapture log;
    placement->ProductSelectedFromMenu("p1", CATEGORYTYPE::NONE);
    ASSERT_EQ(Containers().size(), 1u);
    EXPECT_TRUE(log.Contains("PLANEPOINT == NULL"));
    auto& cam = w.hub->ARCamera()->transform();
    // No HitAt call was made, so the place comes from the camera: one unit along its forward
    // direction. Only x and z are compared with it, since the height is again the lowest floor.
    glm::vec3 expected = cam.position() + glm::normalize(cam.forward());
    glm::vec3 p = Containers()[0]->transform().position();
    EXPECT_NEAR(p.x, expected.x, 1e-4f);
    EXPECT_NEAR(p.z, expected.z, 1e-4f);
    EXPECT_NEAR(p.y, w.scan->GetLowestY(), 1e-4f);
}

TEST_F(ExternalAssetControllerTest, ANewProductPutsTheFloatingOneDownAndInSwapModeTakesItsPlace) {
    w.Scanned();
    HitAt({0.f, -1.25f, 1.f});
    placement->ProductSelectedFromMenu("p1", CATEGORYTYPE::NONE);
    auto* first = Containers()[0];
    HitAt({1.f, -1.25f, 2.f});
    // The first container is still floating at this point; this choice puts it on the ground and
    // makes the new one active.
    placement->ProductSelectedFromMenu("p1", CATEGORYTYPE::NONE);
    ASSERT_EQ(Containers().size(), 2u);
    EXPECT_TRUE(first->OnGround()) << "the floating one is put down first";
    EXPECT_NE(w.hub->ActiveProductObjectContainer(), first);

    // Set on the template, so containers made from it after this line carry the flag.
    placement->Poc->GetComponent<ProductObjectContainer>()->EnableSwapping = true;
    HitAt({0.f, -1.25f, 3.f});
    placement->ProductSelectedFromMenu("p1", CATEGORYTYPE::NONE);  // a swapping one, floating
    auto* swapping = w.hub->ActiveProductObjectContainer();
    ASSERT_NE(swapping, nullptr);
    // Moves it away from the last hit at (0, -1.25, 3), so that the successor's position of (2,
    // -1.25, 2) can only have come from the container it replaces.
    swapping->transform().SetLocalPosition({2, -1.25f, 2});
    // The reference turns false once its target is destroyed; the raw pointer must not be used
    // after the swap.
    engine::Ref<ProductObjectContainer> swapped = swapping;
    placement->ProductSelectedFromMenu("p1", CATEGORYTYPE::NONE);
    w.s.StepFrames(1);
    EXPECT_FALSE(swapped) << "the active one is deleted";
    auto* taker = w.hub->ActiveProductObjectContainer();
    ASSERT_NE(taker, nullptr);
    EXPECT_EQ(taker->transform().localPosition(), glm::vec3(2, -1.25f, 2));
    EXPECT_TRUE(taker->EnableSwapping);
}

TEST_F(ExternalAssetControllerTest, UnknownIdsAndProductsWithoutModelPlaceNothing) {
    w.Scanned();
    placement->ProductSelectedFromMenu("nope", CATEGORYTYPE::NONE);
    EXPECT_EQ(Popup(), "deep_link_noproduct");
    placement->ProductSelectedFromMenu("p2", CATEGORYTYPE::NONE);
    EXPECT_TRUE(Containers().empty());
    // Neither choice may start a download: the unknown id ends in a popup, and p2 has no asset
    // address to fetch.
    EXPECT_EQ(server.Count(), 0u);
}

// Chosen before the scan: the tips popup, the scan, and the product floats 2.9 s after the acceptance.
TEST_F(ExternalAssetControllerTest, AProductChosenBeforeTheScanFloatsTwoPointNineSecondsAfterTheAcceptance) {
    // The session runs but no floor has been found, so the choice is kept pending and starts the
    // scan instead of placing anything.
    w.ar->StartSession();
    placement->ProductSelectedFromMenu("p1", CATEGORYTYPE::MAINVIEW);
    w.s.StepFrames(1);
    EXPECT_TRUE(placement->HasPendingScan());
    EXPECT_EQ(Popup(), "popup_message_2");
    EXPECT_EQ(chat->lastPopuptype, POPUPTYPE::CANNOTCLICK);
    EXPECT_TRUE(w.MainIs("HideAllView"));
    EXPECT_EQ(w.scan->CurrentState(), SCANNINGSTATE::ONBOARDING);
    EXPECT_TRUE(Containers().empty());

    w.Track({FloorPlane(1, -1.25f)});
    w.s.StepFrames(1);
    ASSERT_EQ(w.scan->CurrentState(), SCANNINGSTATE::SCANNED);
    // 2.8 s is just short of the 2.9 s delay; with the next 0.2 s it comes to 3.0 s and the
    // product appears.
    w.s.Advance(2.8);
    EXPECT_TRUE(Containers().empty());
    w.s.Advance(0.2);
    ASSERT_EQ(Containers().size(), 1u);
    EXPECT_TRUE(w.MainIs("FloatView"));
    EXPECT_FALSE(Containers()[0]->OnGround());
    EXPECT_FALSE(placement->HasPendingScan());
    EXPECT_EQ(App::instance().GetModel<MultizeltoModel>().relocalizationSource, RELOCALIZATION_SOURCE::SINGLESCAN);
}

TEST_F(ExternalAssetControllerTest, APauseBeforeTheAcceptanceForgetsTheProduct) {
    w.ar->StartSession();
    placement->ProductSelectedFromMenu("p1", CATEGORYTYPE::MAINVIEW);
    w.s.StepFrames(1);
    ASSERT_TRUE(placement->HasPendingScan());
    // The floor is found only afterwards, and 4 s is more than the 2.9 s delay, so a product still
    // pending would show up by the last check.
    placement->OnApplicationPause(true);
    EXPECT_FALSE(placement->HasPendingScan());
    w.Track({FloorPlane(1, -1.25f)});
    w.s.StepFrames(1);
    w.s.Advance(4);
    EXPECT_TRUE(Containers().empty()) << "nothing floats";
}

TEST_F(ExternalAssetControllerTest, AProductPlacedAtAPoseStandsOnTheFloorAndJoinsTheRoomWithItsModel) {
    w.Scanned();
    glm::quat rot = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0));
    // The position is also recorded as _ruderoverPosOffset, the 3 as _ruderoverId, and the last
    // argument becomes the ExternUniqueId of the container's MultiZeltoTransformable.
    auto* go = placement->PlaceProductAt("p1", CATEGORYTYPE::NONE, {1, 0, 2}, rot, "table", "dining", 45, 3,
                                         std::string("peer-7"));
    ASSERT_NE(go, nullptr);
    auto* container = go->GetComponent<ProductObjectContainer>();
    EXPECT_EQ(go->GetComponent<MultiZeltoTransformable>()->ExternUniqueId, "peer-7");
    EXPECT_EQ(container->transform().localPosition(), glm::vec3(1, 0, 2));
    EXPECT_NEAR(glm::degrees(glm::angle(container->transform().localRotation())), 90.f, 1e-3f);
    EXPECT_TRUE(container->OnGround()) << "on the floor at once";
    EXPECT_EQ(w.hub->ActiveProductObjectContainer(), nullptr);
    const auto& record = *container->ProductObject();
    EXPECT_EQ(record._ruderoverTag, "table");
    EXPECT_EQ(record._ruderoverType, "dining");
    EXPECT_EQ(record._ruderoverId, 3);
    EXPECT_EQ(record._ruderoverPosOffset, glm::vec3(1, 0, 2));
    EXPECT_EQ(record.Scale, glm::vec3(1));
    EXPECT_TRUE(RoomList().empty());
    ASSERT_TRUE(w.s.RunUntilReal([&] { return static_cast<bool>(container->Model); }));
    EXPECT_EQ(RoomList().size(), 1u);

    LogCapture log;
    // An unknown id gives null and a log entry with the id; callers have to check the result
    // before using it.
    EXPECT_EQ(placement->PlaceProductAt("nope", CATEGORYTYPE::NONE, {}, {1, 0, 0, 0}, "", "", 0, 0, std::nullopt),
              nullptr);
    EXPECT_TRUE(log.Contains("nope"));
}

TEST_F(ExternalAssetControllerTest, ASavedProductIsRecreatedAtItsPoseAndInTheRoomAtOnce) {
    ProductObject saved;
    saved._productID = "p1";
    saved.Pos = {1, 0, 2};
    saved.Rot = glm::angleAxis(glm::radians(30.f), glm::vec3(0, 1, 0));
    saved.Scale = glm::vec3(1);
    // The tag and the lock are set here to show that they are not carried over: the new record
    // comes back with an empty tag and unlocked.
    saved._ruderoverTag = "dining";
    saved._locked = true;

    // Before the scan is done the call shows a popup, returns null and creates no container, so
    // the same saved product can be passed again later, as happens below.
    EXPECT_EQ(placement->ProductSelectedFromRoom(saved, false, nullptr, nullptr), nullptr) << "scan not done";
    EXPECT_EQ(Popup(), "popup_message_6");
    EXPECT_EQ(chat->lastPopuptype, POPUPTYPE::DISABLE);
    EXPECT_TRUE(Containers().empty());

    w.Scanned();
    int finished = 0;
    // The returned record is in the room list right away, whereas the menu and PlaceProductAt add
    // it only when the model is built; hence the later check that the finished model does not add
    // it twice.
    auto record = placement->ProductSelectedFromRoom(
        saved, false, [&] { ++finished; }, nullptr);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(RoomList().size(), 1u);
    EXPECT_EQ(RoomList()[0], record) << "joined before its model arrived";
    // The saved record held only the product id; the global id and ProductInformation come from
    // the store.
    EXPECT_EQ(record->_globalProductID, "g1");
    ASSERT_NE(record->ProductInformation, nullptr);
    EXPECT_TRUE(record->_ruderoverTag.empty());
    EXPECT_FALSE(record->_locked);
    auto* container = record->Container();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->transform().parent(), placement->_hidden.get()) << "not active: parked under the hidden root";
    // The saved position is relative to Models, so the world position must match
    // Models->TransformPoint even though the parent is the hidden root.
    EXPECT_NEAR(glm::distance(container->transform().position(), placement->Models->TransformPoint({1, 0, 2})), 0,
                1e-4f);
    EXPECT_EQ(w.hub->ActiveProductObjectContainer(), nullptr) << "put down as a product from a room";

    ASSERT_TRUE(w.s.RunUntilReal([&] { return finished == 1; }));
    EXPECT_EQ(RoomList().size(), 1u) << "not appended a second time";
    EXPECT_TRUE(w.s.RunUntilReal([&] { return static_cast<bool>(container->Model); }));

    saved._productID = "gone";
    LogCapture log;
    EXPECT_EQ(placement->ProductSelectedFromRoom(saved, true, nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.Contains("gone"));
    EXPECT_EQ(RoomList().size(), 1u);
}

TEST_F(ExternalAssetControllerTest, TheComponentSetsTheFrameRateAndKeepsTheFirstInstance) {
    EXPECT_EQ(engine::Application::targetFrameRate, 60);
    LogCapture log;
    auto& second = w.s.Create("Second");
    // The later component logs its message and leaves the static instance with the first.
    second.AddComponent<ExternalAssetController>();
    w.s.StepFrames(1);
    EXPECT_EQ(ExternalAssetController::instance, placement);
    EXPECT_TRUE(log.Contains("Only one instance of this class is allowed."));
}

}  // namespace
}  // namespace zelto::test
