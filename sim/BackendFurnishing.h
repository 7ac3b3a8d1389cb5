#pragma once

// The floor-plan furnishing service of the back end: JSON-RPC 2.0 "HomeStaging.furnish" posted to
// "/furnishing/" with the run's publishable key and secret as headers. It furnishes the outline it is
// sent: each wanted piece gets the footprint of a demo-catalogue product of its kind (skipped when it
// is taller than the walls) and a free spot inside the outline, clear of the other pieces and, roughly,
// of the windows; layouts differ by where the search starts. Positions come back as [x, y, z] with z
// the negated second outline axis, as the app applies them. A warning code or an error code can be
// asked for, and the answer can come with every quote escaped; the back end's path faults give a
// status, garbage, a delay or no answer. Served on the server's threads; the switches may be set from
// any thread.

#include "sim/BackendData.h"
#include "sim/HttpServer.h"

#include <atomic>
#include <optional>
#include <string>

namespace sim {

class FurnishingService {
public:
    static constexpr const char* kPath = "/furnishing/";

    FurnishingService(const BackendData& data, std::string publishableKey, std::string secret);

    std::optional<HttpServerReply> Route(const HttpServerRequest& request);

    // 0: none. A warning goes into the result (1, "no furnishings found", also drops the layouts);
    // an error replaces the result.
    void SetWarning(int code) { warning_ = code; }
    void SetError(int code) { error_ = code; }
    // The whole answer with its quotes escaped, as the real service has been seen to send it.
    void SetEscapedAnswer(bool on) { escaped_ = on; }

    // The answer's JSON for a request body (no headers checked): for tests of the layouts.
    std::string Furnish(const std::string& body) const;

private:
    const BackendData& data_;
    std::string key_;
    std::string secret_;
    std::atomic<int> warning_{0};
    std::atomic<int> error_{0};
    std::atomic<bool> escaped_{false};
};

}  // namespace sim
