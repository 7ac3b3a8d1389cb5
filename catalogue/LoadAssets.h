#pragma once

// Acts each time the full catalogue has been parsed: logs a few counts about the catalogue's 3D assets
// and, the first time, points the bundle manager at the folder of the showroom's bundles, whose address
// is an entry of the named custom catalogue `assetName`. The developer's bulk-download tools are not
// part of the app and are left out. Scene component; main thread.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Routine.h"

#include <string>
#include <string_view>
#include <vector>

namespace zelto {

class LoadAssets : public engine::Behaviour {
    ENGINE_COMPONENT(LoadAssets)

public:
    static constexpr std::string_view AssetBundlesOutputPath = "/AssetBundles/";

    // Scene settings.
    std::string assetBundleName;
    std::string assetName;

    bool initialized = false;

    void Start() override;
    engine::Routine Initialize();
    void InitializeSourceURL();
    // The statistics of one catalogue load, then the bundle manager's set-up the first time.
    void OnCatalogueParsed();

    // The address cut after its last "/" (empty without one).
    static std::string FolderOf(const std::string& url);

private:
    engine::Connection secondPart_;
};

}  // namespace zelto
