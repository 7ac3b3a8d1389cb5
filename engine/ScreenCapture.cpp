/*
 * Draws a camera's view into a target in layers: a background first, then the meshes, then the
 * lines. One shared background source is asked for a picture of the target's size; without a
 * usable picture the target is cleared to opaque black. The screenshot call runs the same path on
 * a temporary target and keeps its colour picture.
 */
#include "engine/ScreenCapture.h"

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Rasterizer.h"
#include "engine/RenderTexture.h"

#include <algorithm>

namespace engine {
namespace {

ScreenCapture::BackgroundSource& Source() {
    static ScreenCapture::BackgroundSource source;
    return source;
}

}  // namespace

void ScreenCapture::SetBackgroundSource(BackgroundSource source) {
    Source() = std::move(source);
}

void ScreenCapture::RenderView(const Camera& camera, RenderTexture& target) {
    std::shared_ptr<Texture2D> background;
    if (auto& source = Source(); source && target.width() > 0 && target.height() > 0)
        background = source(target.width(), target.height());
    if (background && background->width() > 0 && background->height() > 0) {
        // A source that ignores the asked size is still made to fill the target.
        if (background->width() != target.width() || background->height() != target.height())
            target.color() = background->Scaled(target.width(), target.height());
        else
            target.color().pixels() = background->pixels();
        // Clear is not called on this path, so depths left by an earlier render are reset here;
        // otherwise they would still count against the new scene.
        std::fill(target.depth().begin(), target.depth().end(), 1.f);
    } else {
        target.Clear(Color32{0, 0, 0, 255});
    }
    RenderSettings settings;
    settings.cullingMask = camera.cullingMask;
    Render(camera, target, settings);
    RenderLines(camera, target, settings);
}

std::shared_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture(const Camera& camera) {
    // At least 1 x 1, so a screen size of 0 still gives a picture.
    RenderTexture target(std::max(Screen::width, 1), std::max(Screen::height, 1));
    RenderView(camera, target);
    return std::make_shared<Texture2D>(std::move(target.color()));
}

}  // namespace engine
