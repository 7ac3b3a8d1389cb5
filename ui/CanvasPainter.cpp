#include "ui/CanvasPainter.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/Mask.h"
#include "ui/PointerEventData.h"
#include "ui/RawImage.h"
#include "ui/Slider.h"
#include "ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string_view>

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

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

glm::vec4 Texel(const engine::Texture2D& t, int x, int y) {
    const uint8_t* p = &t.pixels()[(static_cast<size_t>(y) * t.width() + x) * 4];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.f;
}

float Luminance(glm::vec3 c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// The mean luminance of the screen inside `area` (bottom-left origin), sampled on a coarse grid.
float MeanLuminance(const engine::Texture2D& screen, const Rect& area) {
    Rect a = Intersect(area, Rect{0, 0, float(screen.width()), float(screen.height())});
    if (a.width < 1 || a.height < 1) return 0.5f;
    float sum = 0;
    int n = 0;
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 24; ++i) {
            int x = static_cast<int>(a.x + (static_cast<float>(i) + 0.5f) * a.width / 24);
            int y = static_cast<int>(a.y + (static_cast<float>(j) + 0.5f) * a.height / 8);
            x = std::clamp(x, 0, screen.width() - 1);
            y = std::clamp(screen.height() - 1 - y, 0, screen.height() - 1);
            sum += Luminance(glm::vec3(Texel(screen, x, y)));
            ++n;
        }
    }
    return sum / static_cast<float>(n);
}

// A text that would barely stand out from what lies under it is drawn in black or white instead.
glm::vec4 Legible(const engine::Texture2D& screen, const Rect& area, glm::vec4 color) {
    float under = MeanLuminance(screen, area);
    if (std::abs(Luminance(glm::vec3(color)) - under) >= 0.3f) return color;
    return under > 0.5f ? glm::vec4(0.1f, 0.1f, 0.1f, color.a) : glm::vec4(1, 1, 1, color.a);
}

// A sprite this small is a blank stand-in of a picture, not artwork.
bool IsArtwork(const engine::Texture2D* sprite) {
    return sprite && sprite->width() * sprite->height() > 16 * 16;
}

class Walk {
public:
    Walk(engine::Texture2D& screen, float scale, std::vector<CanvasPainter::PaintedText>& texts)
        : screen_(screen), scale_(scale), texts_(texts) {}

    void Visit(const engine::Transform& t, Rect clip) {
        const engine::GameObject& go = t.gameObject();
        if (!go.activeSelf()) return;
        // A nested canvas that is switched off hides its part of the tree.
        if (auto* canvas = go.GetComponent<Canvas>(); canvas && !canvas->enabled()) return;
        auto* rt = dynamic_cast<const RectTransform*>(&t);
        const Mask* mask = go.GetComponent<Mask>();
        if (mask && !mask->enabled()) mask = nullptr;
        // A label is set over its own children: a marker placed under a text lies behind it.
        Rect rect{};
        bool drawn = rt && (!mask || mask->showMaskGraphic) && Finite(rect = rt->GetScreenRect());
        Rect own = clip;
        bool captioned = drawn && Draw(go, rect, own);
        if (rt && mask) clip = Intersect(clip, rt->GetScreenRect());
        if (clip.width > 0 && clip.height > 0)
            for (const engine::Transform* child : t.children()) Visit(*child, clip);
        // The caption goes over the item's blank pictures (a heart's filled and empty stand-ins), as a
        // label is set over its children; artwork under it names the item by itself.
        if (captioned && !ArtworkUnder(go)) Caption(go, rect, own, CanvasGroup::Alpha(go));
        if (drawn) DrawTexts(go, rect, own, ItemScale(*rt, rect));
    }

private:
    // Screen pixels per unit of the item itself: a panel scaled down sets its texts smaller too.
    float ItemScale(const RectTransform& rt, const Rect& onScreen) const {
        Rect local = rt.rect();
        if (local.height > 0) return onScreen.height / local.height;
        if (local.width > 0) return onScreen.width / local.width;
        return scale_;
    }

    static bool Finite(const Rect& r) {
        // An item scaled to nothing or moved by a broken value has no pixels.
        return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
    }

    // Fills the item's pictures; returns whether it is a blank one that wants a caption.
    bool Draw(const engine::GameObject& go, const Rect& rect, const Rect& clip) {
        float alpha = CanvasGroup::Alpha(go);
        bool blank = false;
        if (auto* image = go.GetComponent<Image>(); image && image->enabled()) {
            glm::vec4 c = image->color;
            c.a *= alpha;
            Fill(rect, clip, c, image->sprite.get());
            // A greyed-out button is drawn faint; a faint layer over much of the screen is no button.
            bool small = rect.width * rect.height <= static_cast<float>(screen_.width() * screen_.height()) / 4;
            blank = !IsArtwork(image->sprite.get()) && (c.a > 0.3f || (small && c.a > 0.1f));
        }
        if (auto* raw = go.GetComponent<RawImage>(); raw && raw->enabled() && raw->texture) {
            glm::vec4 c = raw->color;
            c.a *= alpha;
            Fill(rect, clip, c, raw->texture.get());
        }
        return blank;
    }

