/*
 * Builds the settings URL from a list of base addresses and two static choices. The Base64
 * resource is decoded, read as ASCII and cut at semicolons; the chosen entry then gets the
 * platform number as its last path part. Both choices are read at call time, so a change counts
 * from the next call.
 */
#include "catalogue/BackendSelector.h"

#include "engine/Application.h"
#include "engine/StaticResets.h"
#include "platform/Cipher.h"

#include <vector>

namespace zelto {
namespace {

[[maybe_unused]] const bool kStaticsReset = engine::StaticResets::Add([] {
    BackendSelector::backEndSelected = static_cast<int>(BACKEND::PROD);
    BackendSelector::platformSelected = static_cast<int>(PLATFORM::IOS);
});

// Empty entries are kept, so positions still match the choice numbers: "a;;c" gives "a", "" and
// "c".
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> entries;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(';', start);
        entries.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return entries;
        start = end + 1;
    }
}

}  // namespace

engine::Result<std::string> BackendSelector::Url() {
    using engine::ErrorKind;
    // The addresses themselves never go into an error text or a log line.
    auto resource = engine::Resources::LoadText("backendurls");
    if (!resource) return engine::MakeError(ErrorKind::NotFound, "the back-end list \"backendurls\" is missing");
    auto bytes = platform::Cipher::Base64Decode(resource.value());
    if (!bytes) return engine::MakeError(ErrorKind::Parse, "the back-end list \"backendurls\" is not Base64");
    std::string text;
    for (uint8_t b : bytes.value()) text.push_back(b < 0x80 ? static_cast<char>(b) : '?');  // read as ASCII
    auto entries = SplitList(text);
    // A negative choice is refused before the cast to size_t.
    if (backEndSelected < 0 || static_cast<size_t>(backEndSelected) >= entries.size()) {
        return engine::MakeError(ErrorKind::Invalid,
                                 "the back-end list has no entry " + std::to_string(backEndSelected));
    }
    // Choice 2 with platform 1 gives the third entry followed by "/1".
    return entries[static_cast<size_t>(backEndSelected)] + "/" + std::to_string(platformSelected);
}

}  // namespace zelto
