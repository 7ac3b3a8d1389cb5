#pragma once

// A small second progress strip: fades in when a load reports progress and out when it ends. Scene
// component; main thread.

#include "engine/Component.h"
#include "engine/Object.h"

#include <functional>
#include <string_view>

namespace ui {
class CanvasGroup;
}

namespace zelto {

class LoaderBar : public engine::Behaviour {
    ENGINE_COMPONENT(LoaderBar)

public:
    engine::Ref<ui::CanvasGroup> cg;  // scene setting

    void Start() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    void FillBar(float to);

private:
    void DisableThis();
    void SetAlpha(float alpha);
};

}  // namespace zelto
