/*
 * Turns taps on suggestion chips into searches and loosens the search again when an active chip is
 * removed. A suggestion tap hands its label text and catalogue id to SearchBehaviour::instance.
 * Removing an active chip runs in a fixed order: mark it as removing, fade it out, let the search
 * react, then detach and destroy it. RemovingTag on the search stays raised during that sequence
 * and is lowered in DestroyTag, or in OnDestroy if the chip goes earlier. Slider changes pass
 * through OnChangeValue to a static event.
 */
#include "browse/SearchTags.h"

#include "browse/SearchBehaviour.h"
#include "core/PressManager.h"
#include "engagement/TealiumInitializer.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "ui/CanvasGroup.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace zelto {

// ---- suggestion chips ----

std::string TagsBehaviour::Text() const {
    auto* text = gameObject().GetComponentInChildren<ui::Text>(true);
    return text ? text->text : std::string();
}

void TagsBehaviour::SetText(const std::string& text) {
    if (auto* label = gameObject().GetComponentInChildren<ui::Text>(true)) label->SetText(text);
}

std::function<void()> TagsBehaviour::ResolveMethod(std::string_view name) {
    // The table is built on the first call and shared by all chips of this type; Bind supplies the
    // chip the call is for.
    static const engine::MethodTable<TagsBehaviour> table{{"OnClick", &TagsBehaviour::OnClick}};
    return table.Bind(this, name);
}

void TagsBehaviour::OnClick() {
    // Without a PressManager the tap is let through.
    if (PressManager::instance && !PressManager::instance->CanClick()) return;
    auto* search = SearchBehaviour::instance;
    if (!search) return;
    // Taken once by value, so the search and the analytics event get the same term even if the
    // label changes in between.
    const std::string text = Text();
    search->isClickedFromTag = true;
    search->AddToSearchTab(text);
    search->MakeSearchFromTag(text, catId);
    if (PressManager::instance) PressManager::instance->PointerExit();
    if (auto* analytics = TealiumInitializer::Instance)
        analytics->TrackEvent({"search"}, "product_listing", "tap", "tag_clicked", {{"tag_term", text}}, "", false);
}

// ---- active chips ----

std::string ActiveTagBehaviour::Text() const {
    auto* text = gameObject().GetComponentInChildren<ui::Text>(true);
    return text ? text->text : std::string();
}

void ActiveTagBehaviour::SetText(const std::string& text) {
    if (auto* label = gameObject().GetComponentInChildren<ui::Text>(true)) label->SetText(text);
}

std::function<void()> ActiveTagBehaviour::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<ActiveTagBehaviour> table{
        {"OnRemoveActiveTag", &ActiveTagBehaviour::OnRemoveActiveTag}};
    return table.Bind(this, name);
}

void ActiveTagBehaviour::OnEnable() {
    // Fetched before the fade starts, because OnUpdateLogo writes the alpha through it; without a
    // canvas group only the scale is animated.
    cg = GetComponent<ui::CanvasGroup>();
    FadeInTag();
}

void ActiveTagBehaviour::OnDestroy() {
    fade_.Kill();
    // A chip that goes while fading out must not hold up the removal of the others.
    if (removing_ && SearchBehaviour::instance) SearchBehaviour::instance->RemovingTag = false;
}

void ActiveTagBehaviour::OnUpdateLogo(float f) {
    if (cg) cg->alpha = f;
    // Depth stays 1: a flat chip with no depth could no longer be hit by a touch.
    transform().SetLocalScale(glm::vec3(f, f, 1));
}

// Runs alpha and scale together from 0.5 to 1, over the same duration field as the fade-out. At f
// = 0.75 the chip has alpha 0.75 and scale (0.75, 0.75, 1). The running tween is killed first, so
// that two never write the same values.
void ActiveTagBehaviour::FadeInTag() {
    fade_.Kill();
    // The callbacks hold a Ref and test it, since the tween may call back after the chip has gone.
    engine::Ref<ActiveTagBehaviour> self(this);
    fade_ = engine::Tweens::Float(
                [self](float f) {
                    if (self) self->OnUpdateLogo(f);
                },
                0.5f, 1.f, tagFadeOutTime)
                .SetEase(engine::Ease::InOutExpo)
                .SetTarget(*this)
                .OnComplete([self] {
                    if (self) self->OnFadeInComplete();
                });
}

