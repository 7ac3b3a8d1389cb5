/*
 * Creates a uniquely named folder under the system's temporary path and deletes it with the
 * object.
 */
#include "tests/support/TempDataDir.h"

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace zelto::test {
namespace {
// Tells apart folders of one process; the process id in the name does so between processes running
// at once.
std::atomic<int> g_counter{0};
}

TempDataDir::TempDataDir(const std::string& label) {
    path_ = std::filesystem::temp_directory_path() /
            ("zelto-" + label + "-" + std::to_string(::getpid()) + "-" + std::to_string(g_counter++));
    // Process ids get reused, so an earlier run may have left this name behind.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDataDir::~TempDataDir() {
    std::error_code ec;
    // The error_code form does not throw on a failed removal, which in a destructor would end the
    // program.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDataDir::Write(const std::string& relative, const std::string& content) const {
    auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

}  // namespace zelto::test
