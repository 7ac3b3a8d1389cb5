#pragma once

// The chips and sliders of the text search. A suggestion chip (TagsBehaviour) fixes its word, or the
// series or collection it stands for, as the search term; an active chip (ActiveTagBehaviour) shows what
// the results are limited by, a TEXT term or the PRICE range, and widens the search again when removed;
// a SearchSlider reports its value with whether it is the lowest-price slider. Main thread.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Tween.h"

#include <functional>
#include <string>
#include <string_view>

namespace ui {
class CanvasGroup;
class Text;
}  // namespace ui

namespace zelto {

class TagsBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(TagsBehaviour)

public:
    std::string catId;  // the highlight's catalogue id; empty for a word chip

    std::function<void()> ResolveMethod(std::string_view name) override;
    std::string Text() const;
    void SetText(const std::string& text);
    void OnClick();
};

class ActiveTagBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(ActiveTagBehaviour)

public:
    enum class TagName { PRICE = 0, TEXT = 1, COLOR = 2 };

    TagName Tag = TagName::TEXT;
    engine::Ref<ui::CanvasGroup> cg;
    float tagFadeOutTime = 0.1f;
    bool doClearAll = false;

    void OnEnable() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    std::string Text() const;
    void SetText(const std::string& text);
    void OnRemoveActiveTag();
    void ClearAll();
    void DestroyTag();
    void OnRemoveTagHelper();
    void FadeInTag();
    void FadeOutTag();
    void OnUpdateLogo(float f);
    void OnFadeInComplete();

private:
    engine::Tween fade_;
    bool removing_ = false;
};

class SearchSlider : public engine::Behaviour {
    ENGINE_COMPONENT(SearchSlider)

public:
    static inline engine::Event<void(float value, bool isMinSlider)> OnChangeSlider;
    bool IsMinSlider = false;

    void Awake() override;
    void OnChangeValue(float value) {
        if (!OnChangeSlider.empty()) OnChangeSlider.Raise(value, IsMinSlider);
    }
};

}  // namespace zelto
