/*
 * Checks the camera maths against a separately built matrix pipeline, then drives a scripted AR
 * service and the world map store. With the scripted service, a test first loads answers, hits or
 * planes, then makes its calls. Callbacks wait for Update, which also works out the new planes,
 * while raycasts and anchors answer at once. World maps need no Update at all: their callback runs
 * inside the call.
 */
#include "platform/ARService.h"
#include "platform/ScriptedARService.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace zelto::test {
namespace {

using namespace platform;

// Takes degrees. The right factor acts first, so the pitch turns about x and the yaw then about
// the world's y. A positive pitch turns +z towards -y, that is downwards.
glm::quat YawPitch(float yaw, float pitch) {
    return glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) *
           glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0));
}

TEST(ARServiceCameraTest, ScreenPointsRaysAndProjectionAgree) {
    struct Case {
        ARPose pose;
        glm::vec3 point;
    };
    // Every point lies in front of its camera, at depths of about 2, 2.48 and 1.47, so the
    // division by w and the ray comparison below are meaningful.
    const Case cases[] = {
        {{{0, 0, 0}, YawPitch(0, 0)}, {0.3f, -0.2f, 2}},
        {{{1, 0.5f, -2}, YawPitch(90, 30)}, {3, -1, -1.5f}},
        {{{0, 0, 0}, YawPitch(-45, 60)}, {-0.5f, -1.25f, 0.6f}},
    };
    for (auto& c : cases) {
        ARCameraFrame camera{c.pose, 60, {1080, 1920}};
        glm::vec3 screen = WorldToScreenPoint(camera, c.point);
        glm::vec3 toPoint = c.point - c.pose.position;
        // The z of a screen point is the depth along the view direction, not the distance: in the
        // first case 2, while the point is about 2.03 away.
        EXPECT_NEAR(screen.z, glm::dot(toPoint, c.pose.forward()), 1e-4f);

        // The engine's way: world to camera space (view along -z), then the projection.
        glm::mat4 world = glm::translate(glm::mat4(1), c.pose.position) * glm::mat4_cast(c.pose.rotation);
        // The pose looks along its own +z, so z is negated after the inverse. With the factors
        // swapped, the world would be mirrored instead of the camera's axes.
        glm::mat4 view = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(world);
        glm::vec4 clip = ProjectionMatrix(camera, 0.1f, 100) * view * glm::vec4(c.point, 1);
        EXPECT_NEAR(screen.x, (clip.x / clip.w + 1) * 540, 0.05f);
        EXPECT_NEAR(screen.y, (clip.y / clip.w + 1) * 960, 0.05f);

        glm::vec3 ray = ScreenPointToRay(camera, glm::vec2(screen));
        EXPECT_NEAR(glm::dot(ray, glm::normalize(toPoint)), 1, 1e-5f);
    }
    ARCameraFrame camera{{{0, 0, 0}, YawPitch(30, 20)}, 60, {1080, 1920}};
    EXPECT_NEAR(glm::dot(ScreenPointToRay(camera, {540, 960}), camera.pose.forward()), 1, 1e-6f);
    // The top edge of the screen lies half the vertical field of view above the view direction.
    EXPECT_NEAR(glm::degrees(std::acos(glm::dot(ScreenPointToRay(camera, {540, 1920}), camera.pose.forward()))), 30,
                1e-3f);
    // One unit behind the camera. Only the sign of z tells such a point from one in front.
    EXPECT_LE(WorldToScreenPoint(camera, -camera.pose.forward()).z, 0);
}

TEST(ScriptedARServiceTest, AnswersOnceOnALaterUpdate) {
    ScriptedARService service;
    service.SetAvailabilityAnswer(ARAvailability::SupportedVersionTooOld);
    service.SetInstallAnswer(ARInstallStatus::UserDeclined);
    std::vector<std::string> answers;
    // The install request is made while Update is delivering answers, so its own answer has to
    // wait for the following Update.
    service.CheckAvailability([&](ARAvailability a) {
        answers.push_back(ToString(a));
        service.RequestInstall(true, [&](ARInstallStatus s) { answers.push_back(ToString(s)); });
    });
    // No host answer has been set yet, hence ErrorServiceUnavailable with nothing appended for the
    // id.
    service.HostCloudAnchor(1, [&](ARCloudAnchorState s, std::string id) { answers.push_back(ToString(s) + id); });
    EXPECT_TRUE(answers.empty());

    service.Update(0.016);
    EXPECT_EQ(answers, (std::vector<std::string>{"SupportedVersionTooOld", "ErrorServiceUnavailable"}));
    service.SetCloudHostAnswer(ARCloudAnchorState::Success, "cloud-7");
    service.HostCloudAnchor(1, [&](ARCloudAnchorState s, std::string id) { answers.push_back(ToString(s) + id); });
    service.Update(0.016);
    service.Update(0.016);
    EXPECT_EQ(answers, (std::vector<std::string>{"SupportedVersionTooOld", "ErrorServiceUnavailable", "UserDeclined",
                                                 "Successcloud-7"}));
    EXPECT_EQ(service.availabilityChecks(), 1);
    EXPECT_EQ(service.installRequests(), std::vector<bool>{true});
}

