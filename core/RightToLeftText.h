#pragma once

// Shows right-to-left text (Arabic and the like) on a plain label of a renderer that lays text out left
// to right only: wraps the reading-order text by the font's advances, mirrors each line, keeps markup
// tags in place as far as it can, right-aligns the label and caches one result per screen orientation.
// Rich-text labels get their right-to-left layout from the translations instead. Called from scene
// wiring; main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "platform/FontMetrics.h"
#include "ui/Text.h"

#include <memory>
#include <string>

namespace zelto {

// Marker: the label holds several lines; conversion waits for an explicit call.
class IsMultiline : public engine::Behaviour {
    ENGINE_COMPONENT(IsMultiline)
};

// Marker kept for the scenes that carry it; nothing reads it.
class IgnoreRTL : public engine::Behaviour {
    ENGINE_COMPONENT(IgnoreRTL)
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class WrapMode { Wrap, Overflow };

class RightToLeftText : public engine::Behaviour {
    ENGINE_COMPONENT(RightToLeftText)

public:
    engine::Ref<ui::Text> t;
    std::string originalText;
    float TextFieldHorizontalSize = 0;
    std::u32string builder;
    std::u32string word;  // the pending word, characters in reverse order
    int wordSize = 0;
    std::string portrait;
    std::string landscape;

    // The plain label's font and layout settings, which the toolkit's label does not carry yet.
    std::shared_ptr<platform::FontMetrics> font;
    TextAnchor alignment = TextAnchor::UpperLeft;
    WrapMode horizontalOverflow = WrapMode::Wrap;
    WrapMode verticalOverflow = WrapMode::Wrap;

    bool IsMultiline() const { return isMultiline; }

    void OnAddComponent();
    void Execute();
    std::string Execute2();
    static std::string Reverse(const std::string& str, bool last);

private:
    static bool IsPortrait();

    bool isMultiline = false;
};

}  // namespace zelto
