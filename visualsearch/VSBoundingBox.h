#pragma once

// The crop box over the frozen search photo: placed at the first tap, moved as a whole, resized by its
// four edges and four corners with one finger per handle, flipped when dragged inside out, kept on the
// screen, and read as two corners in normalised photo coordinates turned for the photo's rotation.
// Positions are canvas units from the home canvas's centre, y up; normalised coordinates have their
// origin at the top left, y down. At most one exists (UIController.BoundingBox). Main thread only.

#include "engine/Component.h"
#include "engine/Input.h"
#include "ui/PointerEventData.h"
#include "engine/Object.h"
#include "visualsearch/TextureScale.h"

#include <glm/vec2.hpp>

#include <map>
#include <vector>

namespace ui {
class RectTransform;
}

namespace zelto {

class VSBoundingBox : public engine::Behaviour {
    ENGINE_COMPONENT(VSBoundingBox)

public:
    static constexpr float kPadding = 10;
    using Handle = engine::Ref<ui::RectTransform>;

    // ---- Scene settings (made by Awake when the template has none) ----
    Handle _mask;
    Handle _top, _right, _bottom, _left;
    Handle _ltc, _rtc, _rbc, _lbc;
    std::vector<Handle> _topList, _rightList, _bottomList, _leftList;

    // ---- State ----
    std::map<const ui::RectTransform*, engine::Touch> currentMousePositions;
    glm::vec2 _lt{0}, _rt{0}, _rb{0}, _lb{0};
    bool _parented = true;
    bool _horizontallyFlipped = false, _verticallyFlipped = false;
    float _canvasWidth = 0, _canvasHeight = 0;
    float _xRatio = 1, _yRatio = 1;
    bool _firstTime = true;
    glm::vec2 _initialPosition{0}, _endPosition{0};

    void Awake() override;
    void LateUpdate() override;
    // Makes the rectangle's handles and their drag bindings when the scene gave none.
    void EnsureHandles();

    void SetInitialPosition(glm::vec2 screenPosition);
    // Top-left (minimum) and bottom-right (maximum) corner, turned for the rotation; the stored corners stay.
    std::vector<glm::vec2> CornerCoordinates(RotatePosition rotation) const;

    void BeginDrag(ui::RectTransform* handle);
    void EndDrag(ui::RectTransform* handle);
    void OnDragTotal(ui::RectTransform* handle);
    void OnDragTop(ui::RectTransform* handle);
    void OnDragBottm(ui::RectTransform* handle);
    void OnDragLeft(ui::RectTransform* handle);
    void OnDragRight(ui::RectTransform* handle);
    void OnDragLTCorner(ui::RectTransform* handle);
    void OnDragRTCorner(ui::RectTransform* handle);
    void OnDragRBCorner(ui::RectTransform* handle);
    void OnDragLBCorner(ui::RectTransform* handle);

    // The per-frame pass: fit the handles to the screen, then refit the box to detached handles.
    void LayoutPass();
    void CropEverything();
    // Left-top, right-top, right-bottom, left-bottom in canvas units from the canvas's top left, y down.
    std::vector<glm::vec2> CalculateCorners() const;
    glm::vec2 CropCorners(glm::vec2 point) const;
    float Width() const { return _canvasWidth; }
    float Height() const { return _canvasHeight; }
    void FlipCorner(ui::RectTransform* handle);
    void FlipCornerBack(ui::RectTransform* handle);

    // Where a handle lies on the canvas (attached or not).
    glm::vec2 HandlePosition(const ui::RectTransform* handle) const;

private:
    void Measure();
    void MeasureCorners();
    void ClampBody();
    void Detach();
    void Attach();
    void MoveHandle(const Handle& handle, glm::vec2 by);
    void MoveList(const std::vector<Handle>& list, glm::vec2 by);
    glm::vec2 GetMouseDelta(ui::RectTransform* handle);
    void DragSide(ui::RectTransform* handle, const std::vector<Handle>& list, bool vertical);
    void DragCorner(ui::RectTransform* handle, const std::vector<Handle>& horizontal,
                    const std::vector<Handle>& vertical);
    void FitHorizontal(float margin = 0, bool zeroMargins = false);
    void FitVertical(float margin = 0, bool zeroMargins = false);
    engine::Transform* Canvas() const;
    std::vector<Handle> AllHandles() const;
};

// The drag binding of one handle (or of the box body): the event system's drag events go to the box's
// operation for that handle.
class VSBoxHandle : public engine::Behaviour,
                    public ui::IBeginDragHandler,
                    public ui::IDragHandler,
                    public ui::IEndDragHandler {
    ENGINE_COMPONENT(VSBoxHandle)

public:
    enum class Kind { Body, Top, Right, Bottom, Left, LeftTop, RightTop, RightBottom, LeftBottom };
    engine::Ref<VSBoundingBox> box;
    Kind kind = Kind::Body;

    void OnBeginDrag(ui::PointerEventData& eventData) override;
    void OnDrag(ui::PointerEventData& eventData) override;
    void OnEndDrag(ui::PointerEventData& eventData) override;

private:
    ui::RectTransform* Self();
};

}  // namespace zelto
