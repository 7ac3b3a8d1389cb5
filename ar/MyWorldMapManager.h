#pragma once

// Access to the iOS AR platform's world maps: saving the session's map to a file, loading one and asking
// for relocalisation, and the serialisable form exchanged with a second phone. This platform has no
// world maps, so every request completes with none; the calls still run in order and log as they
// would, so the save, re-open and shared-room flows take the same steps everywhere.
//
// Scene singleton (the first instance stays registered); main thread.

#include "engine/Component.h"
#include "engine/Event.h"
#include "platform/ARService.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelto {

class MyWorldMapManager : public engine::Behaviour {
    ENGINE_COMPONENT(MyWorldMapManager)

public:
    // Subscribed by the shared-room mode while it hosts a map; nothing here raises it.
    static inline engine::Event<void(const platform::ARWorldMap&)> OnReadWorldMap;

    static MyWorldMapManager* Instance() { return _instance; }

    std::optional<platform::ARWorldMap> m_LoadedMap;
    std::optional<platform::ARWorldMap> serializedWorldMap;
    std::string currentPath;

    void Awake() override;
    void OnDestroy() override;

    void Save(const std::string& path);
    void OnWorldMap(const std::optional<platform::ARWorldMap>& map);
    void Load(const std::string& path);
    void GetWorldMap();
    void SaveSerialized();
    void OnWorldMapSerialized(const std::optional<platform::ARWorldMap>& map);
    void LoadSerialized(const platform::ARWorldMap& map);
    void LoadSerialized();
    platform::ARWorldMap LoadFromBytes(std::vector<uint8_t> data);

private:
    static inline MyWorldMapManager* _instance = nullptr;
    platform::ARWorldMaps maps_;
};

}  // namespace zelto
