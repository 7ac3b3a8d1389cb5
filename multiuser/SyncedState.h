#pragma once

// Explanation views that both phones leave together. The room value "sync_step" holds the highest step a
// phone has reached: a Next writes the view's step, the hub reports every write to both members (the
// writer included), a phone shows its waiting button once its own write comes back, and it moves on
// when a reported step is at least its own. A tap when the other phone is already at the step moves on
// at once. A reported value that is not a whole number is ignored. Main thread.

#include "core/UIState.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "multiuser/Signaling.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Image;
class Text;
}  // namespace ui

namespace zelto {

class SyncedState : public UIState {
    ENGINE_COMPONENT(SyncedState)

public:
    static constexpr const char* skey = "sync_step";

    bool IsWaiting = false;
    bool shouldGotoWaiting = false;
    int SyncStep = 0;             // scene setting
    engine::Ref<State> NextView;  // scene setting, replaced by two views
    engine::Ref<engine::GameObject> WaitingBottomButton;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
    virtual void ToggleWaiting(bool waiting);
    virtual void AwaitNextView();
    void ContinueStep(const std::string& key, const std::string& value);

    // The whole number of a room value; nothing for any other text.
    static std::optional<int> ReadStep(const std::string& value);

protected:
    void SwitchToNext();

private:
    engine::Connection valueChanged_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class MPDeviceFoundView : public SyncedState {
    ENGINE_COMPONENT(MPDeviceFoundView)

public:
    static inline std::optional<std::string> FoundDeviceName;
    static inline std::optional<Signaling::Room> CurrentRoomState;
    engine::Ref<ui::Text> FurnishingWithText;
    engine::Ref<ui::Image> ViewportImage;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
    void AwaitNextView() override;
};

class MPSideBySideExplanationView : public SyncedState {
    ENGINE_COMPONENT(MPSideBySideExplanationView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
};

class MPSideBySideExplanationTwo : public SyncedState {
    ENGINE_COMPONENT(MPSideBySideExplanationTwo)

public:
    static inline bool GotoWait = false;
    void Enter(State* oldState, const std::string& otherFSMState) override;
};

class MPScanningExplanationView : public SyncedState {
    ENGINE_COMPONENT(MPScanningExplanationView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
