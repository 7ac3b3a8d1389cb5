/*
 * Keeps scene builders in a map by name and runs one on request. LoadScene only posts a task; the
 * name is looked up when that task runs, so whatever is registered or removed in between counts.
 */
#include "engine/SceneManager.h"

#include "engine/Log.h"
#include "engine/MainThread.h"

#include <map>

namespace engine {
namespace {

std::map<std::string, SceneManager::Builder, std::less<>>& Builders() {
    static std::map<std::string, SceneManager::Builder, std::less<>> builders;
    return builders;
}

}  // namespace

void SceneManager::RegisterScene(std::string name, Builder builder) {
    Builders()[std::move(name)] = std::move(builder);
}

void SceneManager::UnregisterScene(std::string_view name) {
    auto it = Builders().find(name);
    if (it != Builders().end()) Builders().erase(it);
}

bool SceneManager::HasScene(std::string_view name) {
    return Builders().find(name) != Builders().end();
}

void SceneManager::LoadScene(std::string name) {
    MainThread::Post([name = std::move(name)] {
        auto it = Builders().find(name);
        if (it == Builders().end() || !Engine::Running()) {
            PlatformLog::Error("Scene '" + name + "' couldn't be loaded: it is not registered");
            return;
        }
        // If the builder replaces or erases its own name, the function in the map is destroyed
        // during the call, so the copy is what runs.
        Builder build = it->second;  // a builder may register scenes itself
        build(Engine::Current());
    });
}

}  // namespace engine
