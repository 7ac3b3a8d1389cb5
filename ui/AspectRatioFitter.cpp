/*
 * Resizes the rectangle from its current size, keeping no state between calls. The one-sided modes
 * change the size delta of one axis; the parent modes also overwrite anchors and position.
 */
#include "ui/AspectRatioFitter.h"

#include "engine/GameObject.h"
#include "ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace ui {

void AspectRatioFitter::SetLayout() {
    auto* rt = dynamic_cast<RectTransform*>(&transform());
    // A ratio of zero, below or not a number would collapse the item; it keeps its size instead.
    if (!rt || aspectMode == AspectMode::None || !(aspectRatio > 0) || !std::isfinite(aspectRatio)) return;
    glm::vec2 size = rt->rect().size();
    switch (aspectMode) {
        case AspectMode::WidthControlsHeight:
            // Only the missing difference goes into the delta: at ratio 2, a 200 by 50 item gets
            // 200 / 2 - 50 = 50 more height.
            rt->SetSizeDelta({rt->sizeDelta().x, rt->sizeDelta().y + size.x / aspectRatio - size.y});
            return;
        case AspectMode::HeightControlsWidth:
            rt->SetSizeDelta({rt->sizeDelta().x + size.y * aspectRatio - size.x, rt->sizeDelta().y});
            return;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            auto* parent = rt->parentRect();
            if (!parent) return;
            glm::vec2 area = parent->rect().size();
            if (area.x <= 0 || area.y <= 0) return;
            // For a 400 by 200 parent and ratio 1, fitting is bound by height (200 by 200) and
            // enveloping by width (400 by 400).
            bool widthBound = (area.x / area.y < aspectRatio) == (aspectMode == AspectMode::FitInParent);
            glm::vec2 target =
                widthBound ? glm::vec2(area.x, area.x / aspectRatio) : glm::vec2(area.y * aspectRatio, area.y);
            // Centred on the parent, as the toolkit's fitter does.
            rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            rt->SetAnchoredPosition({0, 0});
            rt->SetSizeDelta(target);
            return;
        }
        case AspectMode::None:
            return;
    }
}

}  // namespace ui
