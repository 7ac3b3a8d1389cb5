#pragma once

// The app's layer over the phone's AR service; everything else reaches the AR service only through it.
// It starts the session, maps the service status to TrackingState, answers hit tests and plane and point
// queries, keeps the one placement anchor, turns the light estimate into a sky intensity and raises the
// per-frame events that drive the floor scan. The scene's assembly hands it its service (`Service`);
// each frame it advances the service first and copies the tracked camera onto `Camera`.
//
// Scene singleton (the newest instance is the registered one); main thread only.

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Texture2D.h"
#include "platform/ARService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace zelto {

class PointCloudEmitter;

enum class ARAlignment { Gravity = 0, GravityAndHeading = 1, Camera = 2 };
enum class ARPlaneDetection { None = 0, Horizontal = 1, Vertical = 2, HorizontalAndVertical = 3 };

// The settings asset of the session.
struct TravloxConfig {
    ARAlignment alignment = ARAlignment::Gravity;  // not used on this platform
    ARPlaneDetection planeDetection = ARPlaneDetection::Horizontal;
    bool enableLightEstimation = true;
};

class Travlox : public engine::Behaviour {
    ENGINE_COMPONENT(Travlox)

public:
    enum class TrackingState {
        NotInitialized = 0,
        ConnectedWithTracking = 1,
        ConnectedWithoutTracking_ExcessiveMotion = 2,
        ConnectedWithoutTracking_NotEnoughFeatures = 3,
        ConnectedWithoutTracking_Misc = 4,
        FailedToConnect_InvalidConfiguration = 5,
        FailedToConnect_PermissionRejected = 6,
        FailedToConnect_Misc = 7,
        Relocalizing = 8,
    };
    enum class HitFilterType : int64_t { FeaturePoint = 1, InfinitePlane = 2, BoundPlane = 4 };
    enum class ARAPI { None = 0, ARCore = 1, ARKit = 2, ARKit2 = 3 };
    enum class SupportedState { NotSupported = 0, SupportedButSoftwareNotInstalled = 1, Supported = 2, NotChecked = 3 };

    struct ARPlane {
        glm::quat rotation{1.f, 0.f, 0.f, 0.f};
        glm::vec3 position{0.f};
        std::string anchorId;  // always empty here
    };

    static inline Travlox* Instance = nullptr;

    // Static events, raised on the main thread. Six of them are never raised on this platform.
    static inline engine::Event<void()> ARFrameUpdatedEvent;
    static inline engine::Event<void()> ARSessionTrackingChangedEvent;
    static inline engine::Event<void()> ARAnchorUpdatedEvent;
    static inline engine::Event<void()> ARAnchorAddedEvent;
    static inline engine::Event<void()> ARSessionStartedEvent;
    static inline engine::Event<void()> ARAnchorRemovedEvent;
    static inline engine::Event<void()> ARUserAnchorAddedEvent;
    static inline engine::Event<void()> ARUserAnchorUpdatedEvent;
    static inline engine::Event<void()> ARUserAnchorRemovedEvent;
    static inline engine::Event<void(const std::string&)> ARSessionFailedEvent;
    static inline engine::Event<void()> ARSessionInterruptedEvent;
    static inline engine::Event<void()> ARSessioninterruptionEndedEvent;

    // Scene settings.
    platform::ARService* Service = nullptr;  // owned by the scene's assembly, outlives the wrapper
    std::shared_ptr<TravloxConfig> config;
    bool startOnAwake = true;
    // ARCore templates: instantiated at wake-up when set. The camera manager holds the AR camera, the
    // point cloud a PointCloudEmitter, the plane visualisation a PlaneVisualizationManager.
    engine::Ref<engine::GameObject> ARCoreCameraManagerTemplate;
    engine::Ref<engine::GameObject> ARCorePointCloudTemplate;
    engine::Ref<engine::GameObject> ARCorePlaneVisualizationTemplate;

