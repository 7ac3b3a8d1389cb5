#pragma once

// The text search of the product list view: the search box searches its text 0.35 s after the last key,
// suggestion chips offer catalogue words (or, when nothing was found, the highlight series and
// collections), the end of editing fixes the text as an active TEXT chip, and the price filter menu
// narrows the results between two sliders with a PRICE chip. The matching itself is the category menu's.
// Every timed step is a named call on the engine's timers: a newer call of a name replaces the pending
// one. Scene singleton; main thread.

#include "core/FiniteStateMachine.h"
#include "core/State.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Texture2D.h"
#include "engine/Timers.h"
#include "ui/InputField.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class CanvasGroup;
class GridLayoutGroup;
class Image;
class RectTransform;
class Slider;
class Text;
}  // namespace ui

namespace zelto {

class ActiveTagBehaviour;
class KeyboardHandler;

// The search's own view machine: entering the search and leaving it act; the others only remember
// where they were entered from.
class FsmSearchState : public State {
public:
    engine::Ref<State> oldState;
    State* OldState() const { return oldState.get(); }
    void Enter(State* old, const std::string& other) override {
        State::Enter(old, other);
        oldState = old;
    }
};

class FsmSearchEmpty : public FsmSearchState {
    ENGINE_COMPONENT(FsmSearchEmpty)
};
class FsmSearchEnter : public FsmSearchState {
    ENGINE_COMPONENT(FsmSearchEnter)

public:
    void Enter(State* old, const std::string& other) override;
};
class FsmSearchExit : public FsmSearchState {
    ENGINE_COMPONENT(FsmSearchExit)

public:
    void Enter(State* old, const std::string& other) override;
};

class SearchBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(SearchBehaviour)

public:
    static constexpr double kSearchDelay = 0.35;
    static constexpr double kPriceDelay = 0.2;
    static constexpr double kKeyboardCloseDelay = 0.25;
    static constexpr size_t kMaxSuggestions = 10;
    static constexpr float topPaddingNormal = 128;
    static constexpr float _barHeight = 700;
    static constexpr float _layoutGroupAnimationDown = 264;
    static constexpr float _priceFilterMenuAnimationInPosition = -180;
    static constexpr float _paddingMenuEnabled = 208;
    static constexpr float _searchTagHolderY = -155;
    static constexpr float _filterButtonAnimationOut = -500;
    static constexpr float _iPhoneXfilterButtonPosition = -1250;

    static inline SearchBehaviour* instance = nullptr;

    // What the screen shows now, for whoever watches (the trace).
    static inline engine::Event<void(const std::string& query)> OnSearched;
    static inline engine::Event<void(const std::vector<std::string>& chips, bool highlights)> OnSuggestionsShown;
    static inline engine::Event<void(const std::string& chip)> OnActiveTagAdded;
    static inline engine::Event<void(int min, int max, int selectedMin, int selectedMax)> OnPriceRange;

    // Scene settings.
    engine::Ref<engine::GameObject> _tagTemplate;        // a suggestion chip (TagsBehaviour)
    engine::Ref<engine::GameObject> _activeTagTemplate;  // an active chip (ActiveTagBehaviour)
    engine::Ref<ui::CanvasGroup> _priceFilterCG;
    engine::Ref<engine::GameObject> _placeholderNothingFound, _reportBugs, _imageNothingFound;
    engine::Ref<ui::Slider> _minSlider, _maxSlider;
    engine::Ref<ui::Text> _minLabel, _maxLabel;
    engine::Ref<ui::RectTransform> _searchFilterHolderHelper;  // the filter menu holder
    engine::Ref<ui::RectTransform> _bottomAlignObj;
    engine::Ref<ui::RectTransform> _activeSearchTagHolder;
    engine::Ref<ui::Image> _searchButtonImage;
    std::shared_ptr<engine::Texture2D> _searchIcon, _searchIconX;
    engine::Ref<ui::GridLayoutGroup> _searchItemsVLayout;  // the results grid
    engine::Ref<engine::GameObject> _loader;
    engine::Ref<FiniteStateMachine> FsmSearch;
    engine::Ref<ui::RectTransform> filterButtonBackground;
    engine::Ref<ui::Text> filterButtonText;
    engine::Ref<ui::RectTransform> SearchSuggestionsHolder;
    engine::Ref<ui::InputField> searchInputField;
    engine::Ref<ui::CanvasGroup> canvasLabelSearch;

