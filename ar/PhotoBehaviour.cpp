/*
 * Shows the device camera in a raw image and keeps that image sized to cover its area. Callers
 * only set flags; Update then starts or stops the camera and shows or hides the image to match
 * them. Scaling runs after the camera starts, or in LateUpdate when it was asked for, and stores
 * its size for still images to reuse.
 */
#include "ar/PhotoBehaviour.h"

#include "core/Debug.h"
#include "engine/Application.h"
#include "engine/StaticResets.h"

namespace zelto {
namespace {

// The constant exists only so that its initialiser registers the reset; the shared size is then
// zeroed with the other statics.
[[maybe_unused]] const bool kStaticsReset =
    engine::StaticResets::Add([] { PhotoBehaviour::_stillImageSize = glm::vec2(0.f); });

ui::RectTransform* RectOf(ui::RawImage* image) {
    return image ? dynamic_cast<ui::RectTransform*>(&image->transform()) : nullptr;
}

}  // namespace

void PhotoBehaviour::Start() {
    _webcamTexture = std::make_shared<engine::WebCamTexture>("", kWidth, kHeight, kFPS);
    if (_image) _image->texture = _webcamTexture->texture();
}

void PhotoBehaviour::StopCamera() {
    if (!_isPlaying || !_webcamTexture) return;
    _webcamTexture->Stop();
    // Without clearing the flag, the next Update would start the camera again.
    _isPlaying = false;
}

void PhotoBehaviour::Update() {
    if (_webcamTexture) {
        if (!_isPlaying && _webcamTexture->isPlaying()) {
            _webcamTexture->Stop();
        } else if (_isPlaying && !_webcamTexture->isPlaying()) {
            _webcamTexture->Play();
            Scale();
        }
    }
    if (_image) {
        if (_isShowing && !_image->enabled())
            _image->SetEnabled(true);
        else if (!_isShowing && _image->enabled())
            _image->SetEnabled(false);
    }
}

void PhotoBehaviour::LateUpdate() {
    if (!_rotateOnce) return;
    _rotateOnce = false;
    Scale();
    Debug::Log()("now");
}

void PhotoBehaviour::Scale() {
    if (!_webcamTexture || !_webcamTexture->isPlaying()) return;
    const float cw = static_cast<float>(_webcamTexture->width());
    const float ch = static_cast<float>(_webcamTexture->height());
    glm::vec2 area(static_cast<float>(engine::Screen::width), static_cast<float>(engine::Screen::height));
    if (_canvas) area = _canvas->rect().size();
    if (cw <= 0 || ch <= 0 || area.x <= 0 || area.y <= 0) return;
    // The larger fit is chosen so no edge stays bare. A 1280x720 picture in a 1000x500 area
    // becomes 1000x562.5; in a 1000x1000 area it becomes about 1778x1000.
    const glm::vec2 size =
        cw / ch < area.x / area.y ? glm::vec2(area.x, area.x / cw * ch) : glm::vec2(area.y / ch * cw, area.y);
    _stillImageSize = size;
    if (auto* rect = RectOf(_image.get())) {
        rect->SetSizeDelta(size);
        rect->SetLocalEulerAngles({0, 0, -static_cast<float>(_webcamTexture->videoRotationAngle())});
    }
}

void PhotoBehaviour::ScaleStillImage(ui::RawImage* image) {
    auto* rect = RectOf(image);
    if (!rect) return;
    // With both anchors at the centre, the size delta is the full size.
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetSizeDelta(_stillImageSize);
}

}  // namespace zelto
