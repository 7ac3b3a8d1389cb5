/*
 * Awake computes the spacing once, and leaves it alone without a font or font size.
 */
#include "core/MyTextExtender.h"

#include "core/Debug.h"

namespace zelto {

void MyTextExtender::Awake() {
    if (!font || fontSize == 0) return;
    Debug::Log()(font->lineHeight);
    // In font units: point size 90, 30 px wanted at size 20 and line height 100 give 135 - 100 =
    // 35.
    lineSpacing = font->pointSize * _lineheightPx / fontSize - font->lineHeight;
    Debug::LogError()(font->lineHeight + lineSpacing);
}

}  // namespace zelto
