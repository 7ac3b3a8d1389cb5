/*
 * Passes world-map requests to the platform object in maps_ and keeps the results. A file save is
 * asked for in one call and finished in a callback that writes the map, while the serialised route
 * keeps the map in serializedWorldMap instead. Both load routes end alike: the map is stored in
 * m_LoadedMap, logged, then handed over for relocalisation.
 */
#include "ar/MyWorldMapManager.h"

#include "core/Debug.h"
#include "engine/Transform.h"

namespace zelto {
namespace {

void LogMapLoaded(const platform::ARWorldMap& map) {
    Debug::Log()("Map loaded. Center: " + engine::VectorText(map.center) +
                 " Extent: " + engine::VectorText(map.extent));
}

}  // namespace

void MyWorldMapManager::Awake() {
    // A second instance logs and stays unregistered, so Instance() goes on returning the first.
    if (_instance && _instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    _instance = this;
}

void MyWorldMapManager::OnDestroy() {
    // The check keeps a rejected duplicate from unregistering the live instance when it is
    // destroyed.
    if (_instance == this) _instance = nullptr;
}

void MyWorldMapManager::Save(const std::string& path) {
    // Stored before the request, since OnWorldMap takes the file path from this member.
    currentPath = path;
    maps_.GetCurrentWorldMap([this](const std::optional<platform::ARWorldMap>& map) { OnWorldMap(map); });
}

void MyWorldMapManager::OnWorldMap(const std::optional<platform::ARWorldMap>& map) {
    if (!map) {
        Debug::LogWarning()("Cannot save ARWorldMap, either null or you are in editor");
        return;
    }
    if (maps_.Save(*map, currentPath)) Debug::Log()("ARWorldMap saved to " + currentPath);
}

void MyWorldMapManager::Load(const std::string& path) {
    Debug::Log()("Loading ARWorldMap " + path);
    auto map = maps_.Load(path);
    if (!map) {
        Debug::LogWarning()("worldMap == null");
        return;
    }
    m_LoadedMap = map;
    LogMapLoaded(*map);
    maps_.RequestRelocalization(*map);
    Debug::LogError()("REMEMBER TO FIX THE ARKitConfig STUFF!!!!!!!!!!!!!!!!!!!!!!!!");
}

void MyWorldMapManager::GetWorldMap() {
    maps_.GetCurrentWorldMap([](const std::optional<platform::ARWorldMap>&) {});
}

void MyWorldMapManager::SaveSerialized() {
    maps_.GetCurrentWorldMap([this](const std::optional<platform::ARWorldMap>& map) { OnWorldMapSerialized(map); });
}

void MyWorldMapManager::OnWorldMapSerialized(const std::optional<platform::ARWorldMap>& map) {
    // Without a map, the earlier serializedWorldMap stays as it was.
    if (!map) return;
    serializedWorldMap = map;
    Debug::Log()("ARWorldMap serialized to serializableARWorldMap");
}

void MyWorldMapManager::LoadSerialized(const platform::ARWorldMap& map) {
    serializedWorldMap = map;
    LoadSerialized();
}

void MyWorldMapManager::LoadSerialized() {
    Debug::Log()("Loading ARWorldMap from serialized data");
    if (!serializedWorldMap) return;
    auto map = maps_.ToPlatformMap(*serializedWorldMap);
    if (!map) return;
    m_LoadedMap = map;
    LogMapLoaded(*map);
    maps_.RequestRelocalization(*map);
}

// Keeps a copy, so a later LoadSerialized() can use the map; relocalisation is not requested here.
platform::ARWorldMap MyWorldMapManager::LoadFromBytes(std::vector<uint8_t> data) {
    platform::ARWorldMap map = maps_.FromBytes(std::move(data));
    serializedWorldMap = map;
    return map;
}

}  // namespace zelto
