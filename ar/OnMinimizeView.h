#pragma once

// The continue-or-close view shown when AR was lost while products stand in the room: the products are
// hidden and dropped to the floor height, and the user chooses Continue (find the room again and
// re-orient the products) or Close (clear the room and scan afresh). Its bus controller takes the two
// buttons while the view holds the bus context. Main thread.

#include "core/App.h"
#include "core/State.h"
#include "engine/Event.h"

#include <memory>
#include <optional>
#include <string>

namespace zelto {

class FloatView;
class OnMinimizeView;
class PopupMessage;

class OnMinimizeController : public IController {
public:
    explicit OnMinimizeController(OnMinimizeView& view);
    const std::string& filter() const override { return filter_; }
    void SetFilter(std::string filter) override { filter_ = std::move(filter); }
    void OnNotify(BUTTONENUM path, const NotifyData& data) override;

private:
    void OrientPosition(FloatView* view);

    std::string filter_;
    OnMinimizeView* view_;
    engine::Connection orient_;
};

class OnMinimizeView : public State {
    ENGINE_COMPONENT(OnMinimizeView)

public:
    // Null: the clear-room hint; empty: no popup; any other text: shown as the popup.
    std::optional<std::string> OnEnterPopup;
    bool RestartAROnContinue = true;

    void Init() override;
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
    std::function<void()> ResolveMethod(std::string_view name) override;

private:
    void CloseObjectsDelayed();
    void AnimateChoice(bool in);

    std::shared_ptr<OnMinimizeController> controller_;
    std::shared_ptr<PopupMessage> shownPopup_;
};

}  // namespace zelto
