/*
 * Stores the text back to front, line by line, so that a left-to-right label shows it in
 * right-to-left order. OnAddComponent takes the label's text and converts it at once unless the
 * label is marked multiline. Execute2 wraps the text, passes each line through Reverse and keeps
 * the result for the current orientation. Execute reuses the kept texts once both orientations
 * have one and converts again until then. Wrapping works on code points, with Decode and Encode at
 * its borders.
 */
#include "core/RightToLeftText.h"

#include "core/Debug.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "ui/RectTransform.h"

#include <vector>

namespace zelto {

namespace {

std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // A wrong lead byte or a sequence cut off by the end becomes U+FFFD, and decoding resumes
        // one byte later.
        if (n == 0 || i + n > s.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // The mask leaves the lead byte's payload bits: for D8 A7, n is 2, the mask 0x1F, and 0x18
        // << 6 | 0x27 gives U+0627.
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += n;
    }
    return out;
}

std::string Encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Right and centre anchors come back unchanged, so running a conversion twice does not flip the
// label back.
TextAnchor Mirrored(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
            return TextAnchor::UpperRight;
        case TextAnchor::MiddleLeft:
            return TextAnchor::MiddleRight;
        case TextAnchor::LowerLeft:
            return TextAnchor::LowerRight;
        default:
            return a;
    }
}

}  // namespace

// A portrait device pose settles it; in any other pose a screen narrower than tall still counts as
// portrait.
bool RightToLeftText::IsPortrait() {
    auto device = engine::Input::deviceOrientation();
    return device == engine::DeviceOrientation::Portrait || device == engine::DeviceOrientation::PortraitUpsideDown ||
           engine::Screen::width < engine::Screen::height;
}

void RightToLeftText::OnAddComponent() {
    t = GetComponent<ui::Text>();
    if (t) originalText = t->text;
    Debug::Log()("OnAddComponent: " + originalText);
    horizontalOverflow = WrapMode::Overflow;
    verticalOverflow = WrapMode::Overflow;
    // The qualified name is needed because the member function IsMultiline() hides the marker type
    // here.
    if (GetComponent<zelto::IsMultiline>()) {
        isMultiline = true;
        return;
    }
    Execute2();
}

void RightToLeftText::Execute() {
    if (portrait.empty() || landscape.empty()) {
        Execute2();
        return;
    }
    if (t) t->SetText(IsPortrait() ? portrait : landscape);
}

std::string RightToLeftText::Execute2() {
    builder.clear();
    word.clear();
    t = GetComponent<ui::Text>();
    // The source is read from the label just once: after a conversion the label holds mirrored
    // text, which must not be converted again.
    if (originalText.empty() && t) originalText = t->text;
    auto* rt = GetComponent<ui::RectTransform>();
    TextFieldHorizontalSize = rt ? rt->rect().width / 2 : 0;
    if (originalText.empty()) return {};

    std::u32string text;
    for (char32_t c : Decode(originalText)) {
        // The added space closes the pending word before "~" ends the line.
        if (c == U'\n')
            text += U" ~";
        else
            text.push_back(c);
    }

    std::vector<std::u32string> entries;
    std::u32string tag;
    bool inTag = false;
    int width = 0;
    const auto limit = TextFieldHorizontalSize;
    auto pushLine = [&] {
        entries.push_back(builder);
        builder.clear();
    };
    for (char32_t c : text) {
        // Characters without a glyph are left out of the width and the result, so there is no
        // output without a font.
        if (!font || !font->HasGlyph(c)) continue;
        // A tag takes no width and enters the line whole, ahead of a word still pending, so a wrap
        // cannot split it.
        if (inTag || c == U'<') {
            tag.push_back(c);
            inTag = c != U'>';
            if (!inTag) {
                builder += tag;
                tag.clear();
            }
            continue;
        }
        if (c == U'~') {
            // A "~" typed in the text ends its line too, but keeps the word before it.
            builder += word;
            pushLine();
            entries.push_back(U"~");
            word.clear();
            wordSize = 0;
            width = 0;
            continue;
        }
        const int advance = font->Advance(c);
        width += advance;
        const bool over = static_cast<float>(width) > limit;
        // A space that crosses the limit is dropped, as the line break takes its place.
        if (over && c == U' ') {
            builder += word;
            pushLine();
            word.clear();
            wordSize = 0;
            width = 0;
        } else if (over) {
            // The pending word moves whole to the new line.
            pushLine();
            // With a limit of 100, a width of 90 and a pending word of 30, an advance of 15 makes
            // 105: the line goes out without the word, and the new one starts at 45. A word wider
            // than the limit is not broken; the empty lines it pushes are skipped below.
            word.insert(word.begin(), c);
            wordSize += advance;
            width = wordSize;
        } else if (c == U' ') {
            word.push_back(c);
            builder += word;
            word.clear();
            wordSize = 0;
        } else {
            word.insert(word.begin(), c);
            wordSize += advance;
        }
    }
    builder += word;
    pushLine();

    std::string result;
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool last = i + 1 == entries.size();
        const std::string r = Reverse(Encode(entries[i]), last);
        if (!r.empty() && r != "~") result += r;
        // A "~" entry adds a line break of its own, so a newline after a line with text leaves a
        // blank line.
        if (!r.empty() && !last) result += "\n";
    }
    if (t) t->SetText(result);
    alignment = Mirrored(alignment);
    (IsPortrait() ? portrait : landscape) = result;
    return result;
}

// Execute2 has already turned the characters within each word, so this turns the order of the
// words: "cba fed" becomes "fed cba".
std::string RightToLeftText::Reverse(const std::string& str, bool last) {
    if (str.empty() || str == " ") return {};
    if (str.find('~') != std::string::npos) return "~";
    const std::u32string s = Decode(str);
    std::u32string opening, closing, result;
    bool inOpening = false, inClosing = false;
    size_t insertAt = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char32_t c = s[i];
        if (c == U'<') {
            if (i + 1 < s.size() && s[i + 1] == U'/')
                inClosing = true;
            else
                inOpening = true;
        }
        // Opening tags are gathered for the front of the line and closing tags go to its end:
        // "<b>cba</b> fed" gives "<b>fed cba</b>".
        if (inOpening) {
            opening.push_back(c);
            inOpening = c != U'>';
        } else if (inClosing) {
            closing.push_back(c);
            if (c == U'>') {
                result += closing;
                closing.clear();
                inClosing = false;
            }
        } else if (c == U' ') {
            result.insert(result.begin(), U' ');
            insertAt = 0;
        } else {
            result.insert(result.begin() + static_cast<std::ptrdiff_t>(insertAt), c);
            ++insertAt;
        }
    }
    // A line wrapped inside a word usually ends in a space, which lands at its front; the last
    // line gets a matching one here.
    if (last && s.back() != U' ') result.insert(result.begin(), U' ');
    return Encode(opening + result);
}

}  // namespace zelto
