#pragma once

// A minimum and maximum count chosen from two drop-down lists whose option texts are whole numbers. The
// maximum list follows the minimum list by index, so the maximum never stays below the minimum. Main
// thread.

#include "engine/Component.h"
#include "ui/Dropdown.h"

#include <string>

namespace zelto {

class CustomizeableDropdown : public engine::Behaviour {
    ENGINE_COMPONENT(CustomizeableDropdown)

public:
    engine::Ref<ui::Dropdown> minDropdown;
    engine::Ref<ui::Dropdown> maxDropdown;
    int min = 0;
    int max = 0;
    int selectedMin = 0;
    int selectedMax = 0;
    std::string itemId;

    CustomizeableDropdown() = default;
    // A copy binds its own lists when it starts.
    CustomizeableDropdown(const CustomizeableDropdown& other)
        : Behaviour(other),
          minDropdown(other.minDropdown),
          maxDropdown(other.maxDropdown),
          min(other.min),
          max(other.max),
          selectedMin(other.selectedMin),
          selectedMax(other.selectedMax),
          itemId(other.itemId) {}

    void Start() override;
    void SetMinMax();
    void MinValueChanged(int n);
    void MaxValueChanged(int n);

private:
    engine::ConnectionSet connections_;
};

}  // namespace zelto
