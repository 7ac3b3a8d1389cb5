#pragma once

// The spring-back vertical scroll view of the browse screen's long product lists. It sits on the moving
// content object and moves it by touch with resistance at the ends, glides on after release, springs back
// along a short curved path when pulled past either end and tells its owner (the category menu) that an
// end was reached so it can page. List tiles report presses to `currentScroller`, so the list only
// follows touches that began on a tile. Main thread only.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "ui/PointerEventData.h"
#include "ui/RectTransform.h"

#include <glm/glm.hpp>

#include <memory>

namespace ui {
class GridLayoutGroup;
}

namespace zelto {

class ApiDownloadChunk;

class FSScrollController : public engine::Behaviour {
    ENGINE_COMPONENT(FSScrollController)

public:
    float Inertia = 0.95f;
    float SCROLL_RESISTANCE_COEFFICIENT = 8;
    ui::Rect PaddingRect;
    engine::Ref<ui::RectTransform> ScrollHolder;
    engine::Ref<ui::GridLayoutGroup> gridLayout;

    engine::Event<void(glm::vec2)> OnScroll;
    engine::Event<void()> OnReachTop;
    engine::Event<void()> OnReachBottom;

    float contentHeight = 0, viewHeight = 0, contentOverflowY = 0;
    glm::vec3 scrollPosition{0.f}, lastScrollPosition{0.f};
    float scrollVelocity = 0;
    float velocity = 0;
    float drag = 0;
    float timeTouchPhaseEnded = 0;
    bool animating = false;
    bool scrolling = false;
    // Write-only switches: all handling off, and spring-back off.
    bool Blocked = false;
    bool AnimBlocked = false;
    int recalculateBound = -1;
    int lockdownCounter = -1;

    static inline FSScrollController* currentScroller = nullptr;

    void SetupBounds(bool addextracontent, bool forceRecalculate, bool firstTime);
    void SpringToEdge(bool forceFirstTime);
    float NormalizedY() const;
    // The frame's touch and glide step; whether the current touch is scrolling.
    bool ScrollStep();

    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    float ViewportHeight() const;
    void RaiseOnScroll();
    void CancelSpring();
    void StartSpring(glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, double duration);
    void WriteBack();

    engine::Tween spring_;
};

// Base of every pooled list tile.
class BaseScrollerPoolItem : public engine::Behaviour {
public:
    bool IsOnDrawer = false;
    bool canCheckScroll = true;
    int filter = 0;
    engine::Ref<engine::GameObject> targetObj;
    std::shared_ptr<ApiDownloadChunk> loader;

    void CancelDownload();
};

// A tile that lets the current list follow touches begun on it, and a few frames past its release.
class ScrollerItem : public BaseScrollerPoolItem, public ui::IPointerDownHandler, public ui::IPointerUpHandler {
    ENGINE_COMPONENT(ScrollerItem)

public:
    void OnPointerDown(ui::PointerEventData& eventData) override;
    void OnPointerUp(ui::PointerEventData& eventData) override;
};

}  // namespace zelto
