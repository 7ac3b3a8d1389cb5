/*
 * Queues small files on FileThread and checks what reaches the disk. SaveFile appends to the list,
 * a poll each 0.25 s of scene time takes the front item if isDone is true, and the write then runs
 * until isDone is true again. Tests therefore advance the stepped clock to trigger a poll and wait
 * in real time for the write itself.
 */
#include "core/FileThread.h"
#include "engine/Scene.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zelto::test {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// alike here.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class FileThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        writer = s.Create("FileThread").AddComponent<FileThread>();
        s.Load();
        s.StepFrames(1);
    }
    std::string Path(const std::string& name) const { return (s.dataDir() / name).string(); }
    // isDone is also true before a write has begun, so callers first let a poll take the item;
    // otherwise this returns at once.
    bool WaitIdle() {
        return s.RunUntilReal([this] { return writer->isDone.load(); });
    }

    SteppedScene s;
    FileThread* writer = nullptr;
};

TEST_F(FileThreadTest, SetsInstance) {
    EXPECT_EQ(FileThread::instance, writer);
}

TEST_F(FileThreadTest, IgnoresEmptyItemsAndRepeatedPaths) {
    writer->SaveFile({{}, Path("empty.bin")});
    writer->SaveFile({Bytes("x"), ""});
    writer->SaveFile({Bytes("first"), Path("a.txt")});
    writer->SaveFile({Bytes("second"), Path("a.txt")});
    ASSERT_EQ(writer->list.size(), 1u);

    s.Advance(0.3);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ReadText(Path("a.txt")), "first");
    EXPECT_FALSE(std::filesystem::exists(Path("empty.bin")));
}

TEST_F(FileThreadTest, WritesQueuedFilesInOrderOnePerPoll) {
    // The longer old text would leave a tail behind "2" if the file were overwritten without being
    // truncated. The temporary stream closes at the end of this statement, so the text is on disk
    // before the queue runs.
    std::ofstream(Path("b.txt")) << "old content that is longer";
    writer->SaveFile({Bytes("1"), Path("a.txt")});
    writer->SaveFile({Bytes("2"), Path("b.txt")});
    writer->SaveFile({Bytes("3"), Path("c.txt")});

    s.Advance(0.2);
    EXPECT_EQ(writer->list.size(), 3u);  // first poll is 0.25 s after start
    const std::vector<std::string> names{"a.txt", "b.txt", "c.txt"};
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string path = Path(names[i]);
        ASSERT_TRUE(s.RunUntil([&] { return writer->list.empty() || writer->list.front().filename != path; }, 1));
        // Later files must not hold their new text yet: c.txt is still missing and reads as empty,
        // while b.txt still has its old content.
        for (size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(ReadText(Path(names[j])), std::to_string(j + 1));
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(ReadText(path), std::to_string(i + 1));
    }
    EXPECT_EQ(ReadText(Path("b.txt")), "2");  // replaced, not appended
}

TEST_F(FileThreadTest, OnlyOneWriteStartsWhileAnotherRuns) {
    writer->SaveFile({Bytes("1"), Path("a.txt")});
    writer->SaveFile({Bytes("2"), Path("b.txt")});
    writer->isDone = false;  // as if a write were running
    s.Advance(1);
    EXPECT_EQ(writer->list.size(), 2u);
    writer->isDone = true;
    // Just over one poll period, so exactly one of the two items may leave the list.
    s.Advance(0.26);
    EXPECT_EQ(writer->list.size(), 1u);
    ASSERT_TRUE(WaitIdle());
}

TEST_F(FileThreadTest, FailedWriteWarnsAndNextFileFollows) {
    LogCapture log;
    writer->SaveFile({Bytes("1"), Path("missing/a.txt")});
    writer->SaveFile({Bytes("2"), Path("b.txt")});
    // Both conditions are needed, since the list is already empty while the last write may still
    // be running.
    ASSERT_TRUE(s.RunUntilReal([&] { return writer->list.empty() && writer->isDone.load(); }));
    EXPECT_EQ(log.Count(engine::LogType::Warning, "Error on saving file"), 1u);
    EXPECT_EQ(ReadText(Path("b.txt")), "2");
}

}  // namespace
}  // namespace zelto::test
