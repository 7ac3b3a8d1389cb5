#pragma once

// What the platform says about the device: its model and its operating system, as text. A desktop is no
// phone, so these are fixed stand-in values unless a test or the simulation sets others. Main thread.

#include <string>

namespace engine {

class SystemInfo {
public:
    static const std::string& deviceModel() { return Model(); }
    static const std::string& operatingSystem() { return System(); }
    static void Set(std::string model, std::string system) {
        Model() = std::move(model);
        System() = std::move(system);
    }

private:
    static std::string& Model() {
        static std::string model = "Simulated Phone";
        return model;
    }
    static std::string& System() {
        static std::string system = "Android OS 13 / API-33";
        return system;
    }
};

}  // namespace engine
