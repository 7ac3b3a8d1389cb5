#include "ui/LayoutRebuilder.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"

#include <algorithm>
#include <vector>

namespace ui {
namespace {

struct Registry {
    std::vector<engine::Ref<RectTransform>> pending;  // for the next pass
    std::vector<engine::Ref<RectTransform>> running;  // roots of the pass under way
    size_t current = 0;                               // the one being laid out
    bool rebuilding = false;
    engine::Engine* engine = nullptr;
    engine::Connection frameHook;
};

Registry& registry() {
    static Registry r;
    return r;
}

bool Controls(const engine::GameObject& go) {
    return go.GetComponent<LayoutGroup>() || go.GetComponent<ContentSizeFitter>();
}

// The outermost item whose layout depends on `rect`, or null when no layout depends on it.
RectTransform* LayoutRoot(RectTransform& rect) {
    RectTransform* root = nullptr;
    if (Controls(rect.gameObject()))
        root = &rect;
    else if (auto* parent = rect.parentRect(); parent && Controls(parent->gameObject()))
        root = parent;
    while (root) {
        auto* parent = root->parentRect();
        if (!parent || !parent->gameObject().GetComponent<LayoutGroup>()) break;
        root = parent;
    }
    return root;
}

// Each new engine gets its own frame hook; marks left from an earlier engine are gone with its objects.
void HookFrame(Registry& r) {
    if (!engine::Engine::Running()) return;
    auto& current = engine::Engine::Current();
    if (r.engine == &current && r.frameHook.connected()) return;
    r.engine = &current;
    r.pending.clear();
    r.frameHook = current.willRenderCanvases.Subscribe([] { LayoutRebuilder::RebuildPending(); });
}

template <class T>
T* Enabled(const engine::GameObject& go) {
    auto* c = go.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

void Fit(RectTransform& rect, const ContentSizeFitter& fitter) {
    glm::vec2 preferred = LayoutRebuilder::GetPreferredSize(rect);
    glm::vec2 size = rect.rect().size();
    glm::vec2 delta = rect.sizeDelta();
    auto fit = [&](ContentSizeFitter::FitMode mode, int axis) {
        if (mode == ContentSizeFitter::FitMode::Unconstrained) return;
        // The anchors' share of the size stays; the size delta makes up the rest.
        delta[axis] = preferred[axis] - (size[axis] - delta[axis]);
    };
    fit(fitter.horizontalFit, 0);
    fit(fitter.verticalFit, 1);
    if (delta != rect.sizeDelta()) rect.SetSizeDelta(delta);
}

void Rebuild(RectTransform& rect) {
    auto& go = rect.gameObject();
    if (!go.activeInHierarchy()) return;
    for (auto* child : rect.children())
        if (auto* rt = dynamic_cast<RectTransform*>(child)) Rebuild(*rt);
    if (auto* fitter = Enabled<ContentSizeFitter>(go)) Fit(rect, *fitter);
    if (auto* group = Enabled<LayoutGroup>(go)) group->SetLayout();
}

}  // namespace

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform& rect) {
    auto& r = registry();
    RectTransform* root = LayoutRoot(rect);
    if (!root) return;
    if (r.rebuilding) {
        // A root still ahead in this pass, or the one being laid out, takes the change in anyway.
        auto it = std::find_if(r.running.begin(), r.running.end(), [&](auto& ref) { return ref.get() == root; });
        if (it != r.running.end() && static_cast<size_t>(it - r.running.begin()) >= r.current) return;
    }
    HookFrame(r);
    for (auto& ref : r.pending)
        if (ref.get() == root) return;
    r.pending.emplace_back(root);
}

void LayoutRebuilder::RebuildPending() {
    auto& r = registry();
    if (r.rebuilding) return;  // the marks wait for the next pass
    auto batch = std::move(r.pending);
    r.pending.clear();
    r.rebuilding = true;
    r.running.clear();
    for (auto& ref : batch)
        if (ref) r.running.push_back(ref);
    for (r.current = 0; r.current < r.running.size(); ++r.current)
        if (RectTransform* root = r.running[r.current].get()) Rebuild(*root);
    r.running.clear();
    r.rebuilding = false;
}

bool LayoutRebuilder::IsRebuilding() {
    return registry().rebuilding;
}

glm::vec2 LayoutRebuilder::GetPreferredSize(RectTransform& rect) {
    glm::vec2 size = rect.rect().size();
    auto& go = rect.gameObject();
    if (auto* group = Enabled<LayoutGroup>(go)) size = group->PreferredSize();
    if (auto* element = Enabled<LayoutElement>(go)) {
        if (element->preferredWidth >= 0) size.x = element->preferredWidth;
        if (element->preferredHeight >= 0) size.y = element->preferredHeight;
    }
    return size;
}

}  // namespace ui
