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

    // Hover mode: the product under the screen centre is outlined and offered.
    static inline bool UseHoover = false;

    // Starts the check that shows the call-to-action for the active product when it qualifies. First
    // form: no product qualifies yet (the suggestion tables come with room design), so it stays hidden.
    void TestCTA();
    // Fades the call-to-action out and stores `enableThisTime`.
    void DisableCTA(bool enableThisTime);
    bool CTAShown() const { return ctaShown_; }
    bool EnableThisTime() const { return enableThisTime_; }
    // The hover tick: with no touch in the live view, asks the picking for the product at the centre.
    void CheckHoover();

    // Cancels room design.
    void CleanUp();
    // Takes the table under the pointer and shows matching chairs. First form: the main machine goes to
    // "SSView"; finding the table and chairs comes with room design.
    void ShowSmartSuggestions();

private:
    std::string filter_ = "SSView";
    bool ctaShown_ = false;
    bool enableThisTime_ = false;
};

}  // namespace zelto
