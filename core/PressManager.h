#pragma once

// Presses app-wide: builds the command objects of the twelve button groups that have one, runs the one
// click lock that lets a single click through at a time, and handles the phone's back key.
//
// The click lock: a click takes it; every click, long-press stage, release after a hold, drag-cancelled
// release and pointer exit gives it back 0.5 s later (each one moves that on), but only once the
// catalogue's second part has loaded (ApiV2::OnFinishedSecondPart). Until then a taken lock stays taken.
// Scene singleton; main thread.

#include "core/App.h"
#include "core/IButtonActions.h"
#include "engine/Component.h"
#include "engine/Event.h"

#include <memory>
#include <string>
#include <vector>

namespace zelto {

enum class MessageState;

class PressManager : public engine::Behaviour {
    ENGINE_COMPONENT(PressManager)

public:
    static inline PressManager* instance = nullptr;

    bool _canClick = true;
    bool hasExitSignal = false;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    // The command of a group, or null for the groups that go to the bus.
    static std::unique_ptr<IButtonActions> FactoryButton(BUTTONENUM group);

    void ProcessClick(engine::Component* sender, BUTTONENUM path, const std::vector<std::string>& extraParams);
    void ProcessClick(engine::Component* sender, IButtonActions* execButton);
    void ProcessLongPress(engine::Component* sender, IButtonActions* execButton, int time);
    void ProcessUpAfterHold(engine::Component* sender, IButtonActions* execButton);

    // Test and take: true (and the lock is taken) when it was free.
    bool CanClick();
    bool CheckClick() const { return _canClick; }
    void UnlockClick() { _canClick = true; }
    void ResetClick() { _canClick = true; }
    void LockCanClick();
    void HoldClickBackground();
    // The lock release: 0.5 s from now, once the catalogue's second part has loaded.
    void PointerExit();

    // The back key passes false; the swipe-back gesture true.
    void BackButton(bool excludeMainDrawer);
    void ExitApp();
    void OnRateUSPopupComplete(MessageState state);

private:
    engine::Connection secondPart_;
    engine::Connection exitDialog_;
};

}  // namespace zelto
