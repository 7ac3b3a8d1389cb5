#include "platform/Archive.h"

#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace platform {
namespace {

using engine::ErrorKind;
using engine::MakeError;
namespace fs = std::filesystem;

constexpr size_t kGzipTrailer = 8;
constexpr size_t kMaxDeflateRatio = 1032;  // deflate never expands a byte into more than this

// The size trailer is only a hint: it is taken modulo 2^32 and may be forged, so it is never allocated
// blindly beyond the caller's bound, nor beyond what the input could inflate to at all.
size_t FirstGuess(std::span<const uint8_t> gz, size_t maxOutput) {
    size_t hint = 0;
    if (gz.size() >= kGzipTrailer) {
        auto t = gz.data() + gz.size() - 4;
        hint = size_t{t[0]} | size_t{t[1]} << 8 | size_t{t[2]} << 16 | size_t{t[3]} << 24;
        hint = std::min(hint, gz.size() * kMaxDeflateRatio);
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
    fs::path target;    // where it lands in the folder
    fs::path relative;  // the same below the folder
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
        fs::path relative = target.value().lexically_relative(root);
        plan.push_back({static_cast<zip_uint64_t>(i), std::move(target.value()), std::move(relative), directory, size});
    }
    return plan;
}

// Writes one entry at `file` (below the scratch folder).
engine::Result<void> WriteEntry(zip_t* archive, const PlannedEntry& entry, const fs::path& file) {
    std::error_code ec;
    if (entry.directory) {
        fs::create_directories(file, ec);
        if (ec) return MakeError(ErrorKind::Io, "zip: cannot create " + entry.target.string() + ": " + ec.message());
        return {};
    }
    fs::create_directories(file.parent_path(), ec);
    if (ec) return MakeError(ErrorKind::Io, "zip: cannot create " + entry.target.parent_path().string());
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> zipped(zip_fopen_index(archive, entry.index, 0), &zip_fclose);
    if (!zipped) return MakeError(ErrorKind::Parse, "zip: cannot open entry " + entry.target.filename().string());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return MakeError(ErrorKind::Io, "zip: cannot write " + entry.target.string());
    char buffer[64 * 1024];
    zip_uint64_t written = 0;
    for (;;) {
        zip_int64_t n = zip_fread(zipped.get(), buffer, sizeof buffer);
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

// A fresh folder beside the target, on the same file system, so the unpacked files can be renamed into
// place; removed with whatever is left in it when the extraction ends.
class ScratchFolder {
public:
    static engine::Result<ScratchFolder> Beside(const fs::path& root) {
        static std::atomic<unsigned> counter{0};
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        for (int attempt = 0; attempt < 100; ++attempt) {
            fs::path path = root.parent_path() / ("." + root.filename().string() + ".unpacking-" +
                                                  std::to_string(stamp) + "-" + std::to_string(counter++));
            std::error_code ec;
            if (fs::create_directory(path, ec)) return ScratchFolder(path);
            if (ec) return MakeError(ErrorKind::Io, "zip: cannot create a folder beside " + root.string());
        }
        return MakeError(ErrorKind::Io, "zip: cannot create a folder beside " + root.string());
    }
    ScratchFolder(ScratchFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    ScratchFolder& operator=(ScratchFolder&&) = delete;
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    explicit ScratchFolder(fs::path path) : path_(std::move(path)) {}
    fs::path path_;
};

// A file may replace a file, never a folder; a folder may not stand where a file is, nor a file where an
// entry needs a folder above it. Checked for every entry before the first one moves, so a clash changes
// nothing in the folder.
engine::Result<void> CheckPlaceable(const std::vector<PlannedEntry>& plan, const fs::path& root) {
    auto inTheWay = [](const fs::path& path, bool wantDirectory) {
        std::error_code ec;
        auto status = fs::symlink_status(path, ec);
        return !ec && fs::exists(status) && wantDirectory != fs::is_directory(status);
    };
    for (const auto& entry : plan) {
        if (inTheWay(entry.target, entry.directory))
            return MakeError(ErrorKind::Io, "zip: " + entry.target.string() + " is in the way");
        for (fs::path above = entry.target.parent_path(); above != root && above.has_relative_path();
             above = above.parent_path()) {
            if (inTheWay(above, true)) return MakeError(ErrorKind::Io, "zip: " + above.string() + " is in the way");
        }
    }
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

    // Every entry is unpacked into scratch first: a damaged entry leaves the folder as it was.
    auto scratch = ScratchFolder::Beside(root);
    if (!scratch) return scratch.error();
    for (const auto& entry : plan.value()) {
        if (auto written = WriteEntry(archive.get(), entry, scratch->path() / entry.relative); !written)
            return written.error();
    }
    if (auto placeable = CheckPlaceable(plan.value(), root); !placeable) return placeable.error();
    std::vector<fs::path> files;
    std::set<fs::path> placed;  // a name the archive holds twice is unpacked once, the later entry's bytes
    for (const auto& entry : plan.value()) {
        if (entry.directory) {
            fs::create_directories(entry.target, ec);
        } else if (placed.insert(entry.target).second) {
            fs::create_directories(entry.target.parent_path(), ec);
            if (!ec) fs::rename(scratch->path() / entry.relative, entry.target, ec);
            files.push_back(entry.target);
        }
        if (ec) return MakeError(ErrorKind::Io, "zip: cannot place " + entry.target.string() + ": " + ec.message());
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
    // Nothing at all is no gzip member, not an empty text.
    if (gz.empty()) return MakeError(ErrorKind::Parse, "gzip: no data");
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
