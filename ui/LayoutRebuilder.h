#pragma once

// Keeps layout up to date as a toolkit does: a layout group, content-size fitter or layout element whose
// children are added, removed, reordered, activated, deactivated or resized marks its layout root, and
// every marked root is laid out once a frame, before the frame is drawn (the engine's
// willRenderCanvases). A root is laid out children first, so a group sees its items' final sizes and a
// fitter its content's. Canvas::ForceUpdateCanvases runs the pending rebuilds at once. A mark or forced
// update made while a pass runs waits for the next pass (a mark on a root of the running pass is already
// covered), so a rebuild never recurses. Main thread only.

#include "engine/Object.h"

#include <glm/glm.hpp>

namespace ui {

class RectTransform;

class LayoutRebuilder {
public:
    static void MarkLayoutForRebuild(RectTransform& rect);
    // Runs every pending rebuild now.
    static void RebuildPending();
    static bool IsRebuilding();
    // What the item would like to measure: a layout element's preferred size, else a layout group's
    // content size, else its own size.
    static glm::vec2 GetPreferredSize(RectTransform& rect);
};

}  // namespace ui
