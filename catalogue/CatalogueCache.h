#pragma once

// The catalogue's files in the data folder and the answer form of the catalogue back end. A cache file is
// written aside and renamed into place, so a crash mid-write never leaves a truncated catalogue under its
// name; it is read whole into one buffer that the parser then reads in place. Stateless; any thread.

#include "engine/Result.h"
#include "platform/PaddedBuffer.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelto {

class CatalogueCache {
public:
    static std::string CatalogueFileName(const std::string& locale) { return locale + "_alldata.dat"; }
    static std::string FrontPageFileName(const std::string& locale) { return locale + "_fp.dat"; }
    static std::string VersionKey(const std::string& locale) { return locale + "DATAVERSION"; }

    // The whole file, read straight into a buffer with the parser's padding after it.
    static engine::Result<platform::PaddedBuffer> ReadWholeFile(const std::filesystem::path& file);
    static engine::Result<void> WriteAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes);
    static engine::Result<void> WriteAtomically(const std::filesystem::path& file, std::string_view text);

    // Removes the temporary files ("NAME.tmpPID_N") that writers of earlier processes, killed mid-write,
    // left in the folder; the number removed. A file of a process still running is kept.
    static int RemoveLeftovers(const std::filesystem::path& folder);

    // A catalogue or front-page answer: a quoted Base64 text of gzip-compressed JSON, to the JSON bytes.
    static engine::Result<platform::PaddedBuffer> DecodeAnswer(std::string_view answer);
};

}  // namespace zelto
