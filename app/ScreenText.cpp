/*
 * Draws the canvas painter's text runs with system fonts, as a painter callback installed for the
 * lifetime of one ScreenText. For each run it picks the fonts of the scaled size, strips tags,
 * wraps the words to the rectangle and blends the glyphs line by line, centred both ways. It
 * returns the box of the text that is visible inside the clip, or an empty one. Fonts are loaded
 * on first use of a size and kept.
 */
#include "app/ScreenText.h"

#include "ui/CanvasPainter.h"
#include "ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zelto::app {
namespace {

// Text that scales below the minimum is not drawn at all; text above the maximum is drawn at the
// maximum.
constexpr int kMinPixels = 4;
constexpr int kMaxPixels = 256;

// Code points of UTF-8 text without its rich-text tags; a broken byte reads as U+FFFD.
std::u32string PlainCodePoints(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // Everything from "<" to the next ">" is dropped, whatever it says; a "<" with no ">"
        // after it stays as text.
        if (c == '<') {
            size_t close = text.find('>', i);
            if (close != std::string::npos) {
                i = close + 1;
                continue;
            }
        }
        // The lead byte's high bits give the number of bytes that follow; -1 marks a byte that
        // cannot start a character.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= text.size())) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits, then adds six per following byte. For E2 82 AC: 2,
        // then 0x82, then 0x20AC, the euro sign.
        char32_t cp = extra == 0 ? c : c & (0x3f >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto cont = static_cast<unsigned char>(text[i + k]);
            ok = ok && (cont >> 6) == 2;
            cp = (cp << 6) | (cont & 0x3f);
        }
        out.push_back(ok ? cp : U'\uFFFD');
        // After a broken sequence only one byte is skipped, so E2 41 42 still yields "AB" after
        // the replacement character.
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
}

using Fonts = ScreenText::Fonts;

// Adds up the same advances by which DrawLine moves its pen, so the measured and drawn widths
// agree.
int Width(const Fonts& fonts, std::u32string_view s) {
    int w = 0;
    for (char32_t c : s) w += fonts.For(c).Advance(c);
    return w;
}

// Lines no wider than `width` where the words allow it; a word wider than the line stands alone.
std::vector<std::u32string> Wrap(const Fonts& font, const std::u32string& text, float width) {
    std::vector<std::u32string> lines;
    size_t start = 0;
    // Runs once more when start equals the size, so empty text gives one empty line and a final
    // line break gives an empty last line.
    while (start <= text.size()) {
        size_t end = text.find(U'\n', start);
        std::u32string paragraph = text.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
        std::u32string line;
        size_t at = 0;
        while (at < paragraph.size()) {
            size_t space = paragraph.find(U' ', at);
            std::u32string word =
                paragraph.substr(at, space == std::u32string::npos ? std::u32string::npos : space - at);
            std::u32string candidate = line.empty() ? word : line + U' ' + word;
            // With words 20 wide, spaces 5 and a width of 50, two words make 45 and fit; a third
            // would make 70, so it starts the next line. The check for an empty line lets an
            // overlong word through.
            if (!line.empty() && static_cast<float>(Width(font, candidate)) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            if (space == std::u32string::npos) break;
            at = space + 1;
        }
        lines.push_back(line);
        if (end == std::u32string::npos) break;
        start = end + 1;
    }
    return lines;
}

void DrawLine(engine::Texture2D& screen, const Fonts& fonts, std::u32string_view line, int penX, int baseline,
              const ui::Rect& clip, glm::vec4 color) {
    for (char32_t c : line) {
        const platform::FontMetrics& font = fonts.For(c);
        const auto& glyph = font.Render(c);
        for (int row = 0; row < glyph.height; ++row) {
            // With baseline 100 and top 12, row 0 lands on y 111 and row 11 on y 100.
            int y = baseline + glyph.top - 1 - row;  // rows top first, screen y upward
            if (static_cast<float>(y) < clip.y || static_cast<float>(y) >= clip.y + clip.height) continue;
            for (int col = 0; col < glyph.width; ++col) {
                int x = penX + glyph.left + col;
                if (static_cast<float>(x) < clip.x || static_cast<float>(x) >= clip.x + clip.width) continue;
                uint8_t coverage = glyph.coverage[static_cast<size_t>(row) * glyph.width + col];
                if (coverage == 0) continue;
                // Coverage scales the colour's own alpha, which smooths the edges: 128 at alpha
                // 0.5 blends at about 0.25.
                ui::CanvasPainter::BlendPixel(
                    screen, x, y, glm::vec4(glm::vec3(color), color.a * static_cast<float>(coverage) / 255.f));
            }
        }
        penX += font.Advance(c);
    }
}

}  // namespace

// The symbol font steps in only for a character that it has and the main font lacks; one that
// neither has goes to the main font. Needs main to be set, which FontsOfSize ensures.
const platform::FontMetrics& ScreenText::Fonts::For(char32_t c) const {
    return symbols && !main->HasGlyph(c) && symbols->HasGlyph(c) ? *symbols : *main;
}

ScreenText::ScreenText()
    : font_(platform::FontMetrics::FindSystemFont("DejaVuSans.ttf")),
      symbols_(platform::FontMetrics::FindSystemFont("Symbola_hint.ttf")) {
    ui::CanvasPainter::SetTextPainter([this](engine::Texture2D& screen, const ui::CanvasPainter::TextRun& run,
                                             const ui::Rect& rect, const ui::Rect& clip, glm::vec4 color,
                                             float scale) -> ui::Rect {
        int pixels = static_cast<int>(std::lround(run.fontSize * scale));
        const Fonts* font = pixels >= kMinPixels ? FontsOfSize(std::min(pixels, kMaxPixels)) : nullptr;
        if (!font) return {};
        auto lines = Wrap(*font, PlainCodePoints(run.text), rect.width);
        const platform::FontMetrics& main = *font->main;
        int lineHeight = main.lineHeight() + static_cast<int>(std::lround(run.lineSpacing * scale));
        float blockHeight = static_cast<float>(lineHeight) * static_cast<float>(lines.size());
        // The first baseline, so that the block of lines sits centred in the rectangle.
        float top = rect.y + rect.height / 2 + blockHeight / 2;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool any = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            // Example: a rectangle from y 100 with height 100, two lines of 20 and ascender 15
            // give top 170 and baselines 155 and 135.
            int baseline = static_cast<int>(std::lround(top - static_cast<float>(main.ascender()) -
                                                        static_cast<float>(i) * static_cast<float>(lineHeight)));
            int width = Width(*font, lines[i]);
            // A line wider than the rectangle gets a start left of it and sticks out equally on
            // both sides, up to the clip.
            int penX = static_cast<int>(std::lround(rect.x + (rect.width - static_cast<float>(width)) / 2));
            DrawLine(screen, *font, lines[i], penX, baseline, clip, color);
            if (lines[i].empty()) continue;
            // The line's box as far as it is inside the clip: what a person sees of it.
            float lx0 = std::max(static_cast<float>(penX), clip.x);
            float lx1 = std::min(static_cast<float>(penX + width), clip.x + clip.width);
            float ly0 = std::max(static_cast<float>(baseline + main.descender()), clip.y);
            float ly1 = std::min(static_cast<float>(baseline + main.ascender()), clip.y + clip.height);
            if (lx1 <= lx0 || ly1 <= ly0) continue;
            // The first visible line sets the box; starting from the zeros would stretch it to the
            // screen's origin.
            if (!any) x0 = lx0, y0 = ly0, x1 = lx1, y1 = ly1;
            x0 = std::min(x0, lx0), y0 = std::min(y0, ly0), x1 = std::max(x1, lx1), y1 = std::max(y1, ly1);
            any = true;
        }
        return any ? ui::Rect{x0, y0, x1 - x0, y1 - y0} : ui::Rect{};
    });
}

// The painter captures this object, so it must not stay installed after it.
ScreenText::~ScreenText() {
    ui::CanvasPainter::SetTextPainter(nullptr);
}

// A size whose main font fails to load is remembered too: its entry keeps a null main, and later
// calls return null without trying again. A missing symbol font only means that the main font is
// used throughout.
const ScreenText::Fonts* ScreenText::FontsOfSize(int pixels) {
    if (!font_) return nullptr;
    auto it = sizes_.find(pixels);
    if (it == sizes_.end()) {
        Fonts fonts;
        if (auto loaded = platform::FontMetrics::Load(*font_, pixels)) fonts.main = loaded.value();
        if (symbols_)
            if (auto loaded = platform::FontMetrics::Load(*symbols_, pixels)) fonts.symbols = loaded.value();
        it = sizes_.emplace(pixels, std::move(fonts)).first;
    }
    return it->second.main ? &it->second : nullptr;
}

}  // namespace zelto::app
