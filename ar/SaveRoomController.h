#pragma once

// The bus controller of saving a room (context SaveRoom2, set by the capture and naming views): it
// answers their buttons, plays the white flash over the captured picture, lays out the frame around the
// capture window, and on the naming panel's confirm names the current room, returns to the live view and
// has the room controller store it 0.3 s later. Scene component; main thread.

#include "core/App.h"
#include "engine/Component.h"
#include "engine/Routine.h"

#include <string>

namespace engine {
class Animator;
}  // namespace engine

namespace ui {
class CanvasGroup;
class InputField;
class RectTransform;
}  // namespace ui

namespace zelto {

class SaveRoomController : public engine::Behaviour, public IController {
    ENGINE_COMPONENT(SaveRoomController)

public:
    static inline SaveRoomController* instance = nullptr;

    // Scene settings.
    engine::Ref<ui::RectTransform> Top, Bottom, Center, Left, Right;
    engine::Ref<ui::RectTransform> _pictureMask;
    engine::Ref<ui::RectTransform> _rawImage;
    engine::Ref<ui::CanvasGroup> _flash;
    engine::Ref<ui::InputField> _nameField;
    engine::Ref<engine::Animator> _animator;  // the frame's
    float _flashTime = 0.4f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    const std::string& filter() const override { return filter_; }
    void SetFilter(std::string filter) override { filter_ = std::move(filter); }
    void OnNotify(BUTTONENUM path, const NotifyData& data) override;

    // The naming panel's confirm.
    void SaveRoom();
    void Flash();
    // The frame's animation, bound by the scene.
    void AnimateIn();
    void AnimateOut();
    void ResetAnimation();
    // Lays the masks out around the centre window on a canvas of that size.
    void LayoutFrame(float canvasWidth, float canvasHeight);

private:
    engine::Routine FlashRoutine(float flashTime);

    std::string filter_;
};

}  // namespace zelto
