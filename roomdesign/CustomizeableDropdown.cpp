/*
 * Keeps two count lists consistent by turning option texts into numbers and moving the maximum
 * list whenever the chosen maximum would fall below the chosen minimum. Start subscribes before
 * SetMinMax makes the first selection, so a change that selection reports reaches the handlers.
 * The correction goes by index, so both lists need the same number at the same position.
 */
#include "roomdesign/CustomizeableDropdown.h"

#include <charconv>

namespace zelto {
namespace {

// A whole number, or the value left as it was.
void ReadWhole(const std::string& text, int& out) {
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text has to parse: "12" is stored, while "12 pcs" ends the parse early and leaves
    // `out` alone.
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) out = n;
}

int OptionNumber(const ui::Dropdown& list, int index, int fallback) {
    if (index < 0 || index >= static_cast<int>(list.options.size())) return fallback;
    int n = fallback;
    ReadWhole(list.options[static_cast<size_t>(index)].text, n);
    return n;
}

}  // namespace

void CustomizeableDropdown::Start() {
    engine::Ref<CustomizeableDropdown> self(this);
    if (minDropdown) {
        connections_ += minDropdown->onValueChanged.Subscribe([self](int n) {
            if (self) self->MinValueChanged(n);
        });
    }
    if (maxDropdown) {
        connections_ += maxDropdown->onValueChanged.Subscribe([self](int n) {
            if (self) self->MaxValueChanged(n);
        });
    }
    SetMinMax();
}

void CustomizeableDropdown::SetMinMax() {
    if (!minDropdown) return;
    const auto& options = minDropdown->options;
    if (!options.empty()) {
        ReadWhole(options.front().text, min);
        ReadWhole(options.back().text, max);
    }
    minDropdown->SetValue(0);
    if (maxDropdown) maxDropdown->SetValue(static_cast<int>(maxDropdown->options.size()) - 1);
}

void CustomizeableDropdown::MinValueChanged(int n) {
    if (!minDropdown) return;
    selectedMin = OptionNumber(*minDropdown, n, selectedMin);
    // With options 1 to 4 and a chosen maximum of 2, picking index 2 (the number 3) moves the
    // maximum list to index 2 too.
    if (selectedMax < selectedMin && maxDropdown) maxDropdown->SetValue(n);
}

void CustomizeableDropdown::MaxValueChanged(int n) {
    if (!maxDropdown) return;
    selectedMax = OptionNumber(*maxDropdown, n, selectedMax);
    if (selectedMax < selectedMin && minDropdown) maxDropdown->SetValue(minDropdown->value());
}

}  // namespace zelto
