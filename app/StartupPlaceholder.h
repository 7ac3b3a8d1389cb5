#pragma once

// Stands where the start-up splash and the onboarding chat will: after the splash time it takes the main
// machine to the live view, so that a session can run before those screens exist.

#include "core/FiniteStateMachine.h"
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
        if (FSM) FSM->SwitchState("LiveView");
    }
};

}  // namespace zelto::app
