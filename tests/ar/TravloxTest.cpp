/*
 * Checks the layer between the AR service and the rest of the application: how service statuses,
 * planes, points, hits, light and camera pictures are translated, and which events follow. The
 * tests script the service, start the session with StartSession and compare what Travlox answers
 * with what the service was told or asked. The order matters, since planes and hits are withheld
 * until the session has started and is tracking, while several values are taken over during a
 * frame.
 */
#include "ar/Travlox.h"
#include "tests/ar/ScanFixture.h"
#include "engine/Application.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

using platform::ARSessionStatus;
using TS = Travlox::TrackingState;

// The last case casts 77, a value outside the named statuses, and expects it to count as tracking.
// Changing that default would change how unknown statuses behave.
TEST(TravloxTest, MapsEveryServiceStatusAsThePlatformReportsIt) {
    struct Case {
        ARSessionStatus status;
        TS expected;
    };
    for (auto c :
         std::vector<Case>{{ARSessionStatus::None, TS::NotInitialized},
                           {ARSessionStatus::Initializing, TS::NotInitialized},
                           {ARSessionStatus::Tracking, TS::ConnectedWithTracking},
                           {ARSessionStatus::LostTracking, TS::ConnectedWithoutTracking_Misc},
                           {ARSessionStatus::NotTracking, TS::ConnectedWithoutTracking_Misc},
                           {ARSessionStatus::FatalError, TS::FailedToConnect_Misc},
                           {ARSessionStatus::ServiceAppNotAvailable, TS::FailedToConnect_PermissionRejected},
                           {ARSessionStatus::CameraPermissionNotGranted, TS::FailedToConnect_PermissionRejected},
                           {ARSessionStatus::ConfigurationNotSupported, TS::FailedToConnect_InvalidConfiguration},
                           {static_cast<ARSessionStatus>(77), TS::ConnectedWithTracking}})
        EXPECT_EQ(Travlox::MapStatus(c.status), c.expected) << static_cast<int>(c.status);
}

TEST(TravloxTest, ALossTakesTheReasonTheServiceGives) {
    ScanScene w;
    w.Track({FloorPlane(1, -1.2f)});
    w.ar->StartSession();
    w.s.StepFrames(2);
    using Reason = platform::ARTrackingFailureReason;
    struct Case {
        Reason reason;
        TS state;
        bool dark;
    };
    // Poor light has no tracking state of its own. It shares the Misc state with a loss without a
    // reason, and TooDark is what tells the two apart.
    for (Case c : {Case{Reason::None, TS::ConnectedWithoutTracking_Misc, false},
                   Case{Reason::ExcessiveMotion, TS::ConnectedWithoutTracking_ExcessiveMotion, false},
                   Case{Reason::InsufficientFeatures, TS::ConnectedWithoutTracking_NotEnoughFeatures, false},
                   Case{Reason::InsufficientLight, TS::ConnectedWithoutTracking_Misc, true}}) {
        // No frame is stepped here: the state and the darkness flag are worked out when asked for.
        w.service.SetStatus(ARSessionStatus::LostTracking, c.reason);
        EXPECT_EQ(w.ar->GetTrackingState(), c.state);
        EXPECT_EQ(w.ar->TooDark(), c.dark);
    }
    w.service.SetStatus(ARSessionStatus::Tracking, Reason::InsufficientFeatures);
    EXPECT_EQ(w.ar->GetTrackingState(), TS::ConnectedWithTracking) << "a reason means nothing while tracking";
}

TEST(TravloxTest, BeforeTheSessionStartsNothingTracksButTheFrameEventsFireInOrder) {
    ScanScene w;
    // The service already has a plane and tracks, so the empty answers below come from the session
    // not having been started.
    w.Track({FloorPlane(1, -1.2f)});
    std::vector<std::string> order;
    auto a = Travlox::ARFrameUpdatedEvent.Subscribe([&] { order.push_back("frame"); });
    auto b = Travlox::ARSessionTrackingChangedEvent.Subscribe([&] { order.push_back("tracking"); });
    auto c = Travlox::ARAnchorUpdatedEvent.Subscribe([&] { order.push_back("anchor"); });
    w.s.StepFrames(1);
    EXPECT_EQ(w.ar->GetTrackingState(), TS::NotInitialized);
    EXPECT_FALSE(w.ar->IsConnected());
    EXPECT_TRUE(w.ar->GetPlanes().empty());
    // The frame and anchor events fire even without a session. The tracking event is missing
    // because the state has not changed.
    EXPECT_EQ(order, (std::vector<std::string>{"frame", "anchor"}));

    order.clear();
    w.ar->StartSession();
    w.s.StepFrames(2);
    // The change is raised once, in the first frame after it.
    EXPECT_EQ(order, (std::vector<std::string>{"frame", "tracking", "anchor", "frame", "anchor"}));
    EXPECT_EQ(w.ar->GetPlanes().size(), 1u);
}