    // Looked up when the component starts, unless the scene set them.
    engine::Ref<engine::Transform> _searchSuggetsionsContent;  // the suggestion chips
    engine::Ref<engine::Transform> _searchContent;             // the result tiles
    engine::Ref<engine::Transform> _activeSearchTagContent;    // the active chips
    engine::Ref<ui::RectTransform> _filterButtonRect;
    engine::Ref<ui::RectTransform> _searchFilterMenuRect;
    engine::Ref<engine::GameObject> _searchFiltersHolder;  // the filter menu body

    bool isFilterMenuActive = false;
    bool AddedPriceTag = false;
    std::vector<double> ProductPrices;  // the prices of the last results
    std::string searchSaved;
    bool isClickedFromTag = false;
    int _selectedMaxPrice = 0, _absoluteMinPrice = 0, _selectedMinPrice = 0, _absoluteMaxPrice = 0;
    bool lockPriceSlider = false;
    bool _canDisableFilterButtonWhenScrolling = true;
    std::string currencyCode;
    engine::Ref<ActiveTagBehaviour> _activePriceTag;
    std::optional<bool> _isScrollingTags;
    bool animationFromTop = true;
    std::string catSearchId;  // the series or collection listed; empty for a text search
    bool RemovingTag = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    // Buttons.
    void MoveToSearchTab();
    void ClearSearchInput();
    void ClearSearchFiltersHelper();
    void ClearSearchFilters();

    // Typing and searching.
    void OnChangeSearchText(const std::string& searchText);
    void ChangeSearch();
    void ExecuteSearch(float delay, bool withPrices);
    void MakeSearchFromTag(const std::string& newSearch, const std::string& catId);
    void AddToSearchTab(const std::string& text);
    void OnCompleteEditInputFieldHelper(double seconds);
    void OnCompleteEditInputField();
    void OnDragTagsHolder() { CancelNamed("OnCompleteEditInputField"); }
    void OnSelectInputField(const std::string&) { _isScrollingTags = false; }
    void OnChangeTagsScroller(glm::vec2);
    void OnTagScrollValueChange();
    void DisableKeyboard();

    // The states around the results.
    void ShowNotFound();
    void ToggleNothingFound(bool show);
    void DisableSearchElements();
    void HideBottom() { DisableHolderTag(true); }
    void EnableHolderTag();
    void DisableHolderTag(bool force);
    void ResetTags();
    void SetFilterBarSize(ui::RectTransform& rt);

    // Suggestions: words starting with the query, and words containing it; each sorted, first of equals.
    std::vector<std::string> GetSuggestionsMain(const std::string& query) const;
    std::vector<std::string> GetSuggestionsSecondary(const std::string& query) const;
    engine::Routine CreateTags(float time, bool top);
    engine::Routine DestroyTags(float time, engine::Transform* tagHolder, std::function<void()> onFinish,
                                bool clearAll);
    void StartCreateTags(float time, bool top);
    void RemoveSuggestionsThen(std::function<void()> onFinish);
    void LayoutGroupAnimationDown(float target, float sourceValue);

    // The price filter.
    void ToggleFilterMenu();
    void ToggleFilterMenuScrolling() {
        if (_canDisableFilterButtonWhenScrolling) ToggleFilterMenu();
    }
    void UpdateSearchPriceMin();
    void UpdateSearchPriceMax();
    void UpdateSearchPriceMinSlider();
    void UpdateSearchPriceMaxSlider();
    void ResetPriceSearch();
    void ResetPriceSearchOnlyBar();
    void UpdateActivePriceTag();
    void HoldHideFilterButton() { _canDisableFilterButtonWhenScrolling = true; }

    // The chips under the active chip node and the suggestion node.
    int ActiveTagCount() const;
    std::vector<std::string> SuggestionTexts() const;
    bool HasResults() const;
    bool FilterBodyShown() const;

    // A named timed call: replaces a pending one of the same name.
    void After(const std::string& name, double seconds, std::function<void()> work);
    void CancelNamed(const std::string& name);
    bool Pending(const std::string& name) const { return timers_.count(name) > 0; }

private:
    void Track(const std::string& navigation, const std::string& contentEvent, const std::string& key,
               const std::string& value, bool newView);
    void ShowSearchIcon(bool cross);
    void SlideFilterButton();
    void SetLabels();
    void ClampSliders();
    std::string Translate(const std::string& key) const;
    float ResultsPadding() const;
    void SetResultsPadding(float value);

    std::shared_ptr<engine::Timers> engineTimers_;
    std::map<std::string, engine::Timers::Id> timers_;
    engine::Coroutine createTags_;
    std::vector<engine::Connection> connections_;
};

}  // namespace zelto
