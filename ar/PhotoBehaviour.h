#pragma once

// The photo view: the phone camera's own picture (without AR) in a full-screen raw image, scaled to
// cover its canvas with the camera's proportions and turned upright. The view's controls set whether
// the picture shows and whether the camera runs. Scene component; main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/WebCamTexture.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"

#include <glm/glm.hpp>

#include <memory>

namespace zelto {

class PhotoBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(PhotoBehaviour)

public:
    static constexpr int kWidth = 1280, kHeight = 720, kFPS = 15;

    engine::Ref<ui::RectTransform> _canvas;  // none: the screen
    engine::Ref<ui::RawImage> _image;
    bool _isShowing = false, _isPlaying = false;
    std::shared_ptr<engine::WebCamTexture> _webcamTexture;
    bool _rotateOnce = false;  // a new scaling is asked for
    // The size of the last scaling, shared by every photo view.
    static inline glm::vec2 _stillImageSize{0.f};

    bool IsShowing() const { return _isShowing; }
    void SetIsShowing(bool value) { _isShowing = value; }
    bool IsPlaying() const { return _isPlaying; }
    void SetIsPlaying(bool value) { _isPlaying = value; }

    void StopCamera();
    void RecalcSize() { _rotateOnce = true; }
    // Centres the image in its parent at the size of the last scaling.
    static void ScaleStillImage(ui::RawImage* image);

    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void Scale();
};

}  // namespace zelto
