/*
 * Writes this component's underlay fields into the label's font material once at the start, if
 * IsOn is set.
 */
#include "core/TextUnderlay.h"

#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "ui/Text.h"

namespace zelto {

void TextUnderlay::Start() {
    if (IsOn) DoOverride();
}

// Does not look at IsOn. Fields changed after the start can be applied by calling this again.
void TextUnderlay::DoOverride() {
    auto* label = GetComponent<ui::Text>();
    if (!label || !label->font || !label->font->material) return;
    engine::Material& m = *label->font->material;
    m.EnableKeyword("UNDERLAY_ON");
    m.SetColor("_UnderlayColor", _UnderlayColor);
    m.SetFloat("_UnderlayOffsetX", _UnderlayOffsetX);
    m.SetFloat("_UnderlayOffsetY", _UnderlayOffsetY);
    m.SetFloat("_UnderlayDilate", _UnderlayDilate);
    m.SetFloat("_UnderlaySoftness", _UnderlaySoftness);
}

}  // namespace zelto
