/*
 * Finds where a canvas stands among nested ones and fits a root canvas to the screen. The
 * hierarchy is walked afresh on each query through Of, which ignores whether a canvas is enabled,
 * so a disabled one above still makes this one nested.
 */
#include "ui/Canvas.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "ui/LayoutRebuilder.h"
#include "ui/RectTransform.h"

namespace ui {

bool Canvas::isRootCanvas() const {
    for (auto* t = transform().parent(); t; t = t->parent())
        if (Of(t->gameObject())) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    // The walk goes on to the top, so the last canvas found, the outermost, wins.
    for (auto* t = transform().parent(); t; t = t->parent())
        if (auto* c = Of(t->gameObject())) root = c;
    return root;
}

glm::vec2 Canvas::size() const {
    // A zero or negative factor counts as 1, which keeps the division valid; SyncToScreen applies
    // the same rule.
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
    auto* rect = RectTransform::AsRect(&t);
    glm::vec2 pivot = rect ? rect->pivot() : glm::vec2(0.5f);
    glm::vec2 screen(engine::Screen::width, engine::Screen::height);
    // Asked along every hit test: a canvas already in place is left as it is.
    glm::vec3 position(screen * pivot, 0), scaling(scale, scale, 1);
    if (t.localScale() == scaling && t.rotation() == glm::quat(1, 0, 0, 0) && t.position() == position) return;
    t.SetPosition(position);
    t.SetRotation(glm::quat(1, 0, 0, 0));
    t.SetLocalScale(scaling);
}

Canvas* Canvas::Of(const engine::GameObject& go) {
    for (const auto& c : go.components()) {
        if (c->TypeName() == StaticTypeName()) return static_cast<Canvas*>(c.get());
    }
    return nullptr;
}

}  // namespace ui
