/*
 * Update draws the current progress before it adds the frame's share, so the first frame after
 * enabling shows an empty bar.
 */
#include "core/ProgressBar.h"

#include "engine/Time.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"

namespace zelto {

void ProgressBar::OnEnable() {
    _progress = 0;
    // A duration of 20 s gives 0.05 per second.
    _increment = 1 / _duration;
    _running = true;
}

void ProgressBar::Update() {
    if (!_running) return;
    if (_progress > 1) {
        // The full bar is still drawn this frame.
        _progress = 1;
        _running = false;
    }
    if (Mask) Mask->SetSizeDelta(IncreasePerPercentage * _progress * 100.f);
    if (SliderUI) SliderUI->SetValue(_progress);
    _progress += _increment * static_cast<float>(engine::Time::deltaTime());
}

}  // namespace zelto
