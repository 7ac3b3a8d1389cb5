#pragma once

// A fast horizontal swipe as the back navigation: a touch that ends within 0.35 s of its start, having
// moved more than half the screen width towards `ToRight`'s side, goes back as the back key does (the
// browse view excluded). A scroll view that reports movement during the touch cancels it, so that
// scrolling never counts as a swipe. The one created last is the instance. Main thread.

#include "engine/Component.h"
#include "engine/Event.h"

#include <glm/glm.hpp>

namespace zelto {

class SwipeBack : public engine::Behaviour {
    ENGINE_COMPONENT(SwipeBack)

public:
    static constexpr double kMaxSeconds = 0.35;
    static constexpr float kWidthShare = 0.5f;

    static inline SwipeBack* instance = nullptr;

    bool ToRight = true;
    glm::vec2 startPos{0.f};
    double time = 0;
    bool touchPresent = false;

    // Raised when a swipe went back (for the trace).
    static inline engine::Event<void()> OnSwipedBack;

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void Update() override;

    // Bound to the list and row scroll views' scroll events.
    void OnScroller(glm::vec2) {
        if (instance) instance->touchPresent = false;
    }

private:
    glm::vec2 lastPos_{0.f};
};

}  // namespace zelto
