#include "ui/Text.h"

#include "engine/GameObject.h"
#include "ui/RectTransform.h"

#include <cstddef>

namespace ui {
namespace {

// One character of the shown text and the link it belongs to (-1 for none).
struct Glyph {
    char32_t c = 0;
    int link = -1;
};

// The quoted or bare value of a tag's "=...", as in <link='0'>, <link="a"> or <link=a>.
std::string TagValue(const std::string& tag) {
    size_t eq = tag.find('=');
    if (eq == std::string::npos) return {};
    std::string v = tag.substr(eq + 1);
    if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// The shown characters with the link each belongs to; tags are left out, a link closes at </link>.
std::vector<Glyph> Shown(const std::string& text, std::vector<std::string>& ids) {
    std::vector<Glyph> out;
    int open = -1;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '<') {
            size_t close = text.find('>', i);
            if (close != std::string::npos) {
                std::string tag = text.substr(i + 1, close - i - 1);
                if (tag.starts_with("link")) {
                    ids.push_back(TagValue(tag));
                    open = static_cast<int>(ids.size()) - 1;
                } else if (tag == "/link") {
                    open = -1;
                } else if (tag == "br") {
                    out.push_back({U'\n', -1});
                }
                i = close + 1;
                continue;
            }
        }
        // Code points are counted whole: a UTF-8 sequence is one character.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        out.push_back({c < 0x80 ? static_cast<char32_t>(c) : U'\uFFFD', open});
        i += length;
    }
    return out;
}

// Lines of glyph indices no wider than `width` where the words allow it; a word wider than the line
// stands alone. The blank a line breaks at belongs to neither line.
std::vector<std::vector<size_t>> Wrap(const std::vector<Glyph>& glyphs, float advance, float width) {
    std::vector<std::vector<size_t>> lines(1);
    std::vector<size_t> word;
    auto flushWord = [&] {
        auto& line = lines.back();
        float wanted = static_cast<float>(line.size() + (line.empty() ? 0 : 1) + word.size()) * advance;
        if (!line.empty() && wanted > width) {
            lines.emplace_back();
        } else if (!line.empty()) {
            line.push_back(SIZE_MAX);  // the blank between words
        }
        lines.back().insert(lines.back().end(), word.begin(), word.end());
        word.clear();
    };
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i].c == U'\n') {
            flushWord();
            lines.emplace_back();
        } else if (glyphs[i].c == U' ') {
            flushWord();
        } else {
            word.push_back(i);
        }
    }
    flushWord();
    return lines;
}

}  // namespace

std::vector<Text::Link> Text::Links() const {
    std::vector<std::string> ids;
    auto glyphs = Shown(text, ids);
    std::vector<Link> links(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        links[i].index = static_cast<int>(i);
        links[i].id = ids[i];
    }
    auto* rt = dynamic_cast<const RectTransform*>(&gameObject().transform());
    if (!rt || links.empty()) return links;
    Rect rect = rt->GetScreenRect();
    // Screen pixels per unit of the label, so that a scaled canvas scales the text with it.
    float own = rt->rect().width;
    float scale = own > 0 && rect.width > 0 ? rect.width / own : 1.f;
    float size = fontSize * scale;
    float advance = size * kAdvanceEm;
    float lineEm = font && font->pointSize > 0 && font->lineHeight > 0 ? font->lineHeight / font->pointSize : kLineEm;
    float lineHeight = size * lineEm + lineSpacing * scale;
    auto lines = Wrap(glyphs, advance, rect.width);
    float top = rect.y + rect.height / 2 + lineHeight * static_cast<float>(lines.size()) / 2;
    for (size_t l = 0; l < lines.size(); ++l) {
        const auto& line = lines[l];
        float x = rect.x + (rect.width - advance * static_cast<float>(line.size())) / 2;
        float y = top - lineHeight * static_cast<float>(l + 1);
        int current = -1;
        for (size_t k = 0; k < line.size(); ++k, x += advance) {
            int link = line[k] == SIZE_MAX ? -1 : glyphs[line[k]].link;
            // A blank inside a link is part of it.
            if (line[k] == SIZE_MAX && k + 1 < line.size() && line[k + 1] != SIZE_MAX && k > 0 &&
                line[k - 1] != SIZE_MAX && glyphs[line[k - 1]].link >= 0 &&
                glyphs[line[k - 1]].link == glyphs[line[k + 1]].link)
                link = glyphs[line[k - 1]].link;
            if (link < 0) {
                current = -1;
                continue;
            }
            auto& boxes = links[static_cast<size_t>(link)].boxes;
            if (current == link) {
                boxes.back().z += advance;
            } else {
                boxes.emplace_back(x, y, advance, lineHeight);
                current = link;
            }
        }
    }
    return links;
}

std::optional<Text::Link> Text::FindIntersectingLink(glm::vec2 p) const {
    for (auto& link : Links()) {
        for (const auto& b : link.boxes) {
            if (p.x >= b.x && p.x <= b.x + b.z && p.y >= b.y && p.y <= b.y + b.w) return link;
        }
    }
    return std::nullopt;
}

}  // namespace ui