TEST(TravloxTest, StartsOnceWithTheConfigurationAndAdvancesTheServiceEveryFrame) {
    ScanScene w;
    LogCapture log;
    int started = 0;
    auto c = Travlox::ARSessionStartedEvent.Subscribe([&] { ++started; });
    // The configuration is altered before the start because StartSession is what hands it to the
    // service.
    w.ar->config->planeDetection = ARPlaneDetection::None;
    w.ar->config->enableLightEstimation = false;
    w.ar->StartSession();
    // The second start logs a warning and goes no further: one started event, one configuration
    // and one enable call in total.
    w.ar->StartSession();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(log.Count(engine::LogType::Warning, "Attempting to start already-started AR session!"), 1u);
    ASSERT_EQ(w.service.configs().size(), 1u);
    EXPECT_EQ(w.service.configs()[0].planeFinding, platform::ARPlaneFindingMode::Disabled);
    EXPECT_FALSE(w.service.configs()[0].lightEstimation);
    EXPECT_EQ(w.service.enableCalls(), 1);

    // The service has been updated in earlier frames, so the three expected updates are counted
    // from here.
    int before = w.service.updates();
    platform::ARCameraFrame frame;
    frame.pose.position = {1, 1.5f, -2};
    frame.verticalFieldOfView = 48;
    w.service.SetCamera(frame);
    w.s.StepFrames(3);
    EXPECT_EQ(w.service.updates(), before + 3);
    EXPECT_EQ(w.ar->Camera->transform().position(), glm::vec3(1, 1.5f, -2));
    EXPECT_FLOAT_EQ(w.ar->Camera->fieldOfView, 48);
}

TEST(TravloxTest, WithoutAConfigTheSessionStillStartsAndTheErrorIsLogged) {
    ScanScene w;
    LogCapture log;
    w.ar->config.reset();
    w.ar->StartSession();
    EXPECT_EQ(log.Count(engine::LogType::Error, "No config file selected in Travlox!"), 1u);
    // Nothing was configured, yet the service is enabled: a missing configuration is reported as
    // an error but does not stop the start.
    EXPECT_TRUE(w.service.configs().empty());
    EXPECT_TRUE(w.service.enabled());
}

TEST(TravloxTest, SkyIntensityFollowsTheLightCurve) {
    struct Case {
        float pixel, sky;
    };
    // At 0.0126 the curve has come down to zero, and darker input stays there instead of turning
    // negative.
    for (auto c : std::vector<Case>{{0.09f, 0.0301f}, {1.0f, 1.519f}, {0.0126f, 0.f}, {0.f, 0.f}})
        EXPECT_NEAR(Travlox::SkyIntensityOf(c.pixel), c.sky, 0.0005f) << c.pixel;
    // The two inputs fall on either side of 0.18, where one formula takes over from the other. A
    // gap there would show as a jump in brightness.
    EXPECT_NEAR(Travlox::SkyIntensityOf(0.18f), Travlox::SkyIntensityOf(0.18f * 1.00001f), 1e-3f);  // branches meet

    ScanScene w;
    w.ar->StartSession();
    w.s.StepFrames(1);
    EXPECT_FLOAT_EQ(w.ar->SkyIntensity(), 1);  // no valid estimate yet
    w.service.SetLightEstimate({true, 0.09f});
    w.s.StepFrames(1);
    float lit = w.ar->SkyIntensity();
    EXPECT_NEAR(lit, 0.0301f, 0.0005f);
    // This estimate is marked invalid, so its 0.9 has to be ignored and the last valid intensity
    // kept. Before any valid estimate that value is 1.
    w.service.SetLightEstimate({false, 0.9f});
    w.s.StepFrames(1);
    EXPECT_FLOAT_EQ(w.ar->SkyIntensity(), lit);
    EXPECT_FLOAT_EQ(w.ar->SkyTemperature(), 6500);
}

