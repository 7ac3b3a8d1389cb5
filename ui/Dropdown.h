#pragma once

// A drop-down list: option texts and the index of the one shown. Setting the value clamps it to the
// options and raises onValueChanged on a change.

#include "engine/Event.h"
#include "ui/Selectable.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ui {

class Dropdown : public Selectable {
    ENGINE_COMPONENT(Dropdown)

public:
    struct OptionData {
        std::string text;
    };

    std::vector<OptionData> options;
    engine::Event<void(int)> onValueChanged;

    int value() const { return value_; }
    void SetValue(int v) {
        v = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
        if (v == value_) return;
        value_ = v;
        onValueChanged.Raise(value_);
    }
    void ClearOptions() {
        options.clear();
        value_ = 0;
    }
    void AddOptions(const std::vector<std::string>& texts) {
        for (const auto& t : texts) options.push_back({t});
    }

private:
    int value_ = 0;
};

}  // namespace ui
