#pragma once

// The error and event reporter. Errors are written to the debug log; sending them to analytics outside
// debug builds comes with engagement.

#include "engine/Component.h"

#include <string>

namespace zelto {

class GAManager : public engine::Behaviour {
    ENGINE_COMPONENT(GAManager)

public:
    static inline GAManager* Instance = nullptr;

    void Awake() override {
        if (!Instance) Instance = this;
    }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    void RegisterError(const std::string& errorName, const std::string& errorLabel, const std::string& errorDescription,
                       int errorCode);
    void RegisterEvent(const std::string& eventName, const std::string& eventData) { (void)eventName, (void)eventData; }
};

}  // namespace zelto
