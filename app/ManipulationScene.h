#pragma once

// Taking hold of placed products in the scene "AR": the picking template the hub copies onto the AR
// camera (the layer "PixelSelect" and the flat id-colour shader), the touch surface over the AR view that
// carries the manipulation's pointer entries (the hub's ray catcher, shown once the floor is scanned), and
// the one selection circle that follows the active product on the floor.

#include "core/TilkController.h"
#include "engine/Scene.h"
#include "sim/Trace.h"
#include "ui/PointerEventData.h"

namespace zelto::app {

// The picking render's layer.
constexpr int kPixelSelectLayer = 9;

// Full-screen and transparent, under every button: presses on the AR view reach the manipulation here.
class ARTouchSurface : public engine::Behaviour,
                       public ui::IPointerDownHandler,
                       public ui::IPointerUpHandler,
                       public ui::IBeginDragHandler,
                       public ui::IDragHandler,
                       public ui::IEndDragHandler {
    ENGINE_COMPONENT(ARTouchSurface)

public:
    void OnPointerDown(ui::PointerEventData& eventData) override;
    void OnPointerUp(ui::PointerEventData& eventData) override;
    void OnBeginDrag(ui::PointerEventData& eventData) override;
    void OnDrag(ui::PointerEventData& eventData) override;
    void OnEndDrag(ui::PointerEventData& eventData) override;
};

// Makes the picking template, the touch surface under `canvas` (call before the buttons are added, so
// that they lie over it) and the selection circle under `placementRoot`.
void AddManipulation(engine::Scene& scene, engine::Transform& canvas, engine::Transform& placementRoot,
                     TilkController& hub);

// "manipulation" lines: where the held product stands when the finger lifts.
void TraceManipulation(sim::Trace& trace, engine::ConnectionSet& connections);

}  // namespace zelto::app