TEST(ScriptedARServiceTest, RaycastsAnswerTheAskedHitTypesNearestFirst) {
    ScriptedARService service;
    ARHit far{{{0, -1.25f, 3}, {}}, 3.4f, 2, ARHitFlags::PlaneWithinInfinity};
    ARHit bound{{{0, -1.25f, 1}, {}}, 1.6f, 1, ARHitFlags::PlaneWithinBounds};
    ARHit point{{{0, -1, 1}, {}}, 1.4f, 900, ARHitFlags::FeaturePoint};
    service.SetHits({far, bound, point});

    // The hits were set farthest first. The mask drops the feature point, and 1.6 then comes
    // before 3.4, giving trackables 1 and 2.
    auto hits = service.Raycast(glm::vec2(540, 960), ARHitFlags::PlaneWithinBounds | ARHitFlags::PlaneWithinInfinity);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].trackable, 1);
    EXPECT_EQ(hits[1].trackable, 2);
    // The ray is not traced: five units down from height 10 ends at 5, yet the scripted hit at
    // height -1 is returned.
    EXPECT_EQ(service.Raycast({0, 10, 0}, {0, -1, 0}, 5, ARHitFlags::FeaturePoint).at(0).trackable, 900);
    ASSERT_EQ(service.raycasts().size(), 2u);
    EXPECT_TRUE(service.raycasts()[0].fromScreen);
    EXPECT_EQ(service.raycasts()[1].flags, ARHitFlags::FeaturePoint);
    EXPECT_EQ(service.raycasts()[1].maxDistance, 5);

    // Planes count as new in the frame after the one that first listed them.
    auto plane = [](ARTrackableId id) {
        ARPlane p;
        p.id = id;
        return p;
    };
    service.SetPlanes({plane(1)});
    service.Update(0.016);
    EXPECT_EQ(service.newPlanes().size(), 1u);
    // The new list replaces the old one, and only ids absent from the previous Update count as
    // new, here 2.
    service.SetPlanes({plane(1), plane(2)});
    service.Update(0.016);
    ASSERT_EQ(service.newPlanes().size(), 1u);
    EXPECT_EQ(service.newPlanes()[0].id, 2);
    service.Update(0.016);
    EXPECT_TRUE(service.newPlanes().empty());

    EXPECT_FALSE(service.CreateAnchor(1, {}).ok()) << "not tracking";
    service.SetStatus(ARSessionStatus::Tracking);
    auto anchor = service.CreateAnchor(1, bound.pose);
    ASSERT_TRUE(anchor.ok());
    EXPECT_EQ(service.GetAnchor(*anchor)->pose.position, bound.pose.position);
    EXPECT_TRUE(service.RemoveAnchor(*anchor));
    EXPECT_FALSE(service.RemoveAnchor(*anchor));
}

TEST(ARServiceWorldMapsTest, GiveNoMapOnThisPlatform) {
    TempDataDir dir;
    ARWorldMaps maps;
    int calls = 0;
    // A map would add 10 and its absence adds 1, so a total of 1 proves both a single call and no
    // map.
    maps.GetCurrentWorldMap([&](std::optional<ARWorldMap> map) { calls += map ? 10 : 1; });
    EXPECT_EQ(calls, 1) << "at once, with no map";
    EXPECT_EQ(maps.mappingStatus(), ARWorldMappingStatus::NotAvailable);
    EXPECT_FALSE(maps.Save(ARWorldMap{}, dir.path() / "room.worldmap").ok());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "room.worldmap"));
    EXPECT_FALSE(maps.Load(dir.Write("old.worldmap", "bytes")));
    ARWorldMap received = maps.FromBytes({1, 2, 3});
    EXPECT_FALSE(received.native);
    EXPECT_EQ(received.bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(maps.ToPlatformMap(received));
}

}  // namespace
}  // namespace zelto::test
