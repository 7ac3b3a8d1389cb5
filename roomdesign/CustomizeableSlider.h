#pragma once

// The rows of room design's customisation panel. `CustomizeableSlider` is a row's data: the furniture
// type and the chosen count (`selectedMax`, which the furnishing request sends). `CustomizeableButtons` is
// the yes/no pair of other kinds of rows. Scene values filled by room design when it adds a row.

#include "engine/Component.h"
#include "ui/CanvasGroup.h"
#include "ui/Text.h"

#include <string>

namespace zelto {

class CustomizeableSlider : public engine::Behaviour {
    ENGINE_COMPONENT(CustomizeableSlider)

public:
    engine::Ref<ui::Text> label;
    std::string itemId;
    int selectedMin = 0;
    int selectedMax = 0;
};

class CustomizeableButtons : public engine::Behaviour {
    ENGINE_COMPONENT(CustomizeableButtons)

public:
    engine::Ref<ui::CanvasGroup> FillYes;
    engine::Ref<ui::CanvasGroup> FillNo;

    void SelectYes() { Select(true); }
    void SelectNo() { Select(false); }

private:
    void Select(bool yes) {
        if (FillYes) FillYes->alpha = yes ? 1.f : 0.f;
        if (FillNo) FillNo->alpha = yes ? 0.f : 1.f;
    }
};

}  // namespace zelto
