#pragma once

// Fits a panel to the part of the screen treated as safe and reports how far that area falls short of
// the screen's height. On this platform the safe area is the whole screen, so the offset is 0 unless the
// test layout is applied. Checks once a frame, for at most 5 s after it starts, and only on screens the
// layout registry flags as having cut-outs. Main thread.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "ui/RectTransform.h"

#include <glm/glm.hpp>

namespace zelto {

class SetCanvasBounds : public engine::Behaviour {
    ENGINE_COMPONENT(SetCanvasBounds)

public:
    static inline SetCanvasBounds* instance = nullptr;
    static inline engine::Event<void(float)> OnGetSafeOffset;

    // Scene settings.
    bool IsInstance = true;
    engine::Ref<ui::RectTransform> panel;
    glm::vec2 FactorScale{1, 1};
    engine::Ref<engine::GameObject> activateThisAfterChange;
    ui::Rect lastSafeArea;
    bool IsSafeAreaActive = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    static ui::Rect GetSafeArea();
    void ApplySafeArea(ui::Rect area);
    void ApplySafeAreaToTransform(ui::RectTransform* r, float factorX, float factorY);
    float GetSafeOffset() const;
    void TestSafe();
    void DeactivateCheckSafe() { IsSafeAreaActive = false; }
};

}  // namespace zelto
