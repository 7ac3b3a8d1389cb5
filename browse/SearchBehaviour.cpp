/*
 * Runs the product search: typed text, chips and the price sliders each lead to the category
 * menu's ResetSearch(). Typing stores the trimmed text in searchSaved and starts a delay, so the
 * search follows a pause; a finished edit becomes a chip and searches through MakeSearchFromTag(),
 * and the sliders search through ExecuteSearch() with the selected range. Delayed work goes
 * through After(), where a new call replaces the one waiting under the same name. Old suggestion
 * chips are removed by one coroutine, whose finish callback starts the one that makes new chips.
 */
#include "browse/SearchBehaviour.h"

#include "browse/Browse.h"
#include "browse/CategoryMenu.h"
#include "browse/ProductMenu.h"
#include "browse/SearchTags.h"
#include "catalogue/AllDataBase.h"
#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/FSScrollController.h"
#include "core/KeyboardHandler.h"
#include "core/StringExtensions.h"
#include "core/UIController.h"
#include "engagement/TealiumInitializer.h"
#include "engine/Engine.h"
#include "engine/Instantiate.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "placement/ExternalAssetController.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/LayoutRebuilder.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Text.h"

#include <algorithm>
#include <cmath>

namespace zelto {
namespace {

// The first of equal words, in the default string order.
std::vector<std::string> Distinct(std::vector<std::string> words) {
    // std::unique drops only neighbouring repeats, so the words must be sorted first. The
    // comparison is by case: "Lamp" and "lamp" both stay, and the result is in sorted order, not
    // in that of the source.
    std::stable_sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

const std::vector<std::string>& Words() {
    // Static, so the returned reference stays valid when there is no placement controller.
    static const std::vector<std::string> none;
    auto* placement = ExternalAssetController::instance;
    return placement ? placement->ProductSearchSuggestions : none;
}

CategoryMenu* Menu() {
    return Browse::instance ? Browse::instance->CatMenu.get() : nullptr;
}

void SetAlpha(ui::RectTransform* holder, float alpha) {
    if (!holder) return;
    if (auto* group = holder->gameObject().GetComponent<ui::CanvasGroup>()) group->alpha = alpha;
}

float Alpha(ui::RectTransform* holder) {
    auto* group = holder ? holder->gameObject().GetComponent<ui::CanvasGroup>() : nullptr;
    // A holder without a canvas group counts as fully visible, so a fade that starts from this
    // value starts at 1.
    return group ? group->alpha : 1.f;
}

void SetTouchable(ui::RectTransform* holder, bool touchable) {
    if (!holder) return;
    if (auto* group = holder->gameObject().GetComponent<ui::CanvasGroup>()) {
        group->interactable = touchable;
        // Set together with interactable, so a holder that is off also lets touches through to
        // what lies behind it.
        group->blocksRaycasts = touchable;
    }
}

// Halves to the even number.
int RoundHalfEven(double value) {
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

// ---- the search machine ----

void FsmSearchEnter::Enter(State* old, const std::string& other) {
    FsmSearchState::Enter(old, other);
    auto* search = SearchBehaviour::instance;
    if (auto* menu = Menu()) {
        if (menu->scroller) menu->scroller->Blocked = false;
    }
    // Takes away the "nothing found" elements that ShowNotFound() may have left from an earlier
    // search.
    if (search) search->ToggleNothingFound(false);
    if (auto* menu = Menu()) menu->MoveToSearchTabExtra();
    if (Browse::instance && Browse::instance->ProductViewTempAnim) Browse::instance->ProductViewTempAnim->AnimateIn();
    if (UIController::instance) UIController::instance->OnClickSearch();
    if (auto* analytics = TealiumInitializer::Instance)
        analytics->TrackEvent({"search"}, "product_listing", "tap", "search_start", {}, "", true);
}

void FsmSearchExit::Enter(State* old, const std::string& other) {
    FsmSearchState::Enter(old, other);
    // The plain pointer in the lambda is enough, because After() drops the work once the behaviour
    // has gone.
    if (auto* search = SearchBehaviour::instance)
        search->After("DisableKeyboard", SearchBehaviour::kKeyboardCloseDelay, [search] { search->DisableKeyboard(); });
}

// ---- lifetime ----

void SearchBehaviour::Awake() {
    // The last one to wake becomes the instance; OnDestroy() clears it only if it is still the one
    // registered.
    instance = this;
    engineTimers_ = engine::Engine::Current().sharedTimers();
}

void SearchBehaviour::Start() {
    // References left unset in the scene are looked up by component type, inactive objects
    // included; those already set are kept. A failed look-up leaves the reference null, which the
    // methods using it check for.
    if (!_searchSuggetsionsContent && SearchSuggestionsHolder)
        if (auto* fitter = SearchSuggestionsHolder->gameObject().GetComponentInChildren<ui::ContentSizeFitter>(true))
            _searchSuggetsionsContent = &fitter->transform();
    if (!_searchContent && _searchItemsVLayout) _searchContent = &_searchItemsVLayout->transform();
    if (!_activeSearchTagContent && _activeSearchTagHolder)
        if (auto* row = _activeSearchTagHolder->gameObject().GetComponentInChildren<ui::HorizontalLayoutGroup>(true))
            _activeSearchTagContent = &row->transform();
    if (!_filterButtonRect) _filterButtonRect = filterButtonBackground;
    if (!_searchFilterMenuRect) _searchFilterMenuRect = _searchFilterHolderHelper;
    if (!_searchFiltersHolder && _searchFilterHolderHelper)
        if (auto* body = _searchFilterHolderHelper->gameObject().GetComponentInChildren<ui::Image>(true))
            _searchFiltersHolder = &body->gameObject();

    engine::Ref<SearchBehaviour> self(this);
    if (searchInputField) {
        searchInputField->onValueChanged.Bind(*this, [self](const std::string& text) {
            // Typing is ignored while there is an active chip, since the chips then define the
            // search.
            if (self && self->ActiveTagCount() == 0) self->OnChangeSearchText(text);
        });
        searchInputField->onSelect.Bind(*this, [self](const std::string& text) {
            if (self) self->OnSelectInputField(text);
        });
        searchInputField->onEndEdit.Bind(*this, [self](const std::string&) {
            // The end of an edit waits 0.3 seconds and a deselect 1 second, under one timer name,
            // so whichever event comes last sets the wait and the work runs once.
            if (self) self->OnCompleteEditInputFieldHelper(0.3);
        });
        searchInputField->onDeselect.Bind(*this, [self](const std::string&) {
            if (self) self->OnCompleteEditInputFieldHelper(1);
        });
    }
    // The connection is kept in connections_, so it lasts until OnDestroy() clears the list.
    connections_.push_back(SearchSlider::OnChangeSlider.Subscribe([self](float, bool isMin) {
        if (!self) return;
        if (isMin)
            self->UpdateSearchPriceMin();
        else
            self->UpdateSearchPriceMax();
    }));
}

void SearchBehaviour::OnDestroy() {
    // Covers the timers that After() started, as it passes this as their owner.
    if (engineTimers_) engineTimers_->CancelOwner(this);
    timers_.clear();
    connections_.clear();
    if (instance == this) instance = nullptr;
}

std::function<void()> SearchBehaviour::ResolveMethod(std::string_view name) {
    // These are the methods that can be invoked by name. After() uses the same two names merely as
    // timer keys and doesn't go through this table.
    static const engine::MethodTable<SearchBehaviour> table{
        {"ClearSearchFilters", &SearchBehaviour::ClearSearchFilters}, {"ChangeSearch", &SearchBehaviour::ChangeSearch}};
    return table.Bind(this, name);
}

void SearchBehaviour::After(const std::string& name, double seconds, std::function<void()> work) {
    // Replaces the waiting call of the same name: three changes of the text within the delay lead
    // to one search, timed from the third.
    CancelNamed(name);
    if (!engineTimers_) engineTimers_ = engine::Engine::Current().sharedTimers();
    auto& timers = *engineTimers_;
    engine::Ref<SearchBehaviour> self(this);
    timers_[name] = timers.After(
        seconds,
        [self, name, work = std::move(work)] {
            if (!self) return;
            // Erased before the work runs, so that work which calls After() again under its own
            // name doesn't lose the new entry.
            self->timers_.erase(name);
            work();
        },
        this);
}

void SearchBehaviour::CancelNamed(const std::string& name) {
    auto it = timers_.find(name);
    if (it == timers_.end()) return;
    // The timer is cancelled before the entry goes, because the entry holds its id.
    if (engineTimers_) engineTimers_->Cancel(it->second);
    timers_.erase(it);
}

void SearchBehaviour::Track(const std::string& navigation, const std::string& contentEvent, const std::string& key,
                            const std::string& value, bool newView) {
    auto* analytics = TealiumInitializer::Instance;
    if (!analytics) return;
    platform::AnalyticsData data;
    // An empty key means that the event carries no data.
    if (!key.empty()) data.emplace_back(key, value);
    analytics->TrackEvent({"search"}, "product_listing", navigation, contentEvent, data, "", newView);
}

std::string SearchBehaviour::Translate(const std::string& key) const {
    auto* language = LanguageController::Instance();
    // Without a language controller the key itself is shown.
    return language ? language->GetTranslation(key) : key;
}

// ---- buttons ----

void SearchBehaviour::MoveToSearchTab() {
    if (filterButtonText) filterButtonText->SetText(Translate("search_filter"));
    if (canvasLabelSearch) {
        // Hidden at once, then faded in over half a second after a wait of one second.
        canvasLabelSearch->alpha = 0;
        engine::Ref<ui::CanvasGroup> label(canvasLabelSearch.get());
        engine::Tweens::Float(
            [label](float f) {
                if (label) label->alpha = f;
            },
            0, 1, 0.5)
            .SetDelay(1)
            .SetTarget(*canvasLabelSearch);
    }
    _canDisableFilterButtonWhenScrolling = true;
    if (FsmSearch) FsmSearch->SwitchState("FsmSearchEnter");
}

void SearchBehaviour::ClearSearchInput() {
    // Empties the field without searching: the pending search and edit completion are cancelled,
    // and searchSaved keeps its last term.
    if (searchInputField) searchInputField->text.clear();
    CancelNamed("ChangeSearch");
    CancelNamed("OnCompleteEditInputField");
}

void SearchBehaviour::ClearSearchFiltersHelper() {
    ShowSearchIcon(false);
    SetAlpha(SearchSuggestionsHolder.get(), 0);
    After("ClearSearchFilters", 0.1, [this] {
        ClearSearchFilters();
        if (_searchItemsVLayout) {
            _searchItemsVLayout->SetEnabled(false);
            _searchItemsVLayout->SetEnabled(true);
        }
    });
}

void SearchBehaviour::ClearSearchFilters() {
    catSearchId.clear();
    if (searchInputField) searchInputField->text.clear();
    // Empties searchSaved at once and schedules ChangeSearch(), which resets the results after
    // kSearchDelay.
    OnChangeSearchText("");
    // Both rows are cleared by coroutines, so the chips are still there when this method returns.
    StartCoroutine(DestroyTags(0, _activeSearchTagContent.get(), nullptr, true));
    StartCoroutine(DestroyTags(0, _searchSuggetsionsContent.get(), nullptr, true));
    SetResultsPadding(topPaddingNormal);
    AddedPriceTag = false;
    // The flag is known to be set here, so the toggle closes the menu.
    if (isFilterMenuActive) ToggleFilterMenu();
}

// ---- typing and searching ----

void SearchBehaviour::OnChangeSearchText(const std::string& searchText) {
    // Stored before the delay, so code that reads searchSaved in the meantime already sees the new
    // text.
    searchSaved = StringExtensions::TrimAscii(searchText);
    After("ChangeSearch", kSearchDelay, [this] { ChangeSearch(); });
}

void SearchBehaviour::ChangeSearch() {
    Track("auto", "", "search_term", searchSaved, false);
    engine::Ref<SearchBehaviour> self(this);
    if (auto* menu = Menu()) {
        // A price of -1 on both sides means no price limit, as in ExecuteSearch().
        menu->ResetSearch(searchSaved, 1, -1, -1, [self] {
            // The text may have been cleared by the time the results arrive; no chips are made
            // then.
            if (!self || self->searchSaved.empty()) return;
            // Read before the old chips are removed. With results the new chips are matching
            // words; without any they are catalogue entries.
            const bool top = self->HasResults();
            self->RemoveSuggestionsThen([self, top] {
                if (self) self->StartCreateTags(0, top);
            });
        });
    }
    OnSearched.Raise(searchSaved);
    // The loader is shown only when there is nothing else to look at, and goes after one second
    // whether or not results have come.
    if (!HasResults() && !searchSaved.empty() && _loader) {
        _loader->SetActive(true);
        After("HideLoader", 1, [this] {
            if (_loader) _loader->SetActive(false);
        });
    }
    ShowSearchIcon(!searchSaved.empty());
    // With empty text the callback above returns early, so the old suggestions are removed here.
    if (searchSaved.empty()) StartCoroutine(DestroyTags(0, _searchSuggetsionsContent.get(), nullptr, false));
}

void SearchBehaviour::ExecuteSearch(float delay, bool withPrices) {
    // Without prices both limits are -1; the selected range stays stored for a later search.
    const float min = withPrices ? static_cast<float>(_selectedMinPrice) : -1.f;
    const float max = withPrices ? static_cast<float>(_selectedMaxPrice) : -1.f;
    if (auto* menu = Menu()) menu->ResetSearch(searchSaved, delay, min, max, nullptr);
    Track("auto", "", "search_term", searchSaved, false);
    OnSearched.Raise(searchSaved);
    if (withPrices) OnPriceRange.Raise(_absoluteMinPrice, _absoluteMaxPrice, _selectedMinPrice, _selectedMaxPrice);
}

void SearchBehaviour::MakeSearchFromTag(const std::string& newSearch, const std::string& catId) {
    catSearchId = catId;
    // A completion still waiting from the text field could otherwise add the same text as a chip
    // once more.
    CancelNamed("OnCompleteEditInputField");
    if (filterButtonBackground) filterButtonBackground->gameObject().SetActive(true);
    if (filterButtonText) filterButtonText->SetText(Translate("search_filter"));
    if (filterButtonBackground)
        if (auto* parent = filterButtonBackground->parentRect()) {
            float y = _iPhoneXfilterButtonPosition;
            auto* ui = UIController::instance;
            // The height is a share of the home canvas: 1000 units high gives about -772.9, and no
            // canvas gives 0. Screens flagged IsIphoneX use the fixed position instead.
            if (!ui || !ui->IsIphoneX)
                y = -0.77286357f * (ui && ui->HomeCanvas() ? ui->HomeCanvas()->rect().height : 0.f);
            parent->SetAnchoredPosition({0, y});
        }
    searchSaved = newSearch;
    ExecuteSearch(0, false);
    // Forced, so the suggestions also fade out when they were placed at the bottom, where
    // animationFromTop is false.
    DisableHolderTag(true);
}

void SearchBehaviour::AddToSearchTab(const std::string& text) {
    // The active chip takes the place of the text field.
    if (searchInputField) searchInputField->gameObject().SetActive(false);
    LayoutGroupAnimationDown(topPaddingNormal, ResultsPadding());
    if (_activeTagTemplate && _activeSearchTagContent) {
        auto& chip = engine::Instantiate(*_activeTagTemplate, _activeSearchTagContent.get());
        chip.SetName("Active " + text);
        if (auto* tag = chip.GetComponent<ActiveTagBehaviour>()) {
            tag->Tag = ActiveTagBehaviour::TagName::TEXT;
            tag->SetText(text);
        }
        // Activated last, after its kind and text are set.
        chip.SetActive(true);
        OnActiveTagAdded.Raise(text);
    }
    isClickedFromTag = false;
    // Back to unset, which blocks OnCompleteEditInputField() until a scroll event gives it a value
    // again.
    _isScrollingTags.reset();
}

void SearchBehaviour::OnCompleteEditInputFieldHelper(double seconds) {
    After("OnCompleteEditInputField", seconds, [this] { OnCompleteEditInputField(); });
}

void SearchBehaviour::OnCompleteEditInputField() {
    if (isClickedFromTag) return;
    // _isScrollingTags has three states: unset before a scroll event has come, true while the row
    // moves and false at rest. Only false lets a finished edit become a chip, and only if there is
    // no active chip yet and the text has brought results.
    if (_isScrollingTags.has_value() && !*_isScrollingTags && ActiveTagCount() == 0 && !searchSaved.empty() &&
        HasResults()) {
        const std::string text = searchInputField ? searchInputField->text : searchSaved;
        AddToSearchTab(text);
        MakeSearchFromTag(text, catSearchId);
    }
}

void SearchBehaviour::OnChangeTagsScroller(glm::vec2) {
    _isScrollingTags = true;
    // Each scroll event starts the wait anew, so the flag falls back 0.2 seconds after the last
    // one.
    After("ReEnableTagTouch", 0.2, [this] { _isScrollingTags = false; });
}

void SearchBehaviour::OnTagScrollValueChange() {
    // The first call only gives the flag its value, false; later calls count as scrolling unless
    // the text field has the focus.
    if (_isScrollingTags.has_value()) {
        if (!(searchInputField && searchInputField->isFocused)) _isScrollingTags = true;
    } else {
        _isScrollingTags = false;
    }
}

void SearchBehaviour::DisableKeyboard() {
    if (searchInputField) searchInputField->DeactivateInputField();
}

// ---- around the results ----

void SearchBehaviour::ShowNotFound() {
    ToggleNothingFound(true);
    // The old chips must go first, because CreateTags() adds catalogue entries only to an empty
    // row.
    RemoveSuggestionsThen([this] { StartCreateTags(0, false); });
}

void SearchBehaviour::ToggleNothingFound(bool show) {
    if (_reportBugs) _reportBugs->SetActive(show);
    if (_placeholderNothingFound) _placeholderNothingFound->SetActive(show);
    if (_imageNothingFound) _imageNothingFound->SetActive(show);
}

void SearchBehaviour::DisableSearchElements() {
    if (filterButtonBackground) filterButtonBackground->gameObject().SetActive(false);
    SetTouchable(SearchSuggestionsHolder.get(), false);
    if (animationFromTop) DisableHolderTag(true);
    if (_searchFiltersHolder) _searchFiltersHolder->SetActive(false);
    // Closes the filter at once, without the slides and fades of ToggleFilterMenu().
    isFilterMenuActive = false;
    SetResultsPadding(topPaddingNormal);
}

void SearchBehaviour::EnableHolderTag() {
    SetTouchable(SearchSuggestionsHolder.get(), true);
    // Touch is already back on at this point, even if the holder isn't to be faded in.
    if (!animationFromTop || !SearchSuggestionsHolder) return;
    engine::Ref<SearchBehaviour> self(this);
    // Fading in and fading out share this id, so a new fade stops the other one and goes on from
    // the current alpha without a jump.
    engine::Tweens::Kill("searchHolderTag");
    engine::Tweens::Float(
        [self](float f) {
            if (!self || !self->SearchSuggestionsHolder) return;
            SetAlpha(self->SearchSuggestionsHolder.get(), f);
            // One value drives both alpha and height: at 0.5 the holder is half visible and at
            // half of _searchTagHolderY.
            self->SearchSuggestionsHolder->SetAnchoredPosition(
                {self->SearchSuggestionsHolder->anchoredPosition().x, _searchTagHolderY * f});
            if (self->_searchItemsVLayout)
                if (auto* rt = dynamic_cast<ui::RectTransform*>(&self->_searchItemsVLayout->transform()))
                    ui::LayoutRebuilder::MarkLayoutForRebuild(*rt);
        },
        Alpha(SearchSuggestionsHolder.get()), 1, 0.6)
        .SetEase(engine::Ease::InOutExpo)
        .SetId("searchHolderTag")
        .SetTarget(*this);
}

void SearchBehaviour::DisableHolderTag(bool force) {
    SetTouchable(SearchSuggestionsHolder.get(), false);
    // Without force, a holder placed at the bottom loses its touch but stays visible.
    if (!(animationFromTop || force) || !SearchSuggestionsHolder) return;
    engine::Ref<SearchBehaviour> self(this);
    engine::Tweens::Kill("searchHolderTag");
    engine::Tweens::Float(
        [self](float f) {
            if (!self || !self->SearchSuggestionsHolder) return;
            SetAlpha(self->SearchSuggestionsHolder.get(), f);
            self->SearchSuggestionsHolder->SetAnchoredPosition(
                {self->SearchSuggestionsHolder->anchoredPosition().x, _searchTagHolderY * f});
        },
        Alpha(SearchSuggestionsHolder.get()), 0, 0.6)
        .SetEase(engine::Ease::InOutExpo)
        .SetId("searchHolderTag")
        .SetTarget(*this);
}

void SearchBehaviour::ResetTags() {
    if (ActiveTagCount() == 0) return;
    DisableHolderTag(true);
    RemoveSuggestionsThen([this] { StartCreateTags(0, true); });
}

void SearchBehaviour::SetFilterBarSize(ui::RectTransform& rt) {
    rt.SetSizeDelta({rt.sizeDelta().x, 0.2f * _barHeight});
}

// ---- suggestions ----

std::vector<std::string> SearchBehaviour::GetSuggestionsMain(const std::string& query) const {
    const std::string q = StringExtensions::UpperAscii(query);
    // Keeps words that start with the query, ignoring case; GetSuggestionsSecondary() takes those
    // that contain it anywhere. For "ta", "Table" is in both lists and "Metal" only in the second.
    // An empty query matches every word in both.
    std::vector<std::string> out;
    for (const auto& w : Words())
        if (StringExtensions::UpperAscii(w).starts_with(q)) out.push_back(w);
    return Distinct(std::move(out));
}

std::vector<std::string> SearchBehaviour::GetSuggestionsSecondary(const std::string& query) const {
    const std::string q = StringExtensions::UpperAscii(query);
    std::vector<std::string> out;
    for (const auto& w : Words())
        if (StringExtensions::UpperAscii(w).find(q) != std::string::npos) out.push_back(w);
    return Distinct(std::move(out));
}

void SearchBehaviour::StartCreateTags(float time, bool top) {
    // Stops a run still waiting, so that two runs don't both add chips to the row.
    if (createTags_) StopCoroutine(createTags_);
    createTags_ = StartCoroutine(CreateTags(time, top));
}

void SearchBehaviour::RemoveSuggestionsThen(std::function<void()> onFinish) {
    StartCoroutine(DestroyTags(0, _searchSuggetsionsContent.get(), std::move(onFinish), false));
}

engine::Routine SearchBehaviour::CreateTags(float time, bool top) {
    // Hidden while the row is rebuilt and shown again at the end. The two early returns below
    // leave it hidden, which suits an open filter or a search made of active chips.
    SetAlpha(SearchSuggestionsHolder.get(), 0);
    co_await engine::WaitForSeconds(time);
    // Read after the wait, so the suggestions fit the newest text.
    const auto main = GetSuggestionsMain(searchSaved);
    const auto secondary = GetSuggestionsSecondary(searchSaved);
    if (FilterBodyShown()) co_return;
    LayoutGroupAnimationDown(_paddingMenuEnabled, topPaddingNormal);
    if (ActiveTagCount() > 0) co_return;
    std::vector<std::string> made;
    auto chip = [&](const std::string& text, const std::string& catId) {
        if (!_tagTemplate || !_searchSuggetsionsContent) return;
        auto& go = engine::Instantiate(*_tagTemplate, _searchSuggetsionsContent.get());
        go.SetName("Suggestion " + text);
        if (auto* tag = go.GetComponent<TagsBehaviour>()) {
            tag->SetText(text);
            tag->catId = catId;
        }
        go.SetActive(true);
        // Collects the texts for the event raised at the end.
        made.push_back(text);
    };
    if (top) {
        // Words that merely contain the text are offered only when none starts with it.
        const auto& words = main.empty() ? secondary : main;
        for (size_t i = 0; i < words.size() && i < kMaxSuggestions; ++i) chip(words[i], "");
    } else if (_searchSuggetsionsContent && _searchSuggetsionsContent->childCount() == 0) {
        // Places the holder one holder height above the alignment object: at height 40 with a
        // holder of 120, it goes to 160.
        if (SearchSuggestionsHolder && _bottomAlignObj)
            SearchSuggestionsHolder->SetAnchoredPosition(_bottomAlignObj->anchoredPosition() +
                                                         glm::vec2(0, SearchSuggestionsHolder->rect().height));
        SetTouchable(SearchSuggestionsHolder.get(), true);
        auto& api = WebAPI::Instance().api;
        auto customs = api && api->AllData() ? api->AllData()->GetCustomData(0) : std::vector<CustomCataloguePtr>{};
        if (!customs.empty() && customs.front()) {
            for (const auto& item : customs.front()->AppCatalogueGroup.Items) {
                auto record = api->GetSeriesOrCollection(item.Value, "");
                // The record's catalogue id goes with the chip as its catId, while word chips
                // carry an empty one.
                if (record) chip(record->CategoryName, record->CatalogueId);
            }
        }
    }
    auto* keyboard =
        SearchSuggestionsHolder ? SearchSuggestionsHolder->gameObject().GetComponent<KeyboardHandler>() : nullptr;
    // Chooses between two placements: at the top, faded in by EnableHolderTag(), or on an iPhone
    // without results at the bottom, following the keyboard. Other devices use the top in both
    // cases.
    if (top || !UIController::IsIphone()) {
        animationFromTop = true;
        if (keyboard) keyboard->SetTracking(false);
        if (HasResults()) EnableHolderTag();
    } else {
        animationFromTop = false;
        if (_loader) _loader->SetActive(false);
        if (keyboard) keyboard->SetTracking(true);
    }
    auto* row = _searchSuggetsionsContent
                    ? _searchSuggetsionsContent->gameObject().GetComponent<ui::HorizontalLayoutGroup>()
                    : nullptr;
    // The row's layout is off until the end of the frame and comes back on with the new chips in
    // place; only then is the holder made visible.
    if (row) row->SetEnabled(false);
    co_await engine::WaitForEndOfFrame();
    if (row) row->SetEnabled(true);
    SetAlpha(SearchSuggestionsHolder.get(), 1);
    if (HasResults() && main.empty() && secondary.empty()) {
        EnableHolderTag();
        SetResultsPadding(topPaddingNormal);
    }
    // The second argument is true when the chips are catalogue entries and not matching words.
    if (!made.empty()) OnSuggestionsShown.Raise(made, !top);
}

engine::Routine SearchBehaviour::DestroyTags(float time, engine::Transform* tagHolder, std::function<void()> onFinish,
                                             bool) {
    co_await engine::WaitForSeconds(time);
    // The children are collected first because the row changes during the waits below. The
    // references show when a chip has gone in the meantime.
    std::vector<engine::Ref<engine::GameObject>> children;
    for (int i = 0; tagHolder && i < tagHolder->childCount(); ++i)
        children.emplace_back(&tagHolder->GetChild(i)->gameObject());
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        while (RemovingTag) co_await engine::WaitForEndOfFrame();
        if (!*it) continue;
        if (auto* active = (*it)->GetComponent<ActiveTagBehaviour>()) {
            // Active chips clear themselves. Other chips are detached before they are destroyed,
            // so the row's child count falls at once and doesn't depend on when the destruction
            // takes effect.
            active->ClearAll();
        } else {
            (*it)->transform().SetParent(nullptr, false);
            (*it)->scene().Destroy(**it);
        }
    }
    // Waits for the end of the frame, so that onFinish starts with the old chips out of the way.
    co_await engine::WaitForEndOfFrame();
    if (onFinish) onFinish();
}

float SearchBehaviour::ResultsPadding() const {
    return _searchItemsVLayout ? static_cast<float>(_searchItemsVLayout->padding.top) : topPaddingNormal;
}

void SearchBehaviour::SetResultsPadding(float value) {
    // The padding is a whole number; halves round away from zero here, so 12.5 gives 13.
    if (_searchItemsVLayout) _searchItemsVLayout->padding.top = static_cast<int>(std::lround(value));
}

void SearchBehaviour::LayoutGroupAnimationDown(float target, float sourceValue) {
    // A start value below -999 stands for "not given" and is replaced by the normal padding.
    if (sourceValue < -999) sourceValue = topPaddingNormal;
    engine::Ref<SearchBehaviour> self(this);
    // One padding tween runs at a time; without this an older one would keep writing its own
    // values.
    engine::Tweens::Kill("searchPadding");
    engine::Tweens::Float(
        [self](float f) {
            if (!self || !self->_searchItemsVLayout) return;
            self->_searchItemsVLayout->SetEnabled(false);
            self->_searchItemsVLayout->SetEnabled(true);
            self->SetResultsPadding(f);
            // Forces the layout within each step, so the results move along with the padding.
            ui::Canvas::ForceUpdateCanvases();
        },
        sourceValue, target, 0.4)
        .SetEase(engine::Ease::InOutExpo)
        .SetId("searchPadding")
        .SetTarget(*this);
}

void SearchBehaviour::ShowSearchIcon(bool cross) {
    if (!_searchButtonImage) return;
    if (cross)
        _searchButtonImage->sprite = _searchIconX;
    else if (_searchButtonImage->sprite == _searchIconX)
        _searchButtonImage->sprite = _searchIcon;
}

// ---- chips and results ----

int SearchBehaviour::ActiveTagCount() const {
    // Counts the price chip too, so a price chip alone also keeps typed text from starting a
    // search.
    return _activeSearchTagContent ? _activeSearchTagContent->childCount() : 0;
}

std::vector<std::string> SearchBehaviour::SuggestionTexts() const {
    std::vector<std::string> out;
    for (int i = 0; _searchSuggetsionsContent && i < _searchSuggetsionsContent->childCount(); ++i)
        if (auto* tag = _searchSuggetsionsContent->GetChild(i)->gameObject().GetComponent<TagsBehaviour>())
            out.push_back(tag->Text());
    return out;
}

bool SearchBehaviour::HasResults() const {
    if (!_searchContent) return false;
    for (int i = 0; i < _searchContent->childCount(); ++i)
        if (_searchContent->GetChild(i)->gameObject().activeSelf()) return true;
    return false;
}

bool SearchBehaviour::FilterBodyShown() const {
    // Not the same as isFilterMenuActive: after closing, the body stays active for another 0.4
    // seconds.
    return _searchFiltersHolder && _searchFiltersHolder->activeSelf();
}

// ---- the price filter ----

void SearchBehaviour::SlideFilterButton() {
    if (!_filterButtonRect) return;
    engine::Ref<SearchBehaviour> self(this);
    engine::Ref<ui::RectTransform> rect(_filterButtonRect.get());
    auto set = [rect](float y) {
        if (rect) rect->SetAnchoredPosition({rect->anchoredPosition().x, y});
    };
    engine::Tweens::Float(set, 0, _filterButtonAnimationOut, 0.2)
        .SetEase(engine::Ease::InOutExpo)
        .SetTarget(*_filterButtonRect)
        .OnComplete([self, set] {
            // The text changes while the button is out, between the two slides. The flag is read
            // at this moment, so after a quick second toggle the label fits the newer state.
            if (!self) return;
            if (self->filterButtonText)
                self->filterButtonText->SetText(
                    self->Translate(self->isFilterMenuActive ? "search_close" : "search_filter"));
            engine::Tweens::Float(set, _filterButtonAnimationOut, 0, 0.2).SetEase(engine::Ease::InOutExpo);
        });
}

void SearchBehaviour::ToggleFilterMenu() {
    engine::Ref<SearchBehaviour> self(this);
    auto* menu = Menu();
    auto slideMenu = [self](float from, float to, engine::Ease ease) {
        if (!self || !self->_searchFilterMenuRect) return;
        engine::Ref<ui::RectTransform> rect(self->_searchFilterMenuRect.get());
        engine::Tweens::Float(
            [rect](float y) {
                if (rect) rect->SetAnchoredPosition({rect->anchoredPosition().x, y});
            },
            from, to, 0.2)
            .SetEase(ease)
            .SetTarget(*rect);
    };
    if (!isFilterMenuActive) {
        // Setting the slider values below would otherwise run the price handlers and start a
        // search. The lock is released when the fade in ends, or at once if there is no group to
        // fade.
        lockPriceSlider = true;
        if (menu) menu->StopSearch();
        if (_searchFiltersHolder) _searchFiltersHolder->SetActive(true);
        if (_searchFilterMenuRect) SetFilterBarSize(*_searchFilterMenuRect);
        // Results already narrowed by price would give too small a range, so the range and the
        // selection are then left as they are.
        if (!(menu && menu->QueryWithPrice)) {
            // No prices among the results: the range stays as it was.
            if (!ProductPrices.empty()) {
                auto [lo, hi] = std::minmax_element(ProductPrices.begin(), ProductPrices.end());
                _absoluteMinPrice = RoundHalfEven(*lo);
                _absoluteMaxPrice = RoundHalfEven(*hi);
            }
            for (auto* slider : {_minSlider.get(), _maxSlider.get()}) {
                if (!slider) continue;
                slider->minValue = static_cast<float>(_absoluteMinPrice);
                slider->maxValue = static_cast<float>(_absoluteMaxPrice);
                // Both sliders go to the low end, which selects the full range because the maximum
                // slider runs backwards: for 100 to 500 it stands at 100, meaning 500 - 100 + 100
                // = 500.
                slider->SetValue(static_cast<float>(_absoluteMinPrice));
            }
            if (menu) currencyCode = menu->currencyCode();
            _selectedMinPrice = _absoluteMinPrice;
            _selectedMaxPrice = _absoluteMaxPrice;
            SetLabels();
        }
        // Set before SlideFilterButton(), which picks the button's text by this flag.
        isFilterMenuActive = true;
        SlideFilterButton();
        slideMenu(topPaddingNormal, _priceFilterMenuAnimationInPosition, engine::Ease::InOutExpo);
        // The filter body is already active here, so this also adds the price chip when there is
        // none yet.
        ResetPriceSearchOnlyBar();
        LayoutGroupAnimationDown(_layoutGroupAnimationDown, topPaddingNormal);
        if (_priceFilterCG) {
            // Stops a fade out still running from a recent close.
            engine::Tweens::Kill(*_priceFilterCG);
            engine::Ref<ui::CanvasGroup> group(_priceFilterCG.get());
            engine::Tweens::Float(
                [group](float f) {
                    if (group) group->alpha = f;
                },
                _priceFilterCG->alpha, 1, 0.2)
                .SetTarget(*_priceFilterCG)
                .OnComplete([self] {
                    if (self) self->lockPriceSlider = false;
                });
        } else {
            lockPriceSlider = false;
        }
        ResetPriceSearchOnlyBar();
        Track("tap", "filter", "", "", false);
        OnPriceRange.Raise(_absoluteMinPrice, _absoluteMaxPrice, _selectedMinPrice, _selectedMaxPrice);
        return;
    }
    if (_searchFilterMenuRect) _searchFilterMenuRect->SetSizeDelta({_searchFilterMenuRect->sizeDelta().x, 0});
    isFilterMenuActive = false;
    SlideFilterButton();
    slideMenu(_priceFilterMenuAnimationInPosition, topPaddingNormal, engine::Ease::OutQuad);
    LayoutGroupAnimationDown(topPaddingNormal, _layoutGroupAnimationDown);
    After("HideFilterBody", 0.4, [this] {
        // Checks the flag again, since the menu may have been reopened during the 0.4 seconds.
        if (_searchFiltersHolder && !isFilterMenuActive) _searchFiltersHolder->SetActive(false);
    });
    if (_priceFilterCG) {
        engine::Tweens::Kill(*_priceFilterCG);
        engine::Ref<ui::CanvasGroup> group(_priceFilterCG.get());
        engine::Tweens::Float(
            [group](float f) {
                if (group) group->alpha = f;
            },
            _priceFilterCG->alpha, 0, 0.1)
            .SetDelay(0.1)
            .SetTarget(*_priceFilterCG);
    }
}

void SearchBehaviour::SetLabels() {
    if (_minLabel) _minLabel->SetText(currencyCode + " " + std::to_string(_selectedMinPrice));
    if (_maxLabel) _maxLabel->SetText(currencyCode + " " + std::to_string(_selectedMaxPrice));
}

void SearchBehaviour::ClampSliders() {
    // Keeps the lower thumb from passing the selected maximum.
    if (_minSlider && _minSlider->value() > static_cast<float>(_selectedMaxPrice))
        _minSlider->SetValue(static_cast<float>(_selectedMaxPrice));
    if (_minSlider && _maxSlider && _minSlider->value() > static_cast<float>(_selectedMaxPrice))
        _maxSlider->SetValue(_maxSlider->maxValue - (_minSlider->value() - _minSlider->minValue));
}

void SearchBehaviour::UpdateSearchPriceMin() {
    if (lockPriceSlider || !_minSlider) return;
    // The list's scrolling is off while a thumb moves; UpdateSearchPriceMinSlider() turns it on
    // again after the delay.
    if (FSScrollController::currentScroller) FSScrollController::currentScroller->SetEnabled(false);
    if (_minSlider->value() > static_cast<float>(_selectedMaxPrice))
        _minSlider->SetValue(static_cast<float>(_selectedMaxPrice));
    // The cast cuts off the fraction: 49.9 becomes 49.
    _selectedMinPrice = static_cast<int>(_minSlider->value());
    if (_minLabel) _minLabel->SetText(currencyCode + " " + std::to_string(_selectedMinPrice));
    // Each movement restarts the wait, so the search comes once the thumb has rested for
    // kPriceDelay.
    After("UpdateSearchPriceMinSlider", kPriceDelay, [this] { UpdateSearchPriceMinSlider(); });
    if (FilterBodyShown()) UpdateActivePriceTag();
}

void SearchBehaviour::UpdateSearchPriceMax() {
    if (lockPriceSlider || !_maxSlider) return;
    if (FSScrollController::currentScroller) FSScrollController::currentScroller->SetEnabled(false);
    // The maximum slider runs backwards: its value at the range's start is the top of the range.
    const float lowest = _minSlider ? _minSlider->value() : static_cast<float>(_absoluteMinPrice);
    const float lowestMin = _minSlider ? _minSlider->minValue : static_cast<float>(_absoluteMinPrice);
    // For a range of 100 to 500, a slider value of 200 means a maximum of 500 - 200 + 100 = 400.
    const float selectedMax = static_cast<float>(_absoluteMaxPrice) - _maxSlider->value() + _absoluteMinPrice;
    // Keeps the maximum from falling below the minimum: with the lower thumb at 450 and a maximum
    // of 400, the slider is set to 500 - (450 - 100) = 150, which reads back as 450.
    if (lowest > selectedMax) _maxSlider->SetValue(_maxSlider->maxValue - (lowest - lowestMin));
    _selectedMaxPrice = static_cast<int>(static_cast<float>(_absoluteMaxPrice) - _maxSlider->value() +
                                         static_cast<float>(_absoluteMinPrice));
    if (_maxLabel) _maxLabel->SetText(currencyCode + " " + std::to_string(_selectedMaxPrice));
    After("UpdateSearchPriceMaxSlider", kPriceDelay, [this] { UpdateSearchPriceMaxSlider(); });
    if (FilterBodyShown()) UpdateActivePriceTag();
}

void SearchBehaviour::UpdateSearchPriceMinSlider() {
    // Searches only while the price chip is there; scrolling is turned back on either way.
    if (AddedPriceTag) {
        _canDisableFilterButtonWhenScrolling = false;
        After("HoldHideFilterButton", 1, [this] { HoldHideFilterButton(); });
        ExecuteSearch(0, true);
    }
    if (FSScrollController::currentScroller) FSScrollController::currentScroller->SetEnabled(true);
}

void SearchBehaviour::UpdateSearchPriceMaxSlider() {
    // The same work serves both thumbs, because the search sends both limits. The timers have
    // separate names, so moving one thumb doesn't cancel the other's wait.
    UpdateSearchPriceMinSlider();
}

void SearchBehaviour::ResetPriceSearchOnlyBar() {
    if (auto* menu = Menu()) currencyCode = menu->currencyCode();
    // Reads the sliders back into the selection without starting a search, and unlike the slider
    // handlers it also works while lockPriceSlider is set, as during opening.
    ClampSliders();
    if (_minSlider) _selectedMinPrice = static_cast<int>(_minSlider->value());
    if (_maxSlider)
        _selectedMaxPrice = static_cast<int>(static_cast<float>(_absoluteMaxPrice) - _maxSlider->value() +
                                             static_cast<float>(_absoluteMinPrice));
    SetLabels();
    if (FilterBodyShown()) UpdateActivePriceTag();
}

void SearchBehaviour::ResetPriceSearch() {
    if (auto* menu = Menu()) currencyCode = menu->currencyCode();
    // Goes through the slider handlers, so it schedules a search and changes no price while the
    // sliders are locked.
    UpdateSearchPriceMin();
    UpdateSearchPriceMax();
}

void SearchBehaviour::UpdateActivePriceTag() {
    if (auto* menu = Menu()) currencyCode = menu->currencyCode();
    // There is one price chip at a time: the first call makes it and later calls rewrite its text.
    // ClearSearchFilters() resets the flag, after which a new one can be made.
    if (!AddedPriceTag && _activeTagTemplate && _activeSearchTagContent) {
        auto& chip = engine::Instantiate(*_activeTagTemplate, _activeSearchTagContent.get());
        chip.SetName("Active Price");
        _activePriceTag = chip.GetComponent<ActiveTagBehaviour>();
        if (_activePriceTag) _activePriceTag->Tag = ActiveTagBehaviour::TagName::PRICE;
        chip.SetActive(true);
        AddedPriceTag = true;
        OnActiveTagAdded.Raise("price");
    }
    // With the code EUR and a selection of 50 to 300 the chip reads "EUR 50 - 300".
    const std::string text =
        currencyCode + " " + std::to_string(_selectedMinPrice) + " - " + std::to_string(_selectedMaxPrice);
    if (_activePriceTag) _activePriceTag->SetText(text);
}

}  // namespace zelto