    // The AR camera: the first camera below the camera manager instance, or else below the wrapper.
    engine::Camera* Camera = nullptr;
    PointCloudEmitter* PointCloudParticleSystem = nullptr;
    ARAPI API = ARAPI::None;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    float SkyTemperature() const { return skyTemperature_; }
    float SkyIntensity() const { return skyIntensity_; }
    SupportedState IsSupported() const { return isSupported_; }
    TrackingState GetTrackingState() const;
    // Not tracking because the camera sees too little light (no tracking state of its own).
    bool TooDark() const;
    std::vector<ARPlane> GetPlanes() const;
    std::vector<glm::vec3> GetPointCloudData() const;
    bool SessionStarted() const { return sessionStarted_; }

    void StartSession();
    void RestartAR(bool resetWorldMap);
    void PauseAR() {}
    void CheckSupport(std::function<void(SupportedState)> callback);
    void ResetSupportCheck() { isSupported_ = SupportedState::NotChecked; }
    void SetAPI() { API = ARAPI::ARCore; }

    bool IsTracking() const { return IsTracking(GetTrackingState()); }
    static bool IsTracking(TrackingState s) { return s == TrackingState::ConnectedWithTracking; }
    bool IsTrackingOrRelocalizing() const { return IsTrackingOrRelocalizing(GetTrackingState()); }
    static bool IsTrackingOrRelocalizing(TrackingState s) {
        return s == TrackingState::ConnectedWithTracking || s == TrackingState::Relocalizing;
    }
    bool IsConnected() const { return IsConnected(GetTrackingState()); }
    static bool IsConnected(TrackingState s) {
        return s >= TrackingState::ConnectedWithTracking && s <= TrackingState::ConnectedWithoutTracking_Misc;
    }
    bool ConnectionFailed() const { return ConnectionFailed(GetTrackingState()); }
    static bool ConnectionFailed(TrackingState s) {
        return s >= TrackingState::FailedToConnect_InvalidConfiguration && s <= TrackingState::FailedToConnect_Misc;
    }
    bool IsRelocalizing() const { return GetTrackingState() == TrackingState::Relocalizing; }

    bool HitTestPoint(glm::vec2 screenPoint, glm::vec3& resultPoint, HitFilterType filter) const;
    bool HitTestDistanceFromCamera(glm::vec3& resultPoint, HitFilterType filter) const;
    bool HitTest(glm::vec2 screenPoint, engine::Transform& hit, HitFilterType filter);

    // The camera picture now, as a new texture the caller owns.
    std::unique_ptr<engine::Texture2D> GetBackgroundTexture2D() const;
    // The iOS world-mapping status; never available here.
    platform::ARWorldMappingStatus GetWorldMappingStatus() const {
        return platform::ARWorldMappingStatus::NotAvailable;
    }

    // The placement anchor's object (at most one), for code that parents to it.
    engine::GameObject* PlacementAnchor() const { return anchorObject_.get(); }

    // The service's session status mapped as the wrapper reports it (exposed for the tests' table).
    static TrackingState MapStatus(platform::ARSessionStatus status);
    static std::string_view NameOf(TrackingState state);
    static platform::ARHitFlags ToServiceFlag(HitFilterType filter);
    // Sky intensity of a valid light estimate's pixel intensity.
    static float SkyIntensityOf(float pixelIntensity);

private:
    void SetConfig();
    void CopyCamera();
    void UpdateLightEstimate();
    bool Tracking() const;
    engine::GameObject* Instantiate(engine::GameObject& source, engine::Transform* parent);

    float skyTemperature_ = 6500;
    float skyIntensity_ = 1;
    TrackingState lastTrackingState_ = TrackingState::NotInitialized;
    bool ios_ = false;
    bool configApplied_ = false;
    bool sessionStarted_ = false;
    bool sessionEnabled_ = false;  // the AR session component's enabled flag
    SupportedState isSupported_ = SupportedState::NotChecked;
    std::function<void(SupportedState)> supportCallback_;
    engine::GameObject* cameraManager_ = nullptr;
    engine::Ref<engine::GameObject> anchorObject_;
    platform::ARAnchorId anchorId_ = 0;
    glm::ivec2 captureSize_{0};
};

}  // namespace zelto
