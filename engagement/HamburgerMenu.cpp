#include "engagement/HamburgerMenu.h"

#include "engine/PlayerPrefs.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zelto {
namespace {

constexpr int kMaxLargeUnit = 9;

// Nearest whole number, a half going to the even neighbour (the default rounding mode).
int RoundHalfEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// A height within what the fields accept: no part below zero, the small unit carried into the large one,
// the large one capped. Stored heights pass here too, as they come from a file anyone may have edited.
std::pair<int, int> Bounded(std::pair<int, int> height, bool metric) {
    const int per = metric ? 100 : 12;
    const int small = std::max(height.second, 0);
    const int large = std::min(std::max(height.first, 0), kMaxLargeUnit) + small / per;
    return {std::min(large, kMaxLargeUnit), small % per};
}

}  // namespace

int HamburgerMenu::MetricToImperial(int centimetres) {
    return RoundHalfEven(centimetres / 2.54);
}

int HamburgerMenu::ImperialToMetric(int inches) {
    return RoundHalfEven(inches * 2.54);
}

HamburgerMenu::Pair HamburgerMenu::MetricToImperial(Pair mcm) {
    int total = MetricToImperial(mcm.first * 100 + mcm.second);
    return {total / 12, total % 12};
}

HamburgerMenu::Pair HamburgerMenu::ImperialToMetric(Pair ftin) {
    int total = ImperialToMetric(ftin.first * 12 + ftin.second);
    return {total / 100, total % 100};
}

int HamburgerMenu::WholeNumber(const std::string& text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

HamburgerMenu::Pair HamburgerMenu::Fields() const {
    return {_mInput ? WholeNumber(_mInput->text) : 0, _cmInput ? WholeNumber(_cmInput->text) : 0};
}

void HamburgerMenu::SetFields(Pair values) {
    if (_mInput) _mInput->text = std::to_string(values.first);
    if (_cmInput) _cmInput->text = std::to_string(values.second);
}

void HamburgerMenu::Start() {
    if (LoadHeight()) return;
    SetFields(_defaultHeightMetric);
    if (!_isMetric) {
        // Shown in feet and inches: the metric default converted.
        _isMetric = true;
        SetUnits(false, true);
        return;
    }
    // The metric default as it is, with the metric look.
    _isMetric = false;
    SetUnits(true, false);
    SaveHeight();
}

void HamburgerMenu::SetUnits(bool metric, bool save) {
    if (_isMetric == metric) return;
    _isMetric = metric;
    if (_metricButton) _metricButton->color = metric ? _activeColor : _inactiveColor;
    if (_imperialButton) _imperialButton->color = metric ? _inactiveColor : _activeColor;
    if (_mft) _mft->text = metric ? "m" : "ft";
    if (_cmin) _cmin->text = metric ? "cm" : "in";
    if (!save) return;
    const Pair shown = Bounded(Fields(), !metric);
    SetFields(metric ? ImperialToMetric(shown) : MetricToImperial(shown));
    SaveHeight();
}

void HamburgerMenu::OnChangeHeight() {
    SetFields(Bounded(Fields(), _isMetric));
    SaveHeight();
}

void HamburgerMenu::SaveHeight() {
    auto [large, small] = Fields();
    engine::PlayerPrefs::SetInt("units_metric", _isMetric ? 1 : 0);
    engine::PlayerPrefs::SetInt("units_m", large);
    engine::PlayerPrefs::SetInt("units_cm", small);
    OnHeightSaved.Raise(_isMetric, large, small);
}

bool HamburgerMenu::LoadHeight() {
    if (!engine::PlayerPrefs::HasKey("units_metric")) return false;
    const bool metric = engine::PlayerPrefs::GetInt("units_metric", 1) == 1;
    SetFields(Bounded({engine::PlayerPrefs::GetInt("units_m", 0), engine::PlayerPrefs::GetInt("units_cm", 0)}, metric));
    _isMetric = !metric;
    SetUnits(metric, false);
    return true;
}

}  // namespace zelto
