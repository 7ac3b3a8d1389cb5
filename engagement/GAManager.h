#pragma once

// The error and event reporter, beside the analytics facade: every report is written as a warning
// through the log facade, and in release builds also sent as one hit to the event-hit client, whose
// tracking starts when the reporter starts. Scene component, main thread; the last one created is the
// instance.

#include "engine/Component.h"

#include <string>

namespace zelto {

class GAManager : public engine::Behaviour {
    ENGINE_COMPONENT(GAManager)

public:
    static inline GAManager* Instance = nullptr;

    void Awake() override { Instance = this; }
    void Start() override;
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    void RegisterError(const std::string& errorName, const std::string& errorLabel, const std::string& errorDescription,
                       int errorCode);
    void RegisterEvent(const std::string& eventName, const std::string& eventData);
};

}  // namespace zelto
