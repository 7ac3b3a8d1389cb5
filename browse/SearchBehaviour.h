#pragma once

// The text search. First form: its view machine and panels; the query, suggestions and filters come with
// the catalogue search.

#include "core/FiniteStateMachine.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

namespace zelto {

class SearchBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(SearchBehaviour)

public:
    static inline SearchBehaviour* instance = nullptr;

    // Scene settings.
    FiniteStateMachine* FsmSearch = nullptr;
    engine::Ref<engine::GameObject> _filterMenu;
    engine::Ref<engine::GameObject> _nothingFound;

    void Awake() override {
        if (!instance) instance = this;
    }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    void MoveToSearchTab() {
        if (FsmSearch) FsmSearch->SwitchState("FsmSearchEnter");
    }
    void ToggleFilterMenu() {
        if (_filterMenu) _filterMenu->SetActive(!_filterMenu->activeSelf());
    }
    void ToggleNothingFound(bool show) {
        if (_nothingFound) _nothingFound->SetActive(show);
    }
};

}  // namespace zelto
