#pragma once

// The one wall clock: every reading of the date and time, UTC or local, goes through it, so that tests
// and scripted runs can set it and get the same dates every time. Each engine has one; until it is set
// it reads the system clock, once set it goes on from the set moment with the engine's clock (simulated
// time in tests and runs). Local times are read in the clock's time zone, the machine's own unless one
// is named; the zone is the process's, so it is named at start, before threads read local time. Without
// a running engine the statics read the system clock. The statics are safe on any thread.

#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class SharedClock;

class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    explicit WallClock(std::shared_ptr<SharedClock> clock);

    TimePoint Read() const;
    void SetTo(TimePoint now);
    bool isSet() const;

    // The running engine's wall clock.
    static TimePoint Now();
    static void Set(TimePoint now);

    // An IANA zone name ("Europe/Stockholm", "UTC"); empty for the machine's own. False for an unknown name.
    static bool SetTimeZone(const std::string& zone);
    static std::string TimeZone();

    // The one local-time formatter and its parts: broken-down local time, its offset from UTC, the moment
    // of a local date and time (tm_isdst -1 lets the zone decide), and strftime of a local time.
    static std::tm ToLocal(TimePoint t);
    static TimePoint FromLocal(std::tm local);
    static std::chrono::seconds UtcOffset(TimePoint t);
    static std::string Format(TimePoint t, const char* format);
    static std::string FormatNow(const char* format) { return Format(Now(), format); }
    // "2025-03-12 10:00" or "2025-03-12 10:00:30", a local time of the clock's zone.
    static std::optional<TimePoint> ParseLocal(std::string_view text);

private:
    std::shared_ptr<SharedClock> clock_;
    mutable std::mutex mutex_;
    std::optional<TimePoint> base_;
    double anchor_ = 0;  // engine seconds when it was set
};

}  // namespace engine
