/*
 * Checks how scratch folders are made, held and released, and which ones RemoveStaleScratchFolders
 * clears. The fixture points TMPDIR at a folder of its own, so the entry counts see only what a
 * test made. A flock on a folder marks it as in use, and the kernel drops such a lock when its
 * process dies.
 */
#include "app/ScratchFolder.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelto::app {
namespace {

namespace fs = std::filesystem;

fs::perms Mode(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::mask;
}

// The system's temp folder is a folder of this test's own while it runs.
class ScratchFolderTest : public ::testing::Test {
protected:
    size_t Entries() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(temp.path())) ++n;
        return n;
    }
    test::TempDataDir temp{"tmp"};
    test::ScopedEnv tmpdir{"TMPDIR", temp.path().string()};
};

TEST_F(ScratchFolderTest, AFolderIsTheOwnersOnlyAndKeptWhileItsRunHoldsIt) {
    auto folder = MakeScratchFolder("resources");
    EXPECT_EQ(folder.parent_path(), temp.path());
    EXPECT_TRUE(folder.filename().string().starts_with("zelto-scratch-resources-"));
    EXPECT_EQ(Mode(folder), fs::perms::owner_all);
    EXPECT_EQ(RemoveStaleScratchFolders(), 0);
    EXPECT_TRUE(fs::exists(folder));
    ReleaseScratchFolder(folder);
    fs::remove_all(folder);
}

TEST_F(ScratchFolderTest, TheFoldersOfAKilledRunAreRemovedAndOthersKept) {
    // A run killed outright: a child that makes its folders, fills one, and is sent SIGKILL.
    pid_t child = ::fork();
    if (child == 0) {
        auto folder = MakeScratchFolder("resources");
        // The temporary stream closes at the end of this statement, so the file is written before
        // the kill.
        std::ofstream(folder / "kp.txt") << "secret";
        MakeScratchFolder("data");
        ::raise(SIGKILL);
        ::_exit(1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // SIGKILL leaves no chance to clean up, so both folders remain. The directory iterator does
    // not descend into them, so kp.txt is not counted.
    ASSERT_EQ(Entries(), 2u);

    auto live = MakeScratchFolder("data");                       // this run's own
    fs::create_directory(temp.path() / "zelto-resources-1234");  // not of this kind
    fs::create_directory(temp.path() / "zelto-scratch-held");    // held by another process
    // A flock belongs to the open file description, so the lock taken here also blocks an
    // exclusive one attempted through another open of the folder, even in the same process.
    int held = ::open((temp.path() / "zelto-scratch-held").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_SH), 0);

    EXPECT_EQ(RemoveStaleScratchFolders(), 2);
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(temp.path() / "zelto-resources-1234"));
    EXPECT_TRUE(fs::exists(temp.path() / "zelto-scratch-held"));
    // Five entries stood before the removal: the child's two, live, and the two created by hand.
    // Two removed leaves three.
    EXPECT_EQ(Entries(), 3u);
    ::close(held);
    ReleaseScratchFolder(live);
}

}  // namespace
}  // namespace zelto::app
