#pragma once

// gzip and zip, the two archive forms the back end sends. Inflating never trusts the size the archive
// claims: the output grows up to a bound the caller gives. A zip is checked whole before anything is
// written, and an entry that would land outside the target folder fails the whole extraction. Entries
// are unpacked into a scratch folder beside the target and moved into place only when every one of them
// unpacked, so a damaged archive leaves the folder's files as they were.
// Stateless; any thread.

#include "engine/Result.h"
#include "platform/PaddedBuffer.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace platform {

class Archive {
public:
    static constexpr size_t kDefaultMaxInflated = size_t{1} << 30;
    static constexpr uint64_t kDefaultMaxExtracted = uint64_t{1} << 30;

    // Inflates a whole gzip buffer (concatenated members too). Empty input, damaged data and output larger
    // than maxOutput are Parse errors.
    static engine::Result<std::vector<uint8_t>> Gunzip(std::span<const uint8_t> gz,
                                                       size_t maxOutput = kDefaultMaxInflated);
    // The same into a parser-padded buffer, for a text that is parsed next.
    static engine::Result<PaddedBuffer> GunzipPadded(std::span<const uint8_t> gz,
                                                     size_t maxOutput = kDefaultMaxInflated);
    // The other direction, for tests and the local back end.
    static engine::Result<std::vector<uint8_t>> Gzip(std::span<const uint8_t> data);

    // Extracts every entry below `folder` (created when missing). Returns the files written.
    static engine::Result<std::vector<std::filesystem::path>> ExtractZip(const std::filesystem::path& zipFile,
                                                                         const std::filesystem::path& folder,
                                                                         uint64_t maxTotal = kDefaultMaxExtracted);
    static engine::Result<std::vector<std::filesystem::path>> ExtractZip(std::span<const uint8_t> zipBytes,
                                                                         const std::filesystem::path& folder,
                                                                         uint64_t maxTotal = kDefaultMaxExtracted);
};

}  // namespace platform