void ActiveTagBehaviour::OnFadeInComplete() {
    // Scaling works around the pivot, so centring it here makes a later fade-out shrink the chip
    // towards its middle. A transform that is not a RectTransform is left alone.
    if (auto* rt = dynamic_cast<ui::RectTransform*>(&transform())) rt->SetPivot({0.5f, 0.5f});
}

void ActiveTagBehaviour::FadeOutTag() {
    fade_.Kill();
    engine::Ref<ActiveTagBehaviour> self(this);
    fade_ = engine::Tweens::Float(
                [self](float f) {
                    if (self) self->OnUpdateLogo(f);
                },
                1.f, 0.5f, tagFadeOutTime)
                .SetEase(engine::Ease::InOutExpo)
                .SetTarget(*this)
                .OnComplete([self] {
                    if (self) self->DestroyTag();
                });
}

void ActiveTagBehaviour::OnRemoveActiveTag() {
    if (removing_) return;  // a second tap while it fades out
    removing_ = true;
    if (SearchBehaviour::instance) SearchBehaviour::instance->RemovingTag = true;
    // Set before the fade starts, because OnRemoveTagHelper reads it only when the fade has ended.
    doClearAll = false;
    FadeOutTag();
}

// Same path as a single removal, except that doClearAll makes a TEXT chip skip ResetPriceSearch.
void ActiveTagBehaviour::ClearAll() {
    if (removing_) return;
    removing_ = true;
    if (SearchBehaviour::instance) SearchBehaviour::instance->RemovingTag = true;
    doClearAll = true;
    FadeOutTag();
}

void ActiveTagBehaviour::DestroyTag() {
    // Runs while the chip is still in the row, so the count taken inside includes this chip.
    OnRemoveTagHelper();
    // Out of the chip row at once, so that the counts that follow no longer see it.
    transform().SetParent(nullptr, false);
    gameObject().scene().Destroy(gameObject());
    if (SearchBehaviour::instance) SearchBehaviour::instance->RemovingTag = false;
}

void ActiveTagBehaviour::OnRemoveTagHelper() {
    auto* search = SearchBehaviour::instance;
    if (!search) return;
    if (Tag == TagName::TEXT) {
        search->searchSaved.assign(1, ' ');  // a blank lists every product
        search->catSearchId.clear();
        if (!doClearAll) search->ResetPriceSearch();
    } else if (Tag == TagName::PRICE) {
        if (search->isFilterMenuActive) search->ToggleFilterMenu();
        search->ExecuteSearch(0, false);
        search->AddedPriceTag = false;
        // Cleared only if it still points at this chip, so that another price chip registered
        // meanwhile is kept.
        if (search->_activePriceTag.get() == this) search->_activePriceTag = nullptr;
    }
    const int chips = search->ActiveTagCount();
    // A count of 1 means this chip is the last: typing takes over again, with the input field and
    // suggestions shown and the field's current text handled as if just entered.
    if (chips == 1) {
        if (search->searchInputField) search->searchInputField->gameObject().SetActive(true);
        if (search->SearchSuggestionsHolder) search->SearchSuggestionsHolder->gameObject().SetActive(true);
        if (search->filterButtonBackground) search->filterButtonBackground->gameObject().SetActive(false);
        if (search->searchInputField) {
            search->OnChangeSearchText(search->searchInputField->text);
            search->searchInputField->ActivateInputField();
        }
    } else if (chips == 2 && Tag == TagName::TEXT) {
        // With a TEXT and a PRICE chip in the row, removing the TEXT one arrives here with a count
        // of 2: one limit remains, so the search runs again.
        search->catSearchId.clear();
        search->ExecuteSearch(1, true);
    }
}

// ---- sliders ----

void SearchSlider::Awake() {
    // An object without a Slider simply gets no binding.
    if (auto* slider = GetComponent<ui::Slider>())
        slider->onValueChanged.Bind(*this, [this](float value) { OnChangeValue(value); });
}

}  // namespace zelto
