#pragma once

// Whole-screen pictures: the picture behind the 3D scene (the AR camera feed, given by whoever owns it),
// then the scene drawn through a camera, its lines over its meshes where they are nearer. Main thread only.

#include "engine/Texture2D.h"

#include <functional>
#include <memory>

namespace engine {

class Camera;
class RenderTexture;

class ScreenCapture {
public:
    // The picture behind the 3D scene at the asked size; none (or no source) = black.
    using BackgroundSource = std::function<std::shared_ptr<Texture2D>(int width, int height)>;
    static void SetBackgroundSource(BackgroundSource source);

    // One render of the camera as the screen shows it, into target: the background at the target's size,
    // then the scene. What a camera render into a target gives in the app.
    static void RenderView(const Camera& camera, RenderTexture& target);
    // The whole screen (Screen::width x Screen::height).
    static std::shared_ptr<Texture2D> CaptureScreenshotAsTexture(const Camera& camera);
};

}  // namespace engine
