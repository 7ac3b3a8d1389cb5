#pragma once

// The camera view of the photo search: its button now leaves the search, the first tap on the camera
// picture freezes the photo and places the crop box, and leaving hides the box (and drops the photo when
// the user goes back to the live view).

#include "core/State.h"
#include "engine/Object.h"

#include <glm/vec2.hpp>

#include <memory>

namespace engine {
class Texture2D;
}
namespace ui {
class Image;
}

namespace zelto {

class VisualSearchView : public State {
    ENGINE_COMPONENT(VisualSearchView)

public:
    // The icon of the button that enters this view.
    static inline engine::Ref<ui::Image> EnterVSViewButton;
    std::shared_ptr<engine::Texture2D> _close, _enter;
    engine::Ref<engine::GameObject> _vsHelperWindow;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
    // The tap on the camera picture, at a screen point.
    void ClickInWindow(glm::vec2 screenPosition);
    void ChangeIconToOriginal();

private:
    engine::GameObject* HelperWindow() const;
};

}  // namespace zelto
