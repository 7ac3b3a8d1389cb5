#include "placement/ExternalAssetController.h"

#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "catalogue/ApiV2.h"
#include "catalogue/AssetLoaderController.h"
#include "catalogue/ProductModel.h"
#include "catalogue/ProductStore.h"
#include "catalogue/WebAPI.h"
#include "core/TilkController.h"
#include "engagement/ChatController.h"
#include "engagement/PopupMessage.h"
#include "engine/Scene.h"
#include "placement/ProductObject.h"
#include "placement/ProductObjectContainer.h"
#include "sim/ProductModels.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/SteppedScene.h"
#include "ui/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

class ExternalAssetControllerTest : public ::testing::Test {
protected:
    ExternalAssetControllerTest() {
        auto glb = sim::ProductModels::Build({"p1", "table", {1400, 750, 800}, "wood", {0.7f, 0.5f, 0.3f, 1}, false});
        server.Answer("/p1.glb", ScriptedAnswer::Status(200, std::string(glb.begin(), glb.end())));
        hub = &s.CreateHub();
        rooms = s.Create("RoomController").AddComponent<RoomController>();
        auto& chatObject = s.Create("Chat");
        chat = chatObject.AddComponent<ChatController>();
        chatObject.AddComponent<ui::Image>();
        scan = s.Create("Scan").AddComponent<ScanningController>();
        auto& placementObject = s.Create("ExternalAssetController");
        placement = placementObject.AddComponent<ExternalAssetController>();
        placement->Models = &s.Create("Models", &placementObject).transform();
        placement->_hidden = &s.Create("Hidden", &placementObject).transform();
        s.Load();
        s.StepFrames(1);

        auto catalogue = ParseCatalogue(R"({"Products":[
            {"ProductId":"p1","GlobalProductId":"g1","LatestAsset":{"Url":")" +
                                        server.Url("/p1.glb") +
                                        R"(","Version":1,"Checksum":0}},
            {"ProductId":"p2","GlobalProductId":"g2"}]})");
        EXPECT_TRUE(catalogue);
        WebAPI::Instance().api->PublishStore(BuildProductStore(catalogue.value(), false));
    }

    std::vector<ProductObjectContainer*> Containers() {
        return s.scene().FindObjectsOfType<ProductObjectContainer>(true);
    }
    std::string Popup() const { return chat->CurrentPopup() ? chat->CurrentPopup()->message : std::string(); }

    SteppedScene s;
    LocalHttpServer server;
    TilkController* hub = nullptr;
    RoomController* rooms = nullptr;
    ChatController* chat = nullptr;
    ScanningController* scan = nullptr;
    ExternalAssetController* placement = nullptr;
};

TEST_F(ExternalAssetControllerTest, AProductChosenByGlobalIdIsPlacedAndJoinsTheRoomWhenItsModelArrives) {
    scan->SetCurrentState(SCANNINGSTATE::SCANNED);
    int modelsLoaded = 0;
    auto sub = ProductObjectContainer::OnModelLoaded.Subscribe([&](ProductObjectContainer&) { ++modelsLoaded; });
    placement->ProductSelectedFromMenu("g1", CATEGORYTYPE::CATVIEW);

    auto containers = Containers();
    ASSERT_EQ(containers.size(), 1u);
    auto* container = containers[0];
    EXPECT_EQ(container->transform().parent(), placement->Models.get());
    EXPECT_EQ(container->ProductObject()->_productID, "p1") << "the record carries the product id, not the global id";
    EXPECT_EQ(container->ProductObject()->_globalProductID, "g1");
    EXPECT_EQ(hub->ActiveProductObjectContainer(), container);
    EXPECT_EQ(placement->IsFromCategory, CATEGORYTYPE::CATVIEW);
    EXPECT_TRUE(container->IsLoading());
    EXPECT_FALSE(rooms->RoomHasProducts()) << "the record joins the room only once the model is there";

    ASSERT_TRUE(s.RunUntilReal([&] { return static_cast<bool>(container->Model); }));
    EXPECT_EQ(modelsLoaded, 1);
    ASSERT_EQ(rooms->CurrentRoom->productObjects.size(), 1u);
    EXPECT_EQ(rooms->CurrentRoom->productObjects[0], container->ProductObject());
}

TEST_F(ExternalAssetControllerTest, UnknownIdsAndProductsWithoutModelPlaceNothing) {
    scan->SetCurrentState(SCANNINGSTATE::SCANNED);
    placement->ProductSelectedFromMenu("nope", CATEGORYTYPE::NONE);
    EXPECT_EQ(Popup(), "deep_link_noproduct");  // shown without its timing marker
    placement->ProductSelectedFromMenu("p2", CATEGORYTYPE::NONE);
    EXPECT_TRUE(Containers().empty());
    EXPECT_EQ(server.Count(), 0u);
}

TEST_F(ExternalAssetControllerTest, AProductChosenBeforeTheScanWaitsForIt) {
    placement->ProductSelectedFromMenu("p1", CATEGORYTYPE::MAINVIEW);
    EXPECT_TRUE(placement->HasPendingScan());
    EXPECT_TRUE(Containers().empty());
    hub->OnApplicationPause(true);
    placement->OnApplicationPause(true);
    EXPECT_FALSE(placement->HasPendingScan()) << "a pause forgets it";
}

TEST_F(ExternalAssetControllerTest, ASavedProductIsRecreatedAtItsPoseAndInTheRoomAtOnce) {
    ProductObject saved;
    saved._productID = "p1";
    saved.Pos = {1, 0, 2};
    saved.Rot = glm::angleAxis(glm::radians(30.f), glm::vec3(0, 1, 0));
    saved._ruderoverTag = "dining";
    saved._locked = true;

    EXPECT_EQ(placement->ProductSelectedFromRoom(saved, false, nullptr, nullptr), nullptr) << "scan not done";
    EXPECT_EQ(Popup(), "popup_message_6");
    EXPECT_EQ(chat->CurrentPopup()->type, POPUPTYPE::DISABLE);
    EXPECT_TRUE(Containers().empty());

    scan->SetCurrentState(SCANNINGSTATE::SCANNED);
    int finished = 0;
    auto record = placement->ProductSelectedFromRoom(
        saved, false, [&] { ++finished; }, nullptr);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(rooms->CurrentRoom->productObjects.size(), 1u);
    EXPECT_EQ(rooms->CurrentRoom->productObjects[0], record) << "joined before its model arrived";
    EXPECT_EQ(record->_globalProductID, "g1");
    ASSERT_NE(record->ProductInformation, nullptr);
    EXPECT_TRUE(record->_ruderoverTag.empty());
    EXPECT_FALSE(record->_locked);
    auto* container = record->Container();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->transform().parent(), placement->_hidden.get()) << "not active: parked under the hidden root";
    EXPECT_EQ(container->transform().position(), glm::vec3(1, 0, 2));
    EXPECT_NEAR(glm::degrees(glm::angle(container->transform().rotation())), 30.f, 1e-3f);
    EXPECT_EQ(hub->ActiveProductObjectContainer(), nullptr) << "put down as a product from a room";

    ASSERT_TRUE(s.RunUntilReal([&] { return finished == 1; }));
    EXPECT_EQ(rooms->CurrentRoom->productObjects.size(), 1u) << "not appended a second time";
    EXPECT_TRUE(container->Model);
}

}  // namespace
}  // namespace zelto::test