    // Whether a shown picture below the item is real artwork (a sprite or a texture).
    static bool ArtworkUnder(const engine::GameObject& go) {
        for (const Image* image : go.GetComponentsInChildren<Image>(false))
            if (&image->gameObject() != &go && image->enabled() && IsArtwork(image->sprite.get())) return true;
        for (const RawImage* raw : go.GetComponentsInChildren<RawImage>(false))
            if (&raw->gameObject() != &go && raw->enabled() && raw->texture) return true;
        return false;
    }

    void DrawTexts(const engine::GameObject& go, const Rect& rect, const Rect& clip, float scale) {
        auto* text = go.GetComponent<Text>();
        if (text && (!text->enabled() || text->text.empty())) text = nullptr;
        auto* field = go.GetComponent<InputField>();
        if (field && (!field->enabled() || field->text.empty() || Shows(go, field->text))) field = nullptr;
        if (!text && !field) return;
        float alpha = CanvasGroup::Alpha(go);
        if (text) {
            glm::vec4 c = text->color;
            c.a *= alpha;
            SetText({text->text, text->fontSize, text->lineSpacing}, rect, clip, c, scale);
        }
        if (field) {
            auto* own = go.GetComponent<Text>();
            float size = own ? own->fontSize : std::min(rect.height * 0.5f, 40.f) / scale;
            SetText({field->text, size, 0}, Inset(rect, 12 * scale), clip, {0.1f, 0.1f, 0.1f, alpha}, scale);
        }
    }

    // An opaque fill over `area`: the texts it covers whole are gone, and one it covers across one end
    // keeps the part that still shows.
    void Cover(const Rect& area) {
        std::erase_if(texts_, [&](const CanvasPainter::PaintedText& t) { return Inside(t.box, area); });
        for (auto& t : texts_) {
            Rect& b = t.box;
            float bx1 = b.x + b.width, by1 = b.y + b.height, ax1 = area.x + area.width, ay1 = area.y + area.height;
            if (area.y <= b.y && ay1 >= by1) {
                if (area.x <= b.x && ax1 > b.x && ax1 < bx1)
                    b = {ax1, b.y, bx1 - ax1, b.height};
                else if (area.x > b.x && area.x < bx1 && ax1 >= bx1)
                    b = {b.x, b.y, area.x - b.x, b.height};
            } else if (area.x <= b.x && ax1 >= bx1) {
                if (area.y <= b.y && ay1 > b.y && ay1 < by1)
                    b = {b.x, ay1, b.width, by1 - ay1};
                else if (area.y > b.y && area.y < by1 && ay1 >= by1)
                    b = {b.x, b.y, b.width, area.y - b.y};
            }
        }
    }

    // The plain or textured fill; a plain, opaque one hides the texts it covers.
    void Fill(const Rect& rect, const Rect& clip, glm::vec4 tint, const engine::Texture2D* picture);

    void SetText(const CanvasPainter::TextRun& run, const Rect& rect, const Rect& clip, glm::vec4 color, float scale) {
        if (color.a <= 0 || !Painter()) return;
        Rect area = Intersect(rect, clip);
        Rect box = Painter()(screen_, run, rect, clip, Legible(screen_, area, color), scale);
        // A text half faded is on its way in or out: it is not counted against the others.
        if (box.width > 0 && box.height > 0 && color.a >= 0.5f) texts_.push_back({run.text, box});
    }

    void Caption(const engine::GameObject& go, const Rect& rect, const Rect& clip, float groupAlpha) {
        // A button switched off (a greyed drawer row) is still a button on screen; a switched-off layer
        // over the screen is not.
        bool small = rect.width * rect.height <= static_cast<float>(screen_.width() * screen_.height()) / 4;
        if (!Painter() || rect.width < 8 || rect.height < 8 ||
            !(Pressable(go) || (small && Pressable(go, true)) ||
              (IsIcon(go) && rect.width <= 600 && rect.height <= 600)) ||
            Shows(go, {}))
            return;
        std::string caption = CanvasPainter::CaptionOf(go.name());
        if (caption.empty()) return;
        float pixels = std::clamp(std::min(rect.height * 0.28f, rect.width * 0.2f), 14.f, 30.f);
        // A long word is set smaller so that it stays on the button (about 0.6 of the size a letter).
        size_t longest = 0;
        for (size_t at = 0; at < caption.size();) {
            size_t end = std::min(caption.find(' ', at), caption.size());
            longest = std::max(longest, end - at);
            at = end + 1;
        }
        pixels = std::min(pixels, std::max(10.f, (rect.width - 8) / (0.62f * static_cast<float>(longest))));
        SetText({caption, pixels / scale_, 0}, Inset(rect, 4), clip, {0.1f, 0.1f, 0.1f, groupAlpha}, scale_);
    }

