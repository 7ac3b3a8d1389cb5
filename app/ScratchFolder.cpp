/*
 * Tells folders in use from leftovers by advisory file locks. Making a folder opens it, takes a
 * shared lock and keeps the descriptor in a process-wide map; releasing closes that descriptor,
 * which drops the lock but leaves the folder on disk. The cleaner asks for an exclusive lock on
 * each candidate and deletes only those it gets.
 */
#include "app/ScratchFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <system_error>

namespace zelto::app {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "zelto-scratch-";
// A folder is made under this name, locked, then renamed: a cleaner never sees a final name unheld.
constexpr std::string_view kPendingPrefix = "zelto-pending-";

std::mutex& HeldMutex() {
    static std::mutex mutex;
    return mutex;
}

// Folder path to the open descriptor that carries its lock; read and changed only under HeldMutex.
std::map<fs::path, int>& Held() {
    static std::map<fs::path, int> held;
    return held;
}

std::string RandomPart() {
    std::random_device rd;
    return std::to_string(rd()) + std::to_string(rd());
}

[[noreturn]] void Fail(const std::string& what, const fs::path& path) {
    throw fs::filesystem_error(what, path, std::error_code(errno, std::system_category()));
}

}  // namespace

fs::path MakeScratchFolder(const std::string& label) {
    const fs::path temp = fs::temp_directory_path();
    const std::string name = label + "-" + RandomPart();
    const fs::path pending = temp / (std::string(kPendingPrefix) + name);
    const fs::path path = temp / (std::string(kPrefix) + name);
    if (::mkdir(pending.c_str(), 0700) != 0) Fail("the scratch folder could not be made", pending);
    int fd = ::open(pending.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    // The lock belongs to the open folder, not to its name, so it stays in force through the
    // rename. Should a step fail, the pending folder is removed, if it can be, before the throw.
    if (fd < 0 || ::flock(fd, LOCK_SH) != 0 || ::rename(pending.c_str(), path.c_str()) != 0) {
        if (fd >= 0) ::close(fd);
        std::error_code ec;
        fs::remove(pending, ec);
        Fail("the scratch folder could not be held", pending);
    }
    std::lock_guard lock(HeldMutex());
    Held()[path] = fd;
    return path;
}

void ReleaseScratchFolder(const fs::path& folder) {
    std::lock_guard lock(HeldMutex());
    auto it = Held().find(folder);
    // An unknown or already released folder is ignored, so a second release does nothing.
    if (it == Held().end()) return;
    ::close(it->second);
    Held().erase(it);
}

int RemoveStaleScratchFolders() {
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec) return 0;
    int removed = 0;
    const auto now = fs::file_time_type::clock::now();
    for (const auto& entry : fs::directory_iterator(temp, ec)) {
        const std::string name = entry.path().filename().string();
        const bool pending = name.starts_with(kPendingPrefix);
        if (!pending && !name.starts_with(kPrefix)) continue;
        struct stat info {};
        // lstat does not follow links, so a link with a matching name is passed over, as is
        // another user's folder.
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) continue;
        // A pending folder is held only after its mkdir: a young one may be another run's on its way.
        std::error_code timeError;
        if (pending && now - fs::last_write_time(entry.path(), timeError) < std::chrono::minutes(1)) continue;
        int fd = ::open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        // Without waiting: a shared lock held by any process makes this fail at once. That covers
        // this process's own folders too, since flock treats each open of a folder separately.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code removeError;
            fs::remove_all(entry.path(), removeError);
            if (!removeError) ++removed;
        }
        ::close(fd);
    }
    return removed;
}

}  // namespace zelto::app
