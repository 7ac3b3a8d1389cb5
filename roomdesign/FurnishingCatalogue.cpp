/*
 * Reads the catalogue categories from a text resource and parses them as JSON, moving the parsed
 * lists out instead of copying them. Both failure paths return a default object, so a caller sees
 * empty lists, not an error.
 */
#include "roomdesign/FurnishingCatalogue.h"

#include "engine/Application.h"
#include "engine/Log.h"

namespace zelto {

FurnishingCatalogue FurnishingCatalogue::Load() {
    auto text = engine::Resources::LoadText(kResource);
    if (!text) {
        engine::PlatformLog::Error("No resource " + std::string(kResource) +
                                   ": room design has no catalogue categories");
        return {};
    }
    auto read = platform::FromJson<FurnishingCatalogue>(*text);
    if (!read) {
        engine::PlatformLog::Error("The resource " + std::string(kResource) +
                                   " does not read: " + read.error().message);
        return {};
    }
    return std::move(read).value();
}

}  // namespace zelto
