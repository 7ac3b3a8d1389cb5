#pragma once

// Stands where the start-up splash and the onboarding chat will: after the splash time it reports the
// catalogue's second part as loaded (so the click lock works as after a load) and takes the main machine
// to the live view, so that a session can run before those screens exist.

#include "catalogue/ApiV2.h"
#include "core/FiniteStateMachine.h"
#include "engagement/ChatController.h"
#include "engine/Component.h"

namespace zelto::app {

class StartupPlaceholder : public engine::Behaviour {
    ENGINE_COMPONENT(StartupPlaceholder)

public:
    FiniteStateMachine* FSM = nullptr;
    double SplashSeconds = 2.0;

    void Start() override { Invoke("Finish", SplashSeconds); }
    std::function<void()> ResolveMethod(std::string_view name) override {
        static const engine::MethodTable<StartupPlaceholder> table{{"Finish", &StartupPlaceholder::Finish}};
        return table.Bind(this, name);
    }

private:
    void Finish() {
        ApiV2::OnFinishedSecondPart.Raise();
        if (ChatController::instance)
            ChatController::instance->StartChat();
        else if (FSM)
            FSM->SwitchState("LiveView");
    }
};

}  // namespace zelto::app
