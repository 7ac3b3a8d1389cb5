#include "platform/Archive.h"

#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace platform {
namespace {

using engine::ErrorKind;
using engine::MakeError;
namespace fs = std::filesystem;

constexpr size_t kGzipTrailer = 8;

// The size trailer is only a hint: it is taken modulo 2^32 and may be forged, so it is never allocated
// blindly beyond the caller's bound.
size_t FirstGuess(std::span<const uint8_t> gz, size_t maxOutput) {
    size_t hint = 0;
    if (gz.size() >= kGzipTrailer) {
        auto t = gz.data() + gz.size() - 4;
        hint = size_t{t[0]} | size_t{t[1]} << 8 | size_t{t[2]} << 16 | size_t{t[3]} << 24;
    }
    size_t guess = std::max({hint, gz.size() * 4, size_t{4096}});
    return std::min(guess, maxOutput);
}

// ---- zip ----

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct PlannedEntry {
    zip_uint64_t index;
    fs::path target;
    bool directory;
    zip_uint64_t size;
};

// An entry name is trusted only when it is relative and stays below the folder once normalised.
engine::Result<fs::path> SafeTarget(const fs::path& root, const std::string& original) {
    std::string name = original;
    std::replace(name.begin(), name.end(), '\\', '/');  // some packers write Windows separators
    auto refuse = [&](const char* why) {
        return MakeError(ErrorKind::Invalid, "zip entry \"" + original + "\" refused: " + why);
    };
    if (name.empty()) return refuse("empty name");
    if (name.find('\0') != std::string::npos) return refuse("bad name");
    fs::path rel(name);
    if (rel.is_absolute() || name.front() == '/' || (name.size() > 1 && name[1] == ':')) {
        return refuse("absolute path");
    }
    for (const auto& part : rel) {
        if (part == "..") return refuse("it would land outside the target folder");
    }
    // Canonical form: a symbolic link already in the folder must not lead out of it either.
    std::error_code ec;
    fs::path target = fs::weakly_canonical(root / rel, ec);
    if (ec) return refuse("bad path");
    auto [end, _] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    if (end != root.end()) return refuse("it would land outside the target folder");
    return target;
}

engine::Result<std::vector<PlannedEntry>> PlanExtraction(zip_t* archive, const fs::path& root, uint64_t maxTotal) {
    std::vector<PlannedEntry> plan;
    zip_int64_t count = zip_get_num_entries(archive, 0);
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            return MakeError(ErrorKind::Parse, "zip: unreadable entry " + std::to_string(i));
        }
        std::string name = st.name;
        auto target = SafeTarget(root, name);
        if (!target) return target.error();
        bool directory = !name.empty() && (name.back() == '/' || name.back() == '\\');
        zip_uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        total += size;
        if (total > maxTotal) return MakeError(ErrorKind::Parse, "zip: contents larger than allowed");
        plan.push_back({static_cast<zip_uint64_t>(i), std::move(target.value()), directory, size});
    }
    return plan;
}

engine::Result<void> WriteEntry(zip_t* archive, const PlannedEntry& entry) {
    std::error_code ec;
    if (entry.directory) {
        fs::create_directories(entry.target, ec);
        if (ec) return MakeError(ErrorKind::Io, "zip: cannot create " + entry.target.string() + ": " + ec.message());
        return {};
    }
    fs::create_directories(entry.target.parent_path(), ec);
    if (ec) return MakeError(ErrorKind::Io, "zip: cannot create " + entry.target.parent_path().string());
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(archive, entry.index, 0), &zip_fclose);
    if (!file) return MakeError(ErrorKind::Parse, "zip: cannot open entry " + entry.target.filename().string());
    std::ofstream out(entry.target, std::ios::binary | std::ios::trunc);
    if (!out) return MakeError(ErrorKind::Io, "zip: cannot write " + entry.target.string());
    char buffer[64 * 1024];
    zip_uint64_t written = 0;
    for (;;) {
        zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0) return MakeError(ErrorKind::Parse, "zip: damaged entry " + entry.target.filename().string());
        if (n == 0) break;
        written += static_cast<zip_uint64_t>(n);
        // The stated size was checked against the bound; the data must not outgrow it.
        if (written > entry.size) return MakeError(ErrorKind::Parse, "zip: entry larger than stated");
        out.write(buffer, n);
    }
    if (!out) return MakeError(ErrorKind::Io, "zip: cannot write " + entry.target.string());
    return {};
}

