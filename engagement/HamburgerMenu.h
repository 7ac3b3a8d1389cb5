#pragma once

// The user's height: two number fields (metres and centimetres, or feet and inches) and two unit buttons.
// The numbers and the unit are stored ("units_metric", "units_m", "units_cm") and shown again at the next
// start; switching the unit converts what the fields hold, every conversion rounding half to even.
// Nothing else in the app reads the height. Main thread.

#include "engine/Component.h"
#include "engine/Event.h"

#include <glm/glm.hpp>

#include <utility>

namespace ui {
class Image;
class InputField;
class Text;
}  // namespace ui

namespace zelto {

class HamburgerMenu : public engine::Behaviour {
    ENGINE_COMPONENT(HamburgerMenu)

public:
    using Pair = std::pair<int, int>;

    // Scene settings.
    engine::Ref<ui::InputField> _mInput, _cmInput;  // the large and the small unit
    engine::Ref<ui::Text> _mft, _cmin;              // their unit labels
    engine::Ref<ui::Image> _metricButton, _imperialButton;
    glm::vec4 _activeColor{0, 0.345f, 0.675f, 1}, _inactiveColor{0.6f, 0.6f, 0.6f, 1};
    bool _isMetric = true;
    Pair _defaultHeightMetric{1, 20};
    Pair _defaultHeightImperial{5, 6};

    // Raised with what was stored, for the program's trace.
    static inline engine::Event<void(bool metric, int large, int small)> OnHeightSaved;

    void Start() override;

    void SetUnits(bool metric) { SetUnits(metric, true); }
    void SetUnits(bool metric, bool save);
    // The end of an edit in either field: carries and caps, then stores.
    void OnChangeHeight();
    void SaveHeight();
    bool LoadHeight();

    static int MetricToImperial(int centimetres);
    static int ImperialToMetric(int inches);
    static Pair MetricToImperial(Pair metresAndCentimetres);
    static Pair ImperialToMetric(Pair feetAndInches);
    // A field's text as a whole number; 0 when it is not one.
    static int WholeNumber(const std::string& text);

private:
    Pair Fields() const;
    void SetFields(Pair values);
};

}  // namespace zelto
