/*
 * Simulates a camera by sizing a picture and taking on the device's settings when Play is called.
 */
#include "engine/WebCamTexture.h"

#include "engine/StaticResets.h"

namespace engine {
namespace {

[[maybe_unused]] const bool kStaticsReset = StaticResets::Add([] {
    // These repeat the initial values in the header, so the two must change together.
    WebCamTexture::deviceWidth = 0;
    WebCamTexture::deviceHeight = 0;
    WebCamTexture::deviceRotationAngle = 90;
});

}  // namespace

WebCamTexture::WebCamTexture(std::string deviceName, int requestedWidth, int requestedHeight, int requestedFPS)
    : deviceName_(std::move(deviceName)),
      requestedWidth_(requestedWidth),
      requestedHeight_(requestedHeight),
      requestedFPS_(requestedFPS) {}

int WebCamTexture::width() const {
    return width_;
}

int WebCamTexture::height() const {
    return height_;
}

void WebCamTexture::Play() {
    if (playing_) return;
    // Each side is chosen by itself: a device width of 1280 with no device height and a request of
    // 640 x 480 gives 1280 x 480.
    const int w = deviceWidth > 0 ? deviceWidth : requestedWidth_;
    const int h = deviceHeight > 0 ? deviceHeight : requestedHeight_;
    if (w > 0 && h > 0 && (w != width_ || h != height_)) {
        width_ = w;
        height_ = h;
        picture_->Resize(w, h);
    }
    rotation_ = deviceRotationAngle;
    playing_ = true;
}

}  // namespace engine
