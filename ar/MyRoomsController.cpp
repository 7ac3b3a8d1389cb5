#include "ar/MyRoomsController.h"

#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"

namespace zelto {

void MyRoomsController::Start() {
    if (auto* parent = dynamic_cast<ui::RectTransform*>(transform().parent())) _canvasSize = parent->rect().size();
    for (auto& rt : _objects)
        if (rt) rt->SetSizeDelta({_canvasSize.x - 72, rt->sizeDelta().y});
    // The nested scroll views (those handing unused drags on to their parent view) are the scene's list.
    for (auto& scroll : _scrollViews)
        if (scroll) scroll->horizontalNormalizedPosition = 0;
}

void MyRoomsGridProduct::Awake() {
    if (Text) Text->text.assign(1, '1');
}

}  // namespace zelto