TEST(TravloxTest, PlanesAndPointsAreThoseTrackedAndUpwardFacing) {
    ScanScene w;
    w.ar->StartSession();
    // Two planes are there to be dropped: one faces down, the other faces up but is no longer
    // tracked. Plane 1 alone passes both conditions.
    auto down = FloorPlane(2, 2.4f);
    down.type = platform::ARPlaneType::HorizontalDownwardFacing;
    auto stopped = FloorPlane(3, -1.3f);
    stopped.trackingState = platform::ARTrackingState::Stopped;
    w.Track({FloorPlane(1, -1.2f), down, stopped});
    // The points have four components. The fourth is left out of the result, whatever its value.
    w.service.SetPointCloud({{1, 2, 3, 0.5f}, {4, 5, 6, 1}});
    auto planes = w.ar->GetPlanes();
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_FLOAT_EQ(planes[0].position.y, -1.2f);
    EXPECT_EQ(planes[0].anchorId, "");
    EXPECT_EQ(w.ar->GetPointCloudData(), (std::vector<glm::vec3>{{1, 2, 3}, {4, 5, 6}}));

    // The service still holds the plane and the points. They are withheld as soon as tracking is
    // lost.
    w.service.SetStatus(ARSessionStatus::LostTracking);
    EXPECT_TRUE(w.ar->GetPlanes().empty());
    EXPECT_TRUE(w.ar->GetPointCloudData().empty());
}

TEST(TravloxTest, HitTestsAnswerOnlyWhileTrackingWithTheConvertedFlag) {
    ScanScene w;
    w.ar->StartSession();
    platform::ARHit hit;
    hit.pose.position = {0.5f, -1.2f, 2};
    hit.trackable = 1;
    hit.type = platform::ARHitFlags::PlaneWithinBounds;
    w.service.SetHits({hit});

    // Filled with 9 so that the reset to zero on a failed hit test can be seen. The service must
    // not even be asked while nothing tracks.
    glm::vec3 p{9.f};
    EXPECT_FALSE(w.ar->HitTestPoint({540, 960}, p, Travlox::HitFilterType::BoundPlane));
    EXPECT_EQ(p, glm::vec3(0.f));
    EXPECT_TRUE(w.service.raycasts().empty());

    w.Track({FloorPlane(1, -1.2f)});
    EXPECT_TRUE(w.ar->HitTestPoint({540, 960}, p, Travlox::HitFilterType::BoundPlane));
    EXPECT_EQ(p, hit.pose.position);

    struct Case {
        Travlox::HitFilterType filter;
        platform::ARHitFlags flag;
    };
    // Filter value 3 has no name. It is logged as an error and then treated like BoundPlane, so
    // the cast still takes place.
    LogCapture log;
    for (auto c :
         std::vector<Case>{{Travlox::HitFilterType::FeaturePoint, platform::ARHitFlags::FeaturePoint},
                           {Travlox::HitFilterType::InfinitePlane, platform::ARHitFlags::PlaneWithinInfinity},
                           {Travlox::HitFilterType::BoundPlane, platform::ARHitFlags::PlaneWithinBounds},
                           {static_cast<Travlox::HitFilterType>(3), platform::ARHitFlags::PlaneWithinBounds}}) {
        (void)w.ar->HitTestPoint({1, 1}, p, c.filter);
        EXPECT_EQ(w.service.raycasts().back().flags, c.flag);
    }
    EXPECT_EQ(log.Count(engine::LogType::Error, "Hit filter 3 not recognised!"), 1u);
}

TEST(TravloxTest, DistanceHitTestCastsDownFromTwoMetresBeforeTheCamera) {
    ScanScene w;
    w.ar->StartSession();
    w.Track({FloorPlane(1, -1.2f)});
    platform::ARCameraFrame frame;
    // Two metres along +z from (3, 1, -4) is (3, 1, -2). The ray starts 10 m above that point, at
    // (3, 11, -2), and goes straight down, so it also finds a floor that lies higher than the
    // camera.
    frame.pose.position = {3, 1, -4};  // the camera looks along +z
    w.service.SetCamera(frame);
    platform::ARHit hit;
    hit.pose.position = {3, -1.2f, -2};
    hit.type = platform::ARHitFlags::PlaneWithinInfinity;
    w.service.SetHits({hit});

    glm::vec3 p;
    ASSERT_TRUE(w.ar->HitTestDistanceFromCamera(p, Travlox::HitFilterType::InfinitePlane));
    EXPECT_EQ(p, hit.pose.position);
    const auto& call = w.service.raycasts().back();
    EXPECT_FALSE(call.fromScreen);
    EXPECT_NEAR(glm::distance(call.origin, glm::vec3(3, 11, -2)), 0, 1e-5f);
    EXPECT_EQ(call.direction, glm::vec3(0, -1, 0));
}

