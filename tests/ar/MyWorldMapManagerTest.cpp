/*
 * Checks MyWorldMapManager where the platform has no world maps: saving and loading end in log
 * messages, and a second instance does not replace the first.
 */
#include "ar/MyWorldMapManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zelto::test {
namespace {

TEST(MyWorldMapManagerTest, WithoutPlatformMapsNothingIsSavedOrLoadedAndTheFirstInstanceStays) {
    SteppedScene s;
    auto* first = s.Create("Maps").AddComponent<MyWorldMapManager>();
    s.Load();
    LogCapture log;
    auto* second = s.Create("Maps2").AddComponent<MyWorldMapManager>();
    s.StepFrames(1);
    EXPECT_EQ(MyWorldMapManager::Instance(), first);
    EXPECT_TRUE(log.Contains("Only one instance of this class is allowed."));

    auto path = (s.dataDir() / "rooms" / "WorldMap4.worldmap").string();
    first->Save(path);
    EXPECT_TRUE(log.Contains("Cannot save ARWorldMap, either null or you are in editor"));
    EXPECT_FALSE(std::filesystem::exists(path));

    // The save wrote no file, so this load finds a null map and must leave m_LoadedMap unset.
    first->Load(path);
    EXPECT_TRUE(log.Contains("Loading ARWorldMap " + path));
    EXPECT_TRUE(log.Contains("worldMap == null"));
    EXPECT_FALSE(first->m_LoadedMap);

    // The bytes are kept exactly as given although no native map comes out of them, so
    // LoadSerialized has data to work on and still loads nothing.
    auto map = first->LoadFromBytes({1, 2, 3});
    EXPECT_FALSE(map.native);
    ASSERT_TRUE(first->serializedWorldMap);
    EXPECT_EQ(first->serializedWorldMap->bytes, (std::vector<uint8_t>{1, 2, 3}));
    first->LoadSerialized();
    EXPECT_FALSE(first->m_LoadedMap) << "no platform map to relocalise against";
    (void)second;
}

}  // namespace
}  // namespace zelto::test
