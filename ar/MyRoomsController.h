#pragma once

// The rooms screen's layout: its rectangles take the canvas width less the margins, and its nested scroll
// views start at the left. MyRoomsGridProduct is one product tile of that screen. Main thread.

#include "engine/Component.h"

#include <glm/glm.hpp>

#include <vector>

namespace ui {
class Image;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace ui

namespace zelto {

class MyRoomsController : public engine::Behaviour {
    ENGINE_COMPONENT(MyRoomsController)

public:
    // Scene settings.
    std::vector<engine::Ref<ui::RectTransform>> _objects;
    std::vector<engine::Ref<ui::ScrollRect>> _scrollViews;
    glm::vec2 _canvasSize{0.f};

    void Start() override;
};

class MyRoomsGridProduct : public engine::Behaviour {
    ENGINE_COMPONENT(MyRoomsGridProduct)

public:
    engine::Ref<ui::Image> Img;
    engine::Ref<ui::Text> Counter, Text, ExtraLabel, ExtraText;

    void Awake() override;
};

}  // namespace zelto
