/*
 * Keeps a settable clock as a base moment plus the engine seconds at which it was set, both under
 * the instance's mutex. The time zone is shared by the whole process through the TZ variable, with
 * its name kept under a separate mutex. Local conversions go through the C library and so follow
 * that variable; Format and ParseLocal are built on them.
 */
#include "engine/WallClock.h"

#include "engine/Clock.h"
#include "engine/Engine.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace engine {
namespace {

std::mutex g_zoneMutex;
std::string g_zone;

// Needs a name that is not empty, since front() reads its first character; SetTimeZone tests for
// that first.
bool KnownZone(const std::string& zone) {
    if (zone == "UTC" || zone == "GMT") return true;
    // A POSIX rule such as "CET-1CEST,M3.5.0,M10.5.0/3".
    if (zone.size() > 3 && std::isalpha(static_cast<unsigned char>(zone[0])) &&
        zone.find_first_of("0123456789") != std::string::npos && zone.find('/') > zone.find_first_of("0123456789"))
        return zone.find_first_of("0123456789") >= 3;
    // Either form could lead the path out of the zoneinfo directory: joining an absolute path
    // replaces the left side.
    if (zone.find("..") != std::string::npos || zone.front() == '/') return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path("/usr/share/zoneinfo") / zone, ec);
}

}  // namespace

WallClock::WallClock(std::shared_ptr<SharedClock> clock) : clock_(std::move(clock)) {}

WallClock::TimePoint WallClock::Read() const {
    std::lock_guard lock(mutex_);
    if (!base_) return std::chrono::system_clock::now();
    // Rounded, so that frame times summed in floating point give whole seconds where they should.
    auto elapsed =
        std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(clock_->Now() - anchor_));
    // With the anchor at 5.0 s and the engine now at 7.5 s, the reading is the base plus 2.5 s.
    return *base_ + std::chrono::duration_cast<TimePoint::duration>(elapsed);
}

void WallClock::SetTo(TimePoint now) {
    std::lock_guard lock(mutex_);
    base_ = now;
    anchor_ = clock_->Now();
}

bool WallClock::isSet() const {
    std::lock_guard lock(mutex_);
    return base_.has_value();
}

WallClock::TimePoint WallClock::Now() {
    return Engine::Running() ? Engine::Current().wallClock().Read() : std::chrono::system_clock::now();
}

// Expects a running engine; unlike Now, it has no system clock to fall back on.
void WallClock::Set(TimePoint now) {
    Engine::Current().wallClock().SetTo(now);
}

bool WallClock::SetTimeZone(const std::string& zone) {
    // A refused name leaves both the stored zone and TZ as they were.
    if (!zone.empty() && !KnownZone(zone)) return false;
    std::lock_guard lock(g_zoneMutex);
    g_zone = zone;
    if (zone.empty())
        unsetenv("TZ");
    else
        setenv("TZ", zone.c_str(), 1);
    // localtime_r need not look at TZ again by itself, so the C library is told to reread it.
    tzset();
    return true;
}

std::string WallClock::TimeZone() {
    std::lock_guard lock(g_zoneMutex);
    return g_zone;
}

std::tm WallClock::ToLocal(TimePoint t) {
    // Floored, so that half a second before 1970 falls in second -1 and not in second 0.
    std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

WallClock::TimePoint WallClock::FromLocal(std::tm local) {
    return std::chrono::system_clock::from_time_t(LocalSeconds(local));
}

// mktime normalises the fields it is given, so it works on a copy.
std::time_t WallClock::LocalSeconds(std::tm local) {
    return std::mktime(&local);
}

std::chrono::seconds WallClock::UtcOffset(TimePoint t) {
    return std::chrono::seconds(ToLocal(t).tm_gmtoff);
}

std::string WallClock::Format(TimePoint t, const char* format) {
    std::tm local = ToLocal(t);
    char text[128];
    // Yields 0 when the text and its terminator do not fit in 128 bytes, and the result is then
    // empty.
    size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

std::optional<WallClock::TimePoint> WallClock::ParseLocal(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    std::string s(text);
    // The count of used characters is stored after the minutes and again after any seconds: 16 for
    // "2025-03-12 10:00", 19 with ":30". Comparing it with the length refuses trailing text.
    int fields = std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d%n:%2d%n", &year, &month, &day, &hour, &minute, &used,
                             &second, &used);
    if (fields < 5 || static_cast<size_t>(used) != s.size()) return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // The zeroed struct would claim standard time, shifting times that fall in summer time.
    local.tm_isdst = -1;
    return FromLocal(local);
}

}  // namespace engine
