#pragma once

// Turns raw touches (and a mouse, where there is one) into the free-look camera's three inputs: which
// finger holds the translation stick, the rotation stick and the scene, and where. A finger belongs to
// the region it landed in for as long as it stays down; one that lands outside every region is
// remembered without a record and ignored until it is lifted. Records are pooled. Owned by its
// MoveController; main thread only.

#include "engine/Object.h"
#include "ui/RectTransform.h"

#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <vector>

namespace zelto {

class MoveController;

class TouchMovementHelper {
public:
    static constexpr int UNKNOWN_ID = -1;
    static constexpr int MOUSESIMULATED_ID = -2;

    struct TouchInfo {
        engine::Ref<ui::RectTransform> origin;  // the region the touch started in
        int fingerId = UNKNOWN_ID;
        glm::vec2 currentPosition{0.f};

        void Update(glm::vec2 position) { currentPosition = position; }
        void Reset(int id, glm::vec2 position, engine::Ref<ui::RectTransform> region) {
            fingerId = id;
            currentPosition = position;
            origin = std::move(region);
        }
    };

    explicit TouchMovementHelper(MoveController& controller) : moveController(controller) {}

    void Update();
    // Each stick's finger, normalised to its region: -1 at the left and bottom edges, +1 at the right and
    // top, 0 at the centre; zero without a finger.
    glm::vec2 CurrentTranslation() const;
    glm::vec2 CurrentRotation() const;
    // The scene finger's position; false (and zero) without one.
    bool SceneSelectPosition(glm::vec2& position) const;
    void TouchHold(TouchInfo& touch, glm::vec2 position) { touch.Update(position); }

    int translationFingerId = UNKNOWN_ID;
    int rotationFingerId = UNKNOWN_ID;
    int selectionFingerId = UNKNOWN_ID;

private:
    std::unique_ptr<TouchInfo> TouchStart(int fingerId, glm::vec2 position);
    std::unique_ptr<TouchInfo> ObtainTouch(int fingerId, glm::vec2 position, engine::Ref<ui::RectTransform> origin);
    void TouchEnd(std::unique_ptr<TouchInfo> touch);
    void ReturnTouch(std::unique_ptr<TouchInfo> touch);
    void SimulateTouchWithMouse();
    const TouchInfo* Record(int fingerId) const;
    static glm::vec2 NormalizeRectTransformPoint(const TouchInfo* touch);

    MoveController& moveController;
    std::map<int, std::unique_ptr<TouchInfo>> touchMap;  // a null record: a finger outside every region
    std::vector<int> lostTouchKeys;
    std::vector<std::unique_ptr<TouchInfo>> inactiveTouchPool;
    std::unique_ptr<TouchInfo> mouseSimulatedTouch;
};

}  // namespace zelto