engine::Result<std::vector<fs::path>> Extract(ZipHandle archive, const fs::path& folder, uint64_t maxTotal) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return MakeError(ErrorKind::Io, "zip: cannot create " + folder.string() + ": " + ec.message());
    fs::path root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) return MakeError(ErrorKind::Io, "zip: bad target folder " + folder.string());
    auto plan = PlanExtraction(archive.get(), root, maxTotal);
    if (!plan) return plan.error();
    std::vector<fs::path> files;
    for (const auto& entry : plan.value()) {
        if (auto written = WriteEntry(archive.get(), entry); !written) return written.error();
        if (!entry.directory) files.push_back(entry.target);
    }
    return files;
}

engine::Error ZipOpenError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string message = std::string("zip: ") + zip_error_strerror(&error);
    zip_error_fini(&error);
    return MakeError(code == ZIP_ER_NOENT || code == ZIP_ER_OPEN ? ErrorKind::Io : ErrorKind::Parse, message);
}

}  // namespace

namespace {

// Inflates into any buffer that can be resized; bytes it grows by are written before they are read.
template <class Buffer>
engine::Result<Buffer> Inflate(std::span<const uint8_t> gz, size_t maxOutput) {
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(libdeflate_alloc_decompressor(),
                                                                                        &libdeflate_free_decompressor);
    if (!d) return MakeError(ErrorKind::Io, "gzip: out of memory");
    Buffer out;
    size_t used = 0;
    while (!gz.empty()) {
        size_t capacity = FirstGuess(gz, maxOutput - used);
        for (;;) {
            out.Resize(used + capacity);
            size_t in = 0, produced = 0;
            auto result = libdeflate_gzip_decompress_ex(d.get(), gz.data(), gz.size(), out.data() + used, capacity, &in,
                                                        &produced);
            if (result == LIBDEFLATE_SUCCESS) {
                used += produced;
                gz = gz.subspan(in);
                break;
            }
            if (result != LIBDEFLATE_INSUFFICIENT_SPACE) return MakeError(ErrorKind::Parse, "gzip: damaged data");
            if (capacity >= maxOutput - used) return MakeError(ErrorKind::Parse, "gzip: data larger than allowed");
            capacity = std::min(capacity * 2, maxOutput - used);
        }
    }
    out.Resize(used);
    return out;
}

struct ByteVector {
    std::vector<uint8_t> bytes;
    void Resize(size_t n) { bytes.resize(n); }
    uint8_t* data() { return bytes.data(); }
};

}  // namespace

engine::Result<std::vector<uint8_t>> Archive::Gunzip(std::span<const uint8_t> gz, size_t maxOutput) {
    auto inflated = Inflate<ByteVector>(gz, maxOutput);
    if (!inflated) return inflated.error();
    return std::move(inflated->bytes);
}

engine::Result<PaddedBuffer> Archive::GunzipPadded(std::span<const uint8_t> gz, size_t maxOutput) {
    return Inflate<PaddedBuffer>(gz, maxOutput);
}

engine::Result<std::vector<uint8_t>> Archive::Gzip(std::span<const uint8_t> data) {
    std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> c(libdeflate_alloc_compressor(6),
                                                                                    &libdeflate_free_compressor);
    if (!c) return MakeError(ErrorKind::Io, "gzip: out of memory");
    std::vector<uint8_t> out(libdeflate_gzip_compress_bound(c.get(), data.size()));
    size_t n = libdeflate_gzip_compress(c.get(), data.data(), data.size(), out.data(), out.size());
    if (n == 0) return MakeError(ErrorKind::Io, "gzip: compression failed");
    out.resize(n);
    return out;
}

engine::Result<std::vector<fs::path>> Archive::ExtractZip(const fs::path& zipFile, const fs::path& folder,
                                                          uint64_t maxTotal) {
    int code = 0;
    ZipHandle archive(zip_open(zipFile.c_str(), ZIP_RDONLY, &code));
    if (!archive) return ZipOpenError(code);
    return Extract(std::move(archive), folder, maxTotal);
}

engine::Result<std::vector<fs::path>> Archive::ExtractZip(std::span<const uint8_t> zipBytes, const fs::path& folder,
                                                          uint64_t maxTotal) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return MakeError(ErrorKind::Io, "zip: out of memory");
    }
    ZipHandle archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        int code = zip_error_code_zip(&error);
        zip_source_free(source);
        zip_error_fini(&error);
        return ZipOpenError(code);
    }
    zip_error_fini(&error);
    return Extract(std::move(archive), folder, maxTotal);
}

}  // namespace platform
