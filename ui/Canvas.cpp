#include "ui/Canvas.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "ui/LayoutRebuilder.h"
#include "ui/RectTransform.h"

namespace ui {

bool Canvas::isRootCanvas() const {
    auto* parent = transform().parent();
    return !parent || !parent->gameObject().GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (auto* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
    return root;
}

glm::vec2 Canvas::size() const {
    float scale = scaleFactor > 0 ? scaleFactor : 1;
    return glm::vec2(engine::Screen::width, engine::Screen::height) / scale;
}

void Canvas::ForceUpdateCanvases() {
    LayoutRebuilder::RebuildPending();
}

void Canvas::SyncToScreen() {
    if (!isRootCanvas()) return;
    float scale = scaleFactor > 0 ? scaleFactor : 1;
    auto& t = transform();
    glm::vec2 pivot = dynamic_cast<RectTransform*>(&t) ? static_cast<RectTransform&>(t).pivot() : glm::vec2(0.5f);
    glm::vec2 screen(engine::Screen::width, engine::Screen::height);
    t.SetPosition(glm::vec3(screen * pivot, 0));
    t.SetRotation(glm::quat(1, 0, 0, 0));
    t.SetLocalScale(glm::vec3(scale, scale, 1));
}

Canvas* Canvas::Of(const engine::GameObject& go) {
    for (const auto& c : go.components()) {
        if (c->TypeName() == StaticTypeName()) return static_cast<Canvas*>(c.get());
    }
    return nullptr;
}

}  // namespace ui
