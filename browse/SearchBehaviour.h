#pragma once

// The text search. First form: its view machine and panels; the query, suggestions and filters come with
// the catalogue search.

#include "core/FiniteStateMachine.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "ui/InputField.h"

#include <string>
#include <vector>

namespace zelto {

class SearchBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(SearchBehaviour)

public:
    static inline SearchBehaviour* instance = nullptr;

    // Scene settings.
    engine::Ref<FiniteStateMachine> FsmSearch;
    engine::Ref<engine::GameObject> _filterMenu;
    engine::Ref<engine::GameObject> _nothingFound;
    engine::Ref<ui::InputField> searchInputField;
    engine::Ref<engine::GameObject> _suggestions;
    // The active tag and price filters. First form: a list of names; the filters come with the search.
    std::vector<std::string> _filters;
    // The search's series or collection scope; empty for the whole store.
    std::string catSearchId;
    // The prices of the last search's results, for the price filter.
    std::vector<double> ProductPrices;
    bool isFilterMenuActive = false;

    void Awake() override {
        if (!instance) instance = this;
    }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    std::function<void()> ResolveMethod(std::string_view name) override {
        static const engine::MethodTable<SearchBehaviour> table{
            {"ClearSearchFilters", &SearchBehaviour::ClearSearchFilters}};
        return table.Bind(this, name);
    }

    void ClearSearchInput() {
        if (searchInputField) searchInputField->text.clear();
    }
    // Hides the suggestions now and clears the filters 0.1 s later.
    void ClearSearchFiltersHelper() {
        if (_suggestions) _suggestions->SetActive(false);
        Invoke("ClearSearchFilters", 0.1);
    }
    void ClearSearchFilters() { _filters.clear(); }
    void MoveToSearchTab() {
        if (FsmSearch) FsmSearch->SwitchState("FsmSearchEnter");
    }
    void ToggleFilterMenu() {
        if (_filterMenu) _filterMenu->SetActive(!_filterMenu->activeSelf());
    }
    // First forms: the bottom bar, the search elements and the filter menu's scrolling come with the search.
    void HideBottom() {}
    void DisableSearchElements() {}
    void ToggleFilterMenuScrolling() {}
    void ShowNotFound() { ToggleNothingFound(true); }
    void ToggleNothingFound(bool show) {
        if (_nothingFound) _nothingFound->SetActive(show);
    }
};

}  // namespace zelto
