#pragma once

// Taking hold of a placed product and moving it. A press on a product selects it (colour-ID picking,
// confirmed by a physics ray), which grounds the product that was active, lifts the new one into the float
// view and makes it the hub's active product; one finger then drags it over a plane through the grab
// point at the height of the floor it stands on, two fingers turn it about its vertical axis, and when the
// scanned floor under it moves, it glides to the new height. Releasing ends the hold; a quick release on
// a recorded press returns to the live view, which sets the product down. It also keeps the scene's one
// selection circle under the active product and answers floor hit tests for the rest of the app.
//
// The press and release entries are bound to the pointer events of the AR view's touch surface. Scene
// singleton on the Models root; main thread.

#include "ar/Travlox.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "placement/DetectTouchMovement.h"

#include <memory>
#include <vector>

namespace zelto {

class UniqueObjectRoot;

enum class CHECKARTYPEGROUND { NONE = 0, GROUND = 1, OTHER = 2 };

class ObjectManipulationController : public engine::Behaviour {
    ENGINE_COMPONENT(ObjectManipulationController)

public:
    static inline ObjectManipulationController* instance = nullptr;
    static inline engine::Event<void()> OnPointerDown;
    static inline engine::Event<void()> OnPointerUp;

    static constexpr float kLongPress = 0.5f;     // seconds
    static constexpr float kQuickRelease = 0.5f;  // seconds
    static constexpr float kGlideSeconds = 0.35f;
    static constexpr float kNewPlaneHeight = 0.4f;  // a floor this much higher or lower starts a glide
    static constexpr float kNearFloor = 0.3f;

    // Scene settings.
    engine::Ref<engine::GameObject> GroundPlane;
    engine::Ref<engine::GameObject> SelectionCircle;
    // The largest distance of a dragged product from the point at height 0 under the camera, in scene
    // units; zero or less: no limit.
    float MaxDistance = 10;
    bool Draggable = true;
    bool Rotatable = true;

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    // Touch-surface entries.
    void ValidRay();
    void KillValidRay();
    void BeginDrag() { dragging = true; }
    void EndDrag() { dragging = false; }
    void Dragging() {}
    void Deselect();

    // Makes child's container the manipulated one, grounding another active product first and lifting
    // the new one into the float view; null ends the manipulation and leaves the hub's active container.
    void ToggleManupulation(engine::Transform* child);
    // Picks under touch 0 and selects what it finds.
    void OnObjectRootClick(bool longPress);

    // A marker at the floor point under the screen point (the centre when either coordinate is -1 or
    // less), its height set to the floor's; null without a hit. maxDistance is not used.
    engine::Transform* FindPointOnARKITPlane(float maxDistance, float screenXPostion, float screenYPosition,
                                             bool useAllParams = true,
                                             std::vector<Travlox::HitFilterType> filterTypes = {});
    // The ground-plane point ahead of the camera, no farther than maxDistance horizontally.
    glm::vec3 FindPointOnPlane(float maxDistance) const;
    void ReposePosition();

    CHECKARTYPEGROUND CheckNewHeightAnimation(engine::Transform& hitTransform);
    void UpdatePlane(float f);
    void OnCompletePlane() { _targetAnim = false; }
    void PositionSelectionCircle();

    engine::Transform* ManipulatedObject() const { return _object.get(); }
    bool IsManipulating() const { return _active; }
    int PreviousManipulation() const { return _previousManipulation; }
    bool IsGliding() const { return _targetAnim; }
    bool IsLongPress() const { return isLongPress; }
    DetectTouchMovement& Detector() { return *_detector; }

private:
    void StartHeightGlide(engine::Transform& hit);
    void Drag();
    void Turn(const glm::quat& remembered);
    void OnSelected(UniqueObjectRoot* root);
    static glm::vec2 PointerPosition();
    static bool RayThroughTouch(engine::Ray& ray);

    std::unique_ptr<DetectTouchMovement> _detector = std::make_unique<DetectTouchMovement>();
    engine::Ref<engine::Transform> _object;
    bool _active = false;
    int _previousManipulation = 0;
    glm::vec3 _offset{0.f};
    double _pressed = 0;
    bool _targetAnim = false;
    bool dragging = false;
    bool isLongPress = false;
    float _lastHeightPlane = -1;
    engine::Ref<engine::GameObject> m_HitTransform;
};

}  // namespace zelto
