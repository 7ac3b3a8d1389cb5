#include "ui/CanvasPainter.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/Mask.h"
#include "ui/RawImage.h"
#include "ui/Text.h"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

CanvasPainter::TextPainter& Painter() {
    static CanvasPainter::TextPainter painter;
    return painter;
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

glm::vec4 Texel(const engine::Texture2D& t, int x, int y) {
    const uint8_t* p = &t.pixels()[(static_cast<size_t>(y) * t.width() + x) * 4];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.f;
}

// Fills the part of `rect` inside `clip` with `tint`, times the picture stretched over the rectangle
// when there is one (sampled at each pixel's centre).
void FillRect(engine::Texture2D& screen, const Rect& rect, const Rect& clip, glm::vec4 tint,
              const engine::Texture2D* picture) {
    Rect area = Intersect(Intersect(rect, clip), Rect{0, 0, float(screen.width()), float(screen.height())});
    if (area.width <= 0 || area.height <= 0 || tint.a <= 0 || rect.width <= 0 || rect.height <= 0) return;
    if (picture && (picture->width() <= 0 || picture->height() <= 0)) return;
    int x0 = static_cast<int>(std::lround(area.x)), x1 = static_cast<int>(std::lround(area.x + area.width));
    int y0 = static_cast<int>(std::lround(area.y)), y1 = static_cast<int>(std::lround(area.y + area.height));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            glm::vec4 c = tint;
            if (picture) {
                float u = (static_cast<float>(x) + 0.5f - rect.x) / rect.width;
                float v = (static_cast<float>(y) + 0.5f - rect.y) / rect.height;  // from the bottom
                int px =
                    std::clamp(static_cast<int>(u * static_cast<float>(picture->width())), 0, picture->width() - 1);
                int py = std::clamp(static_cast<int>((1.f - v) * static_cast<float>(picture->height())), 0,
                                    picture->height() - 1);
                c *= Texel(*picture, px, py);
            }
            CanvasPainter::BlendPixel(screen, x, y, c);
        }
    }
}

class Walk {
public:
    Walk(engine::Texture2D& screen, float scale) : screen_(screen), scale_(scale) {}

    void Visit(const engine::Transform& t, Rect clip) {
        const engine::GameObject& go = t.gameObject();
        if (!go.activeSelf()) return;
        // A nested canvas that is switched off hides its part of the tree.
        if (auto* canvas = go.GetComponent<Canvas>(); canvas && !canvas->enabled()) return;
        auto* rt = dynamic_cast<const RectTransform*>(&t);
        const Mask* mask = go.GetComponent<Mask>();
        if (mask && !mask->enabled()) mask = nullptr;
        if (rt) {
            Rect rect = rt->GetScreenRect();
            if (!mask || mask->showMaskGraphic) Draw(go, rect, clip);
            if (mask) clip = Intersect(clip, rect);
        }
        if (clip.width <= 0 || clip.height <= 0) return;
        for (const engine::Transform* child : t.children()) Visit(*child, clip);
    }

private:
    void Draw(const engine::GameObject& go, const Rect& rect, const Rect& clip) {
        // An item scaled to nothing or moved by a broken value has no pixels.
        if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
            !std::isfinite(rect.height))
            return;
        float alpha = -1;  // the groups' alpha, read once the object has something to draw
        auto groupAlpha = [&] { return alpha >= 0 ? alpha : (alpha = CanvasGroup::Alpha(go)); };
        if (auto* image = go.GetComponent<Image>(); image && image->enabled()) {
            glm::vec4 c = image->color;
            c.a *= groupAlpha();
            FillRect(screen_, rect, clip, c, image->sprite.get());
        }
        if (auto* raw = go.GetComponent<RawImage>(); raw && raw->enabled() && raw->texture) {
            glm::vec4 c = raw->color;
            c.a *= groupAlpha();
            FillRect(screen_, rect, clip, c, raw->texture.get());
        }
        if (auto* text = go.GetComponent<Text>(); text && text->enabled() && !text->text.empty() && Painter()) {
            glm::vec4 c = text->color;
            c.a *= groupAlpha();
            if (c.a > 0) Painter()(screen_, *text, rect, clip, c, scale_);
        }
    }

    engine::Texture2D& screen_;
    float scale_;
};

}  // namespace

void CanvasPainter::SetTextPainter(TextPainter painter) {
    Painter() = std::move(painter);
}

void CanvasPainter::BlendPixel(engine::Texture2D& screen, int x, int y, glm::vec4 color) {
    if (x < 0 || y < 0 || x >= screen.width() || y >= screen.height()) return;
    float a = std::clamp(color.a, 0.f, 1.f);
    if (a <= 0) return;
    uint8_t* p = &screen.pixels()[(static_cast<size_t>(screen.height() - 1 - y) * screen.width() + x) * 4];
    for (int i = 0; i < 3; ++i) {
        float v = std::clamp(color[i], 0.f, 1.f) * 255.f * a + static_cast<float>(p[i]) * (1.f - a);
        p[i] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 255.f)));
    }
    p[3] = static_cast<uint8_t>(std::lround(std::clamp(a * 255.f + static_cast<float>(p[3]) * (1.f - a), 0.f, 255.f)));
}

void CanvasPainter::Paint(engine::Scene& scene, engine::Texture2D& screen) {
    std::vector<Canvas*> roots;
    for (auto* canvas : scene.FindObjectsOfType<Canvas>())
        if (canvas->isRootCanvas() && canvas->isActiveAndEnabled()) roots.push_back(canvas);
    std::ranges::stable_sort(roots, {}, &Canvas::sortingOrder);
    Rect whole{0, 0, float(screen.width()), float(screen.height())};
    for (auto* canvas : roots) {
        canvas->SyncToScreen();
        Walk(screen, canvas->scaleFactor > 0 ? canvas->scaleFactor : 1.f).Visit(canvas->transform(), whole);
    }
}

}  // namespace ui
