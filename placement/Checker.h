#pragma once

// The reachability probe: one blocking GET of a known public page, which counts as reached only when it
// answers 200..298 and its first 80 characters name the page type. The page's address and the request's
// time-out are deployment settings (built-in resource "reachability"), so a silent network holds the
// calling thread for that time-out and no longer. Created on first use; any one thread at a time.

#include "platform/Json.h"

#include <string>
#include <tuple>

namespace zelto {

struct ReachabilitySettings {
    std::string ProbeUrl;
    double TimeoutSeconds = 5;

    static ReachabilitySettings Load();

    static constexpr auto fields = std::tuple{platform::Field("ProbeUrl", &ReachabilitySettings::ProbeUrl),
                                              platform::Field("TimeoutSeconds", &ReachabilitySettings::TimeoutSeconds)};
};

class Checker {
public:
    static Checker& instance();

    explicit Checker(ReachabilitySettings settings) : settings_(std::move(settings)) {}

    // Never throws; every failure (no address, no network, time-out, another page) is false.
    bool CheckInternet() const;
    const ReachabilitySettings& settings() const { return settings_; }

private:
    ReachabilitySettings settings_;
};

}  // namespace zelto
