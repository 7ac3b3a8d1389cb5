#pragma once

// Smart suggestions around a placed table: the bus controller of the context "SSView". First form:
// closing the suggestions; finding chairs comes with room design.

#include "core/App.h"
#include "engine/Component.h"

namespace zelto {

class SmartSuggestionsController : public engine::Behaviour, public IController {
    ENGINE_COMPONENT(SmartSuggestionsController)

public:
    void Awake() override;

    const std::string& filter() const override { return filter_; }
    void SetFilter(std::string filter) override { filter_ = std::move(filter); }
    void OnNotify(BUTTONENUM path, const NotifyData& data) override;

    // Cancels room design.
    void CleanUp();
    // Takes the table under the pointer and shows matching chairs. First form: the main machine goes to
    // "SSView"; finding the table and chairs comes with room design.
    void ShowSmartSuggestions();

private:
    std::string filter_ = "SSView";
};

}  // namespace zelto
