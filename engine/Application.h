#pragma once

// The app's view of its platform: folders, frame rate, background running, screen sleep, quitting, and
// the built-in resources. Reads the running engine.

#include "engine/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Application {
public:
    static std::filesystem::path persistentDataPath();
    static std::filesystem::path resourcesPath();
    static bool isEditor() { return false; }
    static std::string platform() { return "Android"; }

    static inline bool runInBackground = true;
    static inline int targetFrameRate = -1;
    static void Quit();
};

enum class ScreenOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

class Screen {
public:
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
    static inline int sleepTimeout = SystemSetting;
    static inline int width = 1080;
    static inline int height = 1920;
    static inline ScreenOrientation orientation = ScreenOrientation::Portrait;
};

// The read-only built-in resources. A name without an extension also finds "name.txt", "name.bytes",
// "name.xml" and "name.json", as the built-in text and byte assets are stored.
class Resources {
public:
    static Result<std::string> LoadText(std::string_view name);
    static Result<std::vector<uint8_t>> LoadBytes(std::string_view name);
    static bool Exists(std::string_view name);

private:
    static Result<std::filesystem::path> Locate(std::string_view name);
};

}  // namespace engine
