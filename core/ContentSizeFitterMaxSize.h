#pragma once

// A content-size fitter with an upper limit: when the item grows beyond `_maxWidth` (`_maxHeight`) its
// layout element's preferred width (height) is pinned to the limit, otherwise left unset (-1). It
// reacts whenever its rectangle's size changes. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"

#include <glm/glm.hpp>

namespace zelto {

class ContentSizeFitterMaxSize : public engine::Behaviour {
    ENGINE_COMPONENT(ContentSizeFitterMaxSize)

public:
    int _maxWidth = -1, _maxHeight = -1;  // -1: no limit

    void SetMaxWidth(int maxWidth);
    void SetMaxHeight(int maxHeight);
    void SetMaxWidth();
    void SetMaxHeight();
    void ResetWidth();
    void ResetHeight();
    void ResetSize();

    // The toolkit's size-change callback, polled after each frame's layout.
    void OnRectTransformDimensionsChange();
    void LateUpdate() override;

private:
    bool LookUp();

    engine::Ref<ui::RectTransform> rect_;
    engine::Ref<ui::LayoutElement> element_;
    bool lookedUp_ = false;
    glm::vec2 lastSize_{-1.f};
};

}  // namespace zelto
