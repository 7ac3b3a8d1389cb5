#pragma once

// What every fuzz target runs in: one engine on the simulated clock, made once per process, with scratch
// data and resources folders and the fixed payload key pair the seed corpus was enciphered with. Inputs
// run one after another on the fuzzer's thread; a target leaves the world as it found it.

#include "engine/Engine.h"
#include "tests/support/TempDataDir.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zelto::fuzz {

// The key pair of the fuzz runs only; it guards nothing.
inline constexpr std::string_view kPassword = "fuzz-run-password";
inline constexpr std::string_view kSalt = "fuzz-run-salt";
// The demo back end's XML namespace root, as its retail answers carry it.
inline constexpr std::string_view kNamespaceRoot = "www.ruvo.example";

class FuzzWorld {
public:
    static FuzzWorld& Get();

    engine::Engine& engine() { return *engine_; }
    const std::filesystem::path& data() const { return data_.path(); }
    // A folder of the target's own, for files it unpacks or writes.
    const std::filesystem::path& scratch() const { return scratch_.path(); }

private:
    FuzzWorld();

    test::TempDataDir data_{"fuzz-data"};
    test::TempDataDir resources_{"fuzz-resources"};
    test::TempDataDir scratch_{"fuzz-scratch"};
    std::unique_ptr<engine::Engine> engine_;
};

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A check of the target's own: a broken one stops the run like a sanitizer finding, with the input saved.
#define FUZZ_CHECK(condition)                                                         \
    do {                                                                              \
        if (!(condition)) ::zelto::fuzz::CheckFailed(#condition, __FILE__, __LINE__); \
    } while (0)
[[noreturn]] void CheckFailed(const char* condition, const char* file, int line);

}  // namespace zelto::fuzz
