// Two phones in one simulated room against one hub: phone A is the app (the scan scene with the hub
// client, the shared anchor and placement, on a simulated room), phone B is a second hub client with its
// own view of the same room, standing elsewhere. A hosts the anchor at its screen centre's floor, B
// resolves it through the room's shared cloud-anchor service (tilted, as a real service may answer), and
// a product A places reaches B through the room store at the same place in the room.

#include "ar/ScanningController.h"
#include "engine/Assets.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductStore.h"
#include "catalogue/WebAPI.h"
#include "multiuser/MultiZelto.h"
#include "multiuser/MultiZeltoTransformable.h"
#include "multiuser/MultizeltoCloudAnchorController.h"
#include "multiuser/Signaling.h"
#include "placement/ExternalAssetController.h"
#include "sim/CloudAnchorService.h"
#include "sim/Hub.h"
#include "sim/SimulatedRoom.h"
#include "tests/ar/ScanFixture.h"
#include "tests/multiuser/HubPeer.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

std::unique_ptr<sim::SimulatedRoom> DemoRoom() {
    auto room = sim::SimulatedRoom::Load(std::filesystem::path(ZELTO_SIM_DIR) / "data" / "rooms" / "demo.room");
    EXPECT_TRUE(room) << (room ? "" : room.error().message);
    return room ? std::move(*room) : nullptr;
}

TEST(TwoPhonesTest, AProductPlacedOnOnePhoneStandsAtTheSamePlaceOnTheOther) {
    auto cloud = std::make_shared<sim::CloudAnchorService>(sim::CloudAnchorService::Options{0.5, 6, {}, {}});
    auto roomA = DemoRoom(), roomB = DemoRoom();
    ASSERT_TRUE(roomA && roomB);
    roomA->SetCloudAnchors(cloud);
    roomB->SetCloudAnchors(cloud);

    sim::Hub hub;
    ScanScene a(false);
    a.ar->Service = roomA.get();
    auto& anchorTemplate = engine::Assets::Of(a.s.scene()).CreateGameObject("MultiZeltoAnchor");
    anchorTemplate.AddComponent<MultiZeltoAnchor>();
    anchorTemplate.SetActive(false);
    auto* anchors = a.s.Create("CloudAnchors").AddComponent<MultizeltoCloudAnchorController>();
    anchors->_anchorTemplate = &anchorTemplate;
    auto* placement = a.s.scene().FindObjectOfType<ExternalAssetController>(true);
    placement->Models = &a.s.scene().Find("Models")->transform();
    placement->_hidden = &a.s.Create("Hidden", &placement->gameObject()).transform();
    auto* signaling = a.s.Create("Signaling").AddComponent<Signaling>();
    signaling->WEBSOCKET_SERVER = hub.BaseUrl();
    a.Load();
    auto catalogue = ParseCatalogue(R"({"Products":[{"ProductId":"p1","GlobalProductId":"g1"}]})");
    ASSERT_TRUE(catalogue);
    WebAPI::Instance().api->PublishStore(BuildProductStore(catalogue.value(), false));

    // A looks down at the floor and sways until the floor plane is found.
    roomA->LookCamera(0, 50, 0);
    a.StartScan(true);
    int frame = 0;
    ASSERT_TRUE(a.s.RunUntil(
        [&] {
            if (frame++ % 60 == 0) roomA->MoveCamera({frame % 120 < 60 ? 0.3f : -0.3f, 0, 0}, 1);
            return !roomA->planes().empty() && a.ar->IsTracking();
        },
        20));
    a.s.StepFrames(30);

    // The hub session: B asks for A.
    bool connected = false;
    signaling->Setup([&](bool ok) { connected = ok; });
    signaling->StartConnect();
    ASSERT_TRUE(a.s.RunUntilReal([&] { return connected; }));
    HubPeer b(hub);
    ASSERT_TRUE(a.s.RunUntilReal([&] { return b.connected; }));
    b.StartSessionWith(signaling->SignalRConnectionId());
    ASSERT_TRUE(a.s.RunUntilReal([&] { return signaling->InRoom() && b.Idle(); }));
    signaling->canSyncProducts = true;

    // A hosts its anchor at the screen centre's floor.
    std::string cloudId;
    anchors->AcquireAnchor([&](const platform::ARAnchor& acquired) {
        anchors->PlaceHostAnchor(acquired, Signaling::HostingType::ARCORE_CLOUD_ANCHOR,
                                 [&](bool ok, const std::string& id) {
                                     if (ok) cloudId = id;
                                 });
    });
    ASSERT_TRUE(a.s.RunUntil([&] { return !cloudId.empty(); }, 10));
    auto* anchorA = a.s.scene().FindObjectOfType<MultiZeltoAnchor>();
    ASSERT_NE(anchorA, nullptr);
    MultiZelto::Instance().AnchorMultiZeltoTransformables(a.s.scene(), anchorA);

    // B stands elsewhere in the room and resolves it; its frame is level, with the anchor's heading.
    roomB->PlaceCamera({1.5f, 0, 0.5f}, -40, 35);
    roomB->Enable();
    for (int i = 0; i < 60; ++i) roomB->Update(1.0 / 60);
    std::optional<platform::ARAnchor> resolved;
    roomB->ResolveCloudAnchor(cloudId, [&](platform::ARCloudAnchorState state, std::optional<platform::ARAnchor> got) {
        if (state == platform::ARCloudAnchorState::Success) resolved = got;
    });
    for (int i = 0; i < 60 && !resolved; ++i) roomB->Update(1.0 / 60);
    ASSERT_TRUE(resolved);
    glm::mat4 frameB = glm::translate(glm::mat4(1), resolved->pose.position) *
                       glm::mat4_cast(engine::EulerToQuat({0, engine::QuatToEuler(resolved->pose.rotation).y, 0}));

    // A places a chair in front of the anchor; B reads its room value and puts it in its own frame.
    glm::vec3 where = anchorA->transform().position() + glm::vec3(0.4f, 0, 0.7f);
    auto* chair =
        placement->PlaceProductAt("p1", CATEGORYTYPE::NONE, where, glm::quat(1, 0, 0, 0), "", "", 0, 0, std::nullopt);
    ASSERT_NE(chair, nullptr);
    auto* shared = chair->GetComponent<MultiZeltoTransformable>();
    ASSERT_TRUE(a.s.RunUntilReal([&] {
        return !shared->UniqueId.empty() && hub.Room(signaling->RoomId()) &&
               hub.Room(signaling->RoomId())->Values.count(shared->UniqueId);
    }));
    auto record = Signaling::HubJsonEncoder::Read<Signaling::MultiZeltoProduct>(
        hub.Room(signaling->RoomId())->Values.at(shared->UniqueId));
    ASSERT_TRUE(record);
    glm::vec3 onB = glm::vec3(frameB * glm::vec4(record->pra, 1));
    EXPECT_LT(glm::distance(onB, chair->transform().position()), 0.001f)
        << "B shows the chair where A placed it, in the room";
}

}  // namespace
}  // namespace zelto::test
