#pragma once

// One named screen item of the layout registry: the element, the anchor preset it is placed by and its
// offset from that anchor. Shared by the registry's list and its dictionary, so a change made through one
// is seen through the other.

#include "engine/Object.h"

#include <glm/glm.hpp>

#include <string>

namespace ui {
class RectTransform;
}

namespace zelto {

enum class AnchorPresets {
    AlignTopLeft,
    AlignTopMiddle,
    AlignTopRight,
    AlignMiddleLeft,
    AlignCenter,
    AlignMiddleRight,
    AlignBottomLeft,
    AlignBottomMiddle,
    AlignBottomRight,
    None,
};

enum class Views { Splash, Onboarding, Home, ProductBrowsing, ProductPlacing, Capture, ConversationFeed };

struct UIItem {
    std::string name;
    engine::Ref<ui::RectTransform> uiTransform;
    glm::vec2 offset{0.f};
    AnchorPresets iphoneAnchor = AnchorPresets::None;
    AnchorPresets ipadAnchor = AnchorPresets::None;  // stored, never applied: the phone layout is the only one
    glm::vec2 iphoneXExtraPadding{0.f};
};

}  // namespace zelto