TEST(TravloxTest, EachHitTestReplacesThePlacementAnchorAndLevelsTheTransform) {
    ScanScene w;
    w.ar->StartSession();
    w.Track({FloorPlane(1, -1.2f)});
    w.s.StepFrames(1);
    platform::ARHit hit;
    hit.pose.position = {1, -1.2f, 2};
    hit.trackable = 1;
    hit.type = platform::ARHitFlags::PlaneWithinBounds;
    w.service.SetHits({hit});
    int added = 0;
    auto c = Travlox::ARAnchorAddedEvent.Subscribe([&] { ++added; });
    auto& target = w.s.Create("Target");

    ASSERT_TRUE(w.ar->HitTest({540, 960}, target.transform(), Travlox::HitFilterType::BoundPlane));
    // The reference turns false once its object has been destroyed, which lets the test see that
    // the first anchor did not survive the second hit test.
    engine::Ref<engine::GameObject> first = w.ar->PlacementAnchor();
    ASSERT_TRUE(w.ar->HitTest({540, 960}, target.transform(), Travlox::HitFilterType::BoundPlane));
    w.s.StepFrames(1);
    EXPECT_EQ(added, 2);
    EXPECT_FALSE(first);  // destroyed before the second was made
    // The service holds one anchor after two hit tests, so the replaced one was removed there as
    // well and anchors do not pile up.
    EXPECT_EQ(w.service.anchors().size(), 1u);
    EXPECT_EQ(target.transform().parent(), &w.ar->PlacementAnchor()->transform());
    EXPECT_NEAR(glm::distance(target.transform().position(), hit.pose.position), 0, 1e-4f);
    // Euler angles run from 0 to 360, so a pitch a hair below zero reads as nearly 360. For
    // 359.9995 the smaller of the two values is 0.0005, which passes.
    float pitch = target.transform().eulerAngles().x;
    EXPECT_NEAR(std::min(pitch, 360 - pitch), 0, 1e-3f);

    w.service.SetStatus(ARSessionStatus::LostTracking);
    EXPECT_FALSE(w.ar->HitTest({540, 960}, target.transform(), Travlox::HitFilterType::BoundPlane));
}

TEST(TravloxTest, SupportCheckAnswersFromTheServiceAndInstallsWhenAsked) {
    using A = platform::ARAvailability;
    using I = platform::ARInstallStatus;
    using S = Travlox::SupportedState;
    struct Case {
        A availability;
        I install;
        S expected;
        size_t installs;
    };
    // An installation is requested just for the two cases in which the device is capable but the
    // software is missing or too old. The user's answer then decides between Supported and
    // SupportedButSoftwareNotInstalled.
    for (auto c :
         std::vector<Case>{{A::SupportedInstalled, I::Success, S::Supported, 0},
                           {A::SupportedNotInstalled, I::Success, S::Supported, 1},
                           {A::SupportedVersionTooOld, I::UserDeclined, S::SupportedButSoftwareNotInstalled, 1},
                           {A::UnsupportedDeviceNotCapable, I::Success, S::NotSupported, 0},
                           {A::UnknownTimedOut, I::Success, S::NotSupported, 0}}) {
        ScanScene w;
        w.service.SetAvailabilityAnswer(c.availability);
        w.service.SetInstallAnswer(c.install);
        std::vector<S> answers;
        w.ar->CheckSupport([&](S s) { answers.push_back(s); });
        // The answer arrives over several frames. Comparing the whole list afterwards also shows
        // that the callback ran exactly once.
        w.s.StepFrames(3);
        EXPECT_EQ(answers, std::vector<S>{c.expected}) << static_cast<int>(c.availability);
        EXPECT_EQ(w.ar->IsSupported(), c.expected);
        // This has to stop the test on a mismatch, because the first request is indexed below.
        ASSERT_EQ(w.service.installRequests().size(), c.installs);
        if (c.installs) {
            EXPECT_TRUE(w.service.installRequests()[0]);
        }
    }
}

TEST(TravloxTest, BackgroundTextureIsTheCameraPicture) {
    ScanScene w(false);  // the screen size is read when the scene wakes
    engine::Screen::width = 4;
    engine::Screen::height = 2;
    w.Load();
    // Three bytes per pixel without padding: 4 x 2 x 3 = 24. The first three are the pixel at (0,
    // 0), and the texture adds an alpha of 255.
    platform::ARCameraImage image{4, 2, std::vector<uint8_t>(4 * 2 * 3, 0)};
    image.rgb[0] = 200, image.rgb[1] = 10, image.rgb[2] = 20;
    w.service.SetCameraImage(image);
    auto texture = w.ar->GetBackgroundTexture2D();
    // The screen size is static, so it is put back before the assertions. A failing one would
    // leave the test early and hand the 4 x 2 screen to those that follow.
    engine::Screen::width = 1080;
    engine::Screen::height = 1920;
    ASSERT_EQ(texture->width(), 4);
    ASSERT_EQ(texture->height(), 2);
    EXPECT_EQ(texture->GetPixel(0, 0), (engine::Color32{200, 10, 20, 255}));
    EXPECT_EQ(texture->GetPixel(3, 1), (engine::Color32{0, 0, 0, 255}));
}

}  // namespace
}  // namespace zelto::test
