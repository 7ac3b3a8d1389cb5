#pragma once

// The floor search and the touch placer written for a phone AR platform that reports plane anchors and
// answers hit tests. This platform's AR service does neither: `PlaneAnchors` is its stand-in, whose
// events nothing raises and whose hit test finds nothing unless a test sets one, so these parts stay
// inert. `FloorSearcher` keeps the known planes as `FloorSpecs` (the anchor's right-handed pose turned
// left-handed); `FloorSpawner` shows an element per plane; `PortalARPlacer` moves the showroom to the
// floor under the screen centre until a touch places it. Main thread.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zelto {

class Portal;

// A plane the AR platform found: its id, world transform (right-handed, column-major) and extent.
struct PlaneAnchor {
    std::string identifier;
    glm::mat4 transform{1.f};
    glm::vec3 extent{0.f};
};

struct ARHitResult {
    glm::mat4 worldTransform{1.f};
    float distance = 0;
};

enum class ARHitTestResultType { EstimatedHorizontalPlane, ExistingPlaneUsingExtent };

// The AR platform's plane events and hit test, as far as this platform has them.
struct PlaneAnchors {
    static inline engine::Event<void(const PlaneAnchor&)> AnchorAdded, AnchorUpdated, AnchorRemoved;
    using HitTest = std::function<std::vector<ARHitResult>(glm::vec2 viewportPoint, ARHitTestResultType type)>;
    // Empty: no results, as on this platform.
    static inline HitTest hitTest;
};

class FloorSpecs {
public:
    engine::Event<void()> OnUpdate;

    explicit FloorSpecs(PlaneAnchor anchor) : anchor_(std::move(anchor)) {}

    const PlaneAnchor& anchor() const { return anchor_; }
    void UpdateAnchor(PlaneAnchor anchor);
    glm::vec4 Color() const { return _color; }
    void SetColor(glm::vec4 color);

    glm::vec3 Position() const;
    glm::quat Rotation() const;
    glm::vec3 Scale() const { return anchor_.extent; }
    float FillArea() const { return anchor_.extent.x * anchor_.extent.y; }

    // 1 when x lies higher, -1 when lower, 0 when level.
    static int SortByY(const FloorSpecs& x, const FloorSpecs& y);
    static glm::quat QuaternionFromMatrix(const glm::mat4& m);

private:
    PlaneAnchor anchor_;
    glm::vec4 _color{0, 0, 0, 1};
};

class FloorSearcher {
public:
    engine::Event<void(FloorSpecs&)> OnAddAnchor, OnBeforeRemoveAnchor, OnUpdateAnchor;

    static FloorSearcher& Instance();

    void Init();
    void AddAnchor(const PlaneAnchor& anchor);
    void UpdateAnchor(const PlaneAnchor& anchor);
    void RemoveAnchor(const PlaneAnchor& anchor);
    void Destroy();
    std::vector<std::shared_ptr<FloorSpecs>> GetAllPlanes() const;
    bool IsInitialized() const { return _isInitialized; }
    int NumOfAnchors() const { return numOfAnchors_; }
    void AddDebugPlanes(int) {}

private:
    std::map<std::string, std::shared_ptr<FloorSpecs>> planeAnchorMap;
    bool _isInitialized = false;
    int numOfAnchors_ = 0;
    engine::ConnectionSet platform_;
};

class FloorSpanElement : public engine::Behaviour {
    ENGINE_COMPONENT(FloorSpanElement)

public:
    const std::shared_ptr<FloorSpecs>& specs() const { return specs_; }
    virtual void SetSpecs(std::shared_ptr<FloorSpecs> specs);
    void UpdateToSpecs();

    void OnDestroy() override { update_.reset(); }

private:
    std::shared_ptr<FloorSpecs> specs_;
    engine::Connection update_;
};

class FloorSpawner : public engine::Behaviour {
    ENGINE_COMPONENT(FloorSpawner)

public:
    engine::Event<void(FloorSpanElement&)> OnNewSpawned, OnSpawnRemoved;
    engine::Ref<FloorSpanElement> elementTemplate;

    void OnNewFloor(FloorSpecs& plane);
    void OnBeforeRemoveAnchor(FloorSpecs& plane);
    std::vector<FloorSpanElement*> GetAllElements() const;
    static int SortByY(const FloorSpanElement& x, const FloorSpanElement& y);

    void Awake() override;
    void OnDestroy() override { hooks_.Clear(); }

private:
    std::map<std::string, engine::Ref<FloorSpanElement>> _floors;
    std::minstd_rand colours_{7};
    engine::ConnectionSet hooks_;
};

class PortalARPlacer : public engine::Behaviour {
    ENGINE_COMPONENT(PortalARPlacer)

public:
    bool useExtents = true;
    float delayAfterShake = 1;

    bool IsPlacingPortal() const { return _positioningPortal; }
    bool IsPortalPlaced() const { return _isPortalPlaced; }
    void PlacePortal();
    void MovePortalToMiddleOfScreen();
    bool HitTestWithResultType(glm::vec2 point, ARHitTestResultType type);

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine WaitForDelay();

    bool _isPortalPlaced = false;
    bool _positioningPortal = false;
    engine::Ref<Portal> _portalRef;
};

class PortalDownloader : public engine::Behaviour {
    ENGINE_COMPONENT(PortalDownloader)
};

}  // namespace zelto
