/*
 * Reads and replaces whole files through POSIX calls, and turns a back-end answer into JSON bytes.
 * A write goes to a temporary file named after its process, is flushed, and takes the final name
 * by rename; RemoveLeftovers reads the process id back out of such names to tell an abandoned file
 * from one still being written. The form made by TempNameFor and the one parsed by WriterOf must
 * therefore change together.
 */
#include "catalogue/CatalogueCache.h"

#include "catalogue/Util.h"
#include "platform/Cipher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace zelto {
namespace {

using engine::ErrorKind;
using engine::MakeError;

std::string SystemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// A temporary name of its own per writer, so two writers never share one half-written file.
std::filesystem::path TempNameFor(const std::filesystem::path& file) {
    // The process id separates processes, the counter the threads within one; "fp.dat" in process
    // 812 becomes "fp.dat.tmp812_0".
    static std::atomic<unsigned> counter{0};
    auto temp = file;
    temp += ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1));
    return temp;
}

// The writer's process id in a temporary name made by TempNameFor; 0 for any other name.
pid_t WriterOf(const std::string& name) {
    const size_t tmp = name.rfind(".tmp");
    if (tmp == std::string::npos) return 0;
    // Digits are needed on both sides of the underscore: ".tmp812_0" passes, ".tmp_0" and
    // ".tmp812_" do not.
    const size_t underscore = name.find('_', tmp);
    if (underscore == std::string::npos || underscore == tmp + 4 || underscore + 1 == name.size()) return 0;
    for (size_t i = tmp + 4; i < name.size(); ++i)
        if (i != underscore && (name[i] < '0' || name[i] > '9')) return 0;
    long pid = 0;
    // A long run of digits ends the loop once the number reaches 2^30, and such a name counts as
    // no writer's.
    for (size_t i = tmp + 4; i < underscore && pid < 1L << 30; ++i) pid = pid * 10 + (name[i] - '0');
    return pid > 0 && pid < 1L << 30 ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

int CatalogueCache::RemoveLeftovers(const std::filesystem::path& folder) {
    std::error_code ec;
    int removed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const pid_t writer = WriterOf(entry.path().filename().string());
        // Another thread of this process may be writing its file right now.
        if (writer == 0 || writer == ::getpid()) continue;
        // Signal 0 sends nothing and tests whether the process exists. ESRCH alone proves it gone;
        // EPERM, for one, means it runs under another user.
        if (::kill(writer, 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        if (std::filesystem::remove(entry.path(), removeError)) ++removed;
    }
    return removed;
}

engine::Result<platform::PaddedBuffer> CatalogueCache::ReadWholeFile(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return MakeError(errno == ENOENT ? ErrorKind::NotFound : ErrorKind::Io, SystemError("open"));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return MakeError(ErrorKind::Io, SystemError("stat"));
    }
    auto size = static_cast<size_t>(info.st_size);
    platform::PaddedBuffer text(size);
    size_t got = 0;
    // A read may return less than asked, so the next goes on where it ended; an early end or an
    // error leaves got short, which the size check below turns into an error.
    while (got < size) {
        ssize_t n = ::read(fd, text.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got != size) return MakeError(ErrorKind::Io, "the file ended before its size");
    return text;
}

engine::Result<void> CatalogueCache::WriteAtomically(const std::filesystem::path& file,
                                                     std::span<const uint8_t> bytes) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // The temporary file lies in the target's own folder, since rename cannot cross file systems.
    auto temp = TempNameFor(file);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return MakeError(ErrorKind::Io, SystemError("open"));
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete contents.
    bool ok = written == bytes.size() && ::fsync(fd) == 0;
    std::string why = ok ? std::string() : SystemError("write");
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = SystemError("close");
    }
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
        ok = false;
        why = SystemError("rename");
    }
    if (!ok) {
        std::filesystem::remove(temp, ec);
        return MakeError(ErrorKind::Io, why);
    }
    return {};
}

engine::Result<void> CatalogueCache::WriteAtomically(const std::filesystem::path& file, std::string_view text) {
    return WriteAtomically(file, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The quote is not a Base64 character, so stripping it from both ends costs no data.
engine::Result<platform::PaddedBuffer> CatalogueCache::DecodeAnswer(std::string_view answer) {
    while (!answer.empty() && answer.front() == '"') answer.remove_prefix(1);
    while (!answer.empty() && answer.back() == '"') answer.remove_suffix(1);
    auto compressed = platform::Cipher::Base64Decode(answer);
    if (!compressed) return MakeError(ErrorKind::Parse, "the answer is not Base64");
    auto json = Util::UnzipBytes(compressed.value());
    if (!json) return MakeError(ErrorKind::Parse, "the answer is not gzip: " + json.error().message);
    return json;
}

}  // namespace zelto
