#pragma once

// The device camera's live picture without AR. There is no camera here: a playing camera delivers a
// picture of the requested size (or of the size a test gives the device), turned by the device's video
// rotation angle. Main thread only.

#include "engine/Texture2D.h"

#include <memory>
#include <string>

namespace engine {

class WebCamTexture {
public:
    WebCamTexture(std::string deviceName, int requestedWidth, int requestedHeight, int requestedFPS);

    // What the simulated device camera delivers; zero sizes deliver the requested size.
    static inline int deviceWidth = 0;
    static inline int deviceHeight = 0;
    static inline int deviceRotationAngle = 90;

    const std::string& deviceName() const { return deviceName_; }
    int requestedFPS() const { return requestedFPS_; }
    // The picture's size once playing; the 16 x 16 placeholder before, as the engine reports it.
    int width() const;
    int height() const;
    int videoRotationAngle() const { return playing_ ? rotation_ : 0; }
    bool isPlaying() const { return playing_; }
    // The current picture, shown by raw images; created when the camera first plays.
    const std::shared_ptr<Texture2D>& texture() const { return picture_; }

    void Play();
    void Stop() { playing_ = false; }

private:
    std::string deviceName_;
    int requestedWidth_, requestedHeight_, requestedFPS_;
    int width_ = 16, height_ = 16, rotation_ = 0;
    bool playing_ = false;
    std::shared_ptr<Texture2D> picture_ = std::make_shared<Texture2D>(16, 16);
};

}  // namespace engine
