#pragma once

// Names the wall clock's time zone for one test and puts the process's zone back as it was.

#include "engine/WallClock.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace zelto::test {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const std::string& zone) {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        previous_ = engine::WallClock::TimeZone();
        ok_ = engine::WallClock::SetTimeZone(zone);
    }
    ~ScopedTimeZone() {
        engine::WallClock::SetTimeZone(previous_);
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
    bool ok() const { return ok_; }

private:
    std::optional<std::string> saved_;
    std::string previous_;
    bool ok_ = false;
};

}  // namespace zelto::test
