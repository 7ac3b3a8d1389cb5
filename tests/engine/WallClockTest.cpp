/*
 * Checks the clock that supplies dates: it follows the system until it is set, then advances with
 * simulated time. Parsing and formatting go through the current time zone, so tests that depend on
 * local times fix a zone first and let a scoped object hold it. The last test follows a configured
 * start through the engine into the dates of a room.
 */
#include "engine/WallClock.h"
#include "ar/Room.h"
#include "ar/RoomXml.h"
#include "catalogue/WebAPI.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace zelto::test {
namespace {

using engine::WallClock;
using namespace std::chrono_literals;

TEST(WallClockTest, UnsetItReadsTheSystemClock) {
    SteppedScene s;
    auto before = std::chrono::system_clock::now();
    auto now = WallClock::Now();
    EXPECT_GE(now, before);
    EXPECT_LE(now - before, 5s);
    EXPECT_FALSE(s.engine().wallClock().isSet());
}

TEST(WallClockTest, SetItGoesOnWithSimulatedTime) {
    ScopedTimeZone zone("UTC");
    SteppedScene s;
    auto start = WallClock::ParseLocal("2025-03-12 10:00");
    ASSERT_TRUE(start);
    WallClock::Set(*start);
    EXPECT_EQ(WallClock::FormatNow("%Y-%m-%d %H:%M:%S"), "2025-03-12 10:00:00");
    s.Advance(90);
    // 90 simulated seconds carry the clock to 10:01:30, and the day string below is made from the
    // same moment.
    EXPECT_EQ(WallClock::FormatNow("%Y-%m-%d %H:%M:%S"), "2025-03-12 10:01:30");
    EXPECT_EQ(WebAPI::GenerateDayString(), "20250312100130");
}

TEST(WallClockTest, LocalTimesAreReadInTheNamedZone) {
    ScopedTimeZone zone("Europe/Stockholm");
    ASSERT_TRUE(zone.ok());
    auto winter = WallClock::ParseLocal("2025-03-12 10:00");
    auto summer = WallClock::ParseLocal("2025-07-01 10:00:30");
    ASSERT_TRUE(winter && summer);
    EXPECT_EQ(WallClock::UtcOffset(*winter), 1h);
    EXPECT_EQ(WallClock::UtcOffset(*summer), 2h);
    // Stockholm is one hour ahead of UTC in March, so 10:00 there is 09:00 UTC; in July the offset
    // is two hours.
    auto utc = std::chrono::sys_days{std::chrono::year{2025} / 3 / 12} + 9h;
    EXPECT_EQ(*winter, utc);
    EXPECT_EQ(WallClock::Format(*summer, "%H:%M:%S"), "10:00:30");
}

TEST(WallClockTest, UnknownZonesAndMalformedTimesAreRefused) {
    ScopedTimeZone zone("UTC");
    EXPECT_FALSE(WallClock::SetTimeZone("Mars/Olympus_Mons"));
    EXPECT_FALSE(WallClock::SetTimeZone("../../etc/passwd"));
    // A refused name leaves the previous zone in force.
    EXPECT_EQ(WallClock::TimeZone(), "UTC");
    // In turn: empty, no time, month 13, hour 24, another field order, and text left over after a
    // valid time.
    for (const char* text :
         {"", "2025-03-12", "2025-13-01 10:00", "2025-03-12 24:00", "12.03.2025 10:00", "2025-03-12 10:00 extra"})
        EXPECT_FALSE(WallClock::ParseLocal(text)) << text;
}

TEST(WallClockTest, AnEngineStartsItFromItsConfigAndSavedRoomsTakeItsDates) {
    ScopedTimeZone zone("Europe/Stockholm");
    engine::EngineConfig config;
    // The zone is already set at this point, which makes the text mean 10:00 in Stockholm, as the
    // +01:00 below confirms.
    config.wallClockStart = WallClock::ParseLocal("2025-03-12 10:00");
    engine::Engine engine(config);
    // Built after the engine has started the clock, because the room's date is expected to be that
    // start time.
    Room room;
    EXPECT_EQ(FormatRoomDate(room._date), "2025-03-12T10:00:00.0000000+01:00");
    engine.StepFrames(60);
    // Sixty frames are one second, so the minute is unchanged and the last five characters still
    // read 10:00.
    EXPECT_EQ(room.StyleDate().substr(room.StyleDate().size() - 5), "10:00");
}

}  // namespace
}  // namespace zelto::test
