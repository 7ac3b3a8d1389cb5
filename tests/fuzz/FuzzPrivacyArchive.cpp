// The privacy-policy archive, unpacked over an old copy in a folder of its own. Whatever the bytes, nothing
// lands outside that folder, and an archive that fails changes nothing of the old copy.

#include "platform/Archive.h"
#include "tests/fuzz/FuzzWorld.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// Every file below the folder with its content; folders as "/".
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::string name = it->path().lexically_relative(folder).string();
        if (it->is_directory(ec)) {
            files[name] = "/";
        } else {
            std::ifstream in(it->path(), std::ios::binary);
            files[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return files;
}

void OldCopy(const fs::path& target) {
    std::error_code ec;
    fs::remove_all(target, ec);
    fs::create_directories(target / "img");
    std::ofstream(target / "pp.html") << "<p>old copy</p>";
    std::ofstream(target / "img" / "logo.png") << "old logo";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = zelto::fuzz::FuzzWorld::Get();
    const fs::path& scratch = world.scratch();
    const fs::path target = scratch / "en-us_pp_";
    OldCopy(target);
    auto before = Snapshot(scratch);

    auto unpacked = platform::Archive::ExtractZip(std::span<const uint8_t>(data, size), target, 1 << 20);
    auto after = Snapshot(scratch);
    for (const auto& [name, content] : after) FUZZ_CHECK(name.starts_with("en-us_pp_"));
    if (!unpacked) {
        FUZZ_CHECK(after == before);
    } else {
        const fs::path root = fs::weakly_canonical(target);
        for (const auto& file : unpacked.value()) {
            fs::path rel = file.lexically_relative(root);
            FUZZ_CHECK(!rel.empty() && *rel.begin() != "..");
        }
        // What was not in the archive stays as it was.
        for (const auto& [name, content] : before) FUZZ_CHECK(after.contains(name));
    }
    return 0;
}