    // An icon or logo by its name, which has no picture in the stand-in.
    // One on a button is named by the button's own caption.
    static bool IsIcon(const engine::GameObject& go) {
        const std::string& name = go.name();
        if (!name.ends_with("Icon") && !name.ends_with("Logo")) return false;
        const engine::Transform* parent = go.transform().parent();
        return !parent || !Pressable(parent->gameObject());
    }

    // Whether the item takes a tap or a press, or would when switched on (a slider's knob is drawn as it is).
    static bool Pressable(const engine::GameObject& go, bool evenSwitchedOff = false) {
        if (go.GetComponent<Slider>()) return false;
        for (const auto& component : go.components()) {
            auto* behaviour = dynamic_cast<const engine::Behaviour*>(component.get());
            if (behaviour && !behaviour->enabled() && !evenSwitchedOff) continue;
            if (dynamic_cast<const IPointerClickHandler*>(component.get()) ||
                dynamic_cast<const IPointerDownHandler*>(component.get()))
                return true;
        }
        return false;
    }

    // Whether a shown text at or under the item says `what` (any text, when empty).
    static bool Shows(const engine::GameObject& go, const std::string& what) {
        for (const Text* text : go.GetComponentsInChildren<Text>(false))
            if (text->enabled() && !text->text.empty() && text->color.a > 0 && (what.empty() || text->text == what))
                return true;
        return false;
    }

    static Rect Inset(const Rect& r, float by) {
        float dx = std::min(by, r.width / 4), dy = std::min(by, r.height / 4);
        return {r.x + dx, r.y + dy, r.width - 2 * dx, r.height - 2 * dy};
    }

    engine::Texture2D& screen_;
    float scale_;
    std::vector<CanvasPainter::PaintedText>& texts_;
};

// Fills the part of `rect` inside `clip` with `tint`, times the picture stretched over the rectangle
// when there is one (sampled at each pixel's centre).
void Walk::Fill(const Rect& rect, const Rect& clip, glm::vec4 tint, const engine::Texture2D* picture) {
    engine::Texture2D& screen = screen_;
    Rect area = Intersect(Intersect(rect, clip), Rect{0, 0, float(screen.width()), float(screen.height())});
    if (area.width <= 0 || area.height <= 0 || tint.a <= 0 || rect.width <= 0 || rect.height <= 0) return;
    if (picture && (picture->width() <= 0 || picture->height() <= 0)) return;
    if (!picture && tint.a >= 0.95f) Cover(area);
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

}  // namespace

void CanvasPainter::SetTextPainter(TextPainter painter) {
    Painter() = std::move(painter);
}

std::string CanvasPainter::CaptionOf(const std::string& objectName) {
    std::string name = objectName;
    auto cut = [&name](std::string_view end) {
        if (name.size() > end.size() && name.ends_with(end)) name.erase(name.size() - end.size());
    };
    cut("(Clone)");
    while (!name.empty() && name.back() == ' ') name.pop_back();
    cut("Button");
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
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

std::vector<CanvasPainter::PaintedText> CanvasPainter::Paint(engine::Scene& scene, engine::Texture2D& screen) {
    std::vector<Canvas*> roots;
    for (auto* canvas : scene.FindObjectsOfType<Canvas>())
        if (canvas->isRootCanvas() && canvas->isActiveAndEnabled()) roots.push_back(canvas);
    std::ranges::stable_sort(roots, {}, &Canvas::sortingOrder);
    Rect whole{0, 0, float(screen.width()), float(screen.height())};
    std::vector<PaintedText> texts;
    for (auto* canvas : roots) {
        canvas->SyncToScreen();
        Walk(screen, canvas->scaleFactor > 0 ? canvas->scaleFactor : 1.f, texts).Visit(canvas->transform(), whole);
    }
    return texts;
}

std::vector<std::pair<std::string, std::string>> CanvasPainter::Overlapping(const std::vector<PaintedText>& texts) {
    // Lines of two labels set close together may touch; more than a few pixels each way is an overlap.
    constexpr float kSliver = 4;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            Rect both = Intersect(texts[i].box, texts[j].box);
            if (both.width > kSliver && both.height > kSliver) pairs.emplace_back(texts[i].text, texts[j].text);
        }
    return pairs;
}

}  // namespace ui
