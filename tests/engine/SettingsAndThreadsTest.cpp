/*
 * Covers what outlives a frame or crosses a thread: preferences saved to disk, resources looked up
 * by name, and work posted to the main thread. The preference tests run an engine on a temporary
 * data folder, either restarting it or handing it a prepared file. The thread tests depend on the
 * frame step, because posted work waits in a queue until a frame runs it.
 */
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/MainThread.h"
#include "engine/PlayerPrefs.h"
#include "tests/support/SteppedScene.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace zelto::test {
namespace {

TEST(PlayerPrefsTest, ValuesSurviveARestartAndWrongTypesReadAsDefault) {
    TempDataDir data;
    {
        // The inner scope destroys the first engine before the second opens the same folder, so
        // the values read below must have come from disk.
        engine::EngineConfig config;
        config.dataPath = data.path();
        engine::Engine e(config);
        // Tab and newline also separate the fields and records of the preferences file, so this
        // value comes back whole only if they are encoded on writing.
        engine::PlayerPrefs::SetString("Language", "en-us\twith tab\nand line");
        engine::PlayerPrefs::SetInt("MUTE", 1);
        engine::PlayerPrefs::SetFloat("units", 2.5f);
        e.Step();  // written through at the end of the frame
    }
    engine::EngineConfig config;
    config.dataPath = data.path();
    engine::Engine e(config);
    EXPECT_EQ(engine::PlayerPrefs::GetString("Language"), "en-us\twith tab\nand line");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("MUTE"), 1);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("units"), 2.5f);
    // Language holds a string, so reading it as an integer yields the caller's default of 7.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Language", 7), 7);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("missing"));
    // The stored session's cookies are kept here: the owner's only.
    EXPECT_EQ(std::filesystem::status(data.path() / "playerprefs.txt").permissions() & std::filesystem::perms::mask,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(PlayerPrefsTest, DamagedLinesAreSkippedAndTheRestLoads) {
    TempDataDir data;
    // One line without fields, one integer entry whose value is no number, and one good entry
    // after them, which shows that loading goes on past the damage.
    data.Write("playerprefs.txt", "garbage line\ni\tMUTE\tnot-a-number\ns\tLanguage\tde-de\n");
    engine::EngineConfig config;
    config.dataPath = data.path();
    engine::Engine e(config);
    EXPECT_EQ(engine::PlayerPrefs::GetString("Language"), "de-de");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("MUTE", -1), -1);
}

TEST(ResourcesTest, FindsNamesWithoutExtensionAndRefusesPathsOutsideTheFolder) {
    SteppedScene s;
    s.WriteResource("kp.txt", "secret");
    s.WriteResource("Sounds/click.bytes", "wav");
    EXPECT_EQ(engine::Resources::LoadText("kp").value(), "secret");
    EXPECT_TRUE(engine::Resources::Exists("Sounds/click"));
    // Leaving the folder is reported as Invalid, distinct from the NotFound of a name that merely
    // does not exist.
    EXPECT_EQ(engine::Resources::LoadText("../kp").error().kind, engine::ErrorKind::Invalid);
    EXPECT_EQ(engine::Resources::LoadText("nothing").error().kind, engine::ErrorKind::NotFound);
}

TEST(MainThreadTest, WorkPostedFromWorkersRunsOnTheMainThreadInTheNextFrame) {
    SteppedScene s;
    s.Load();
    std::atomic<int> ran{0};
    std::thread::id mainId = std::this_thread::get_id();
    bool onMain = true;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            engine::MainThread::Post([&] {
                onMain = onMain && std::this_thread::get_id() == mainId;
                ++ran;
            });
    });
    worker.join();
    // All 100 posts are queued once the worker has joined, yet none has run: Post itself never
    // calls the work here.
    EXPECT_EQ(ran, 0);
    s.StepFrames(1);
    EXPECT_EQ(ran, 100);
    EXPECT_TRUE(onMain);
}

TEST(MainThreadTest, PostAfterTheEngineHasGoneIsDropped) {
    std::shared_ptr<engine::SyncContext> context;
    {
        SteppedScene s;
        // The shared pointer keeps the context alive beyond its engine, so a late caller can still
        // post and gets false back.
        context = engine::MainThread::Current();
    }
    EXPECT_FALSE(context->Post([] { FAIL(); }));
}

}  // namespace
}  // namespace zelto::test
