/*
 * Answers platform questions from the running engine's configuration and loads built-in resources.
 * LoadText builds on LoadBytes, which, like Exists, finds its file through Locate, so the name
 * rules hold for all three. Failures come back as error results.
 */
#include "engine/Application.h"

#include "engine/Engine.h"
#include "engine/StaticResets.h"

#include <fstream>
#include <iterator>

namespace engine {
namespace {

// Puts the mutable statics back to the same values as their initializers in the header; a changed
// default has to be changed in both places.
[[maybe_unused]] const bool kStaticsReset = StaticResets::Add([] {
    Application::runInBackground = true;
    Application::targetFrameRate = -1;
    Screen::sleepTimeout = Screen::SystemSetting;
    Screen::width = 1080;
    Screen::height = 1920;
    Screen::orientation = ScreenOrientation::Portrait;
});

}  // namespace

std::filesystem::path Application::persistentDataPath() {
    return Engine::Current().config().dataPath;
}
std::filesystem::path Application::resourcesPath() {
    return Engine::Current().config().resourcesPath;
}
void Application::Quit() {
    Engine::Current().Quit();
}

// The check works on the normalized path: "a/../b" becomes "b" and passes, "a/../../b" becomes
// "../b" and is refused.
Result<std::filesystem::path> Resources::Locate(std::string_view name) {
    auto root = Application::resourcesPath();
    std::filesystem::path relative{std::string(name)};
    // Built-in names are fixed by the app; anything that climbs out of the folder is refused.
    // A NUL would cut the name short where the file is opened.
    if (name.find('\0') != std::string_view::npos || relative.is_absolute() ||
        relative.lexically_normal().string().starts_with(".."))
        return MakeError(ErrorKind::Invalid, "resource name outside the resources folder");
    auto base = root / relative;
    // With the error code overload, a file system error counts as not found instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(base, ec)) return base;
    // Tried only after the exact name, in this order, so "x.txt" wins over "x.json". The extension
    // is appended, not swapped: "a.b" looks for "a.b.txt".
    for (const char* ext : {".txt", ".bytes", ".xml", ".json"}) {
        auto candidate = base;
        candidate += ext;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return MakeError(ErrorKind::NotFound, "resource not found: " + std::string(name));
}

bool Resources::Exists(std::string_view name) {
    // Tells that a file was found, not that it can be opened.
    return Locate(name).ok();
}

Result<std::vector<uint8_t>> Resources::LoadBytes(std::string_view name) {
    auto path = Locate(name);
    if (!path) return path.error();
    // Binary mode keeps line endings and other bytes as stored, for LoadText as well.
    std::ifstream in(*path, std::ios::binary);
    if (!in) return MakeError(ErrorKind::Io, "resource could not be read: " + std::string(name));
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

Result<std::string> Resources::LoadText(std::string_view name) {
    auto bytes = LoadBytes(name);
    if (!bytes) return bytes.error();
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace engine
