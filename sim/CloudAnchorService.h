#pragma once

// The cloud-anchor service that simulated phones in one room share: a host stores an anchor's pose in
// the room under a new cloud id, and a guest in the same room resolves the id to that pose. Answers come
// after a delay of simulated time (each phone's own frames count it down); a resolve can come back
// tilted about the camera's right axis, as a real service's slightly-off plane estimate would; and
// switches make hosting or resolving fail with a chosen result code. Ids are numbered in hosting order,
// so runs repeat. Thread-safe: two phones' rooms may run on two threads.

#include "platform/ARService.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace sim {

class CloudAnchorService {
public:
    struct Options {
        double delaySeconds = 1.0;
        float resolveTiltDegrees = 0;  // about the world x axis
        std::optional<platform::ARCloudAnchorState> hostFailure;
        std::optional<platform::ARCloudAnchorState> resolveFailure;
    };

    CloudAnchorService() = default;
    explicit CloudAnchorService(Options options) : options_(options) {}
    // The service that the back end at `backendUrl` serves to the phones of other processes
    // (sim/SharedWorld.h): hosting and resolving go there; the options are this phone's.
    static std::shared_ptr<CloudAnchorService> Remote(std::string backendUrl);

    Options options() const;
    void SetOptions(const Options& options);

    // The answer to hosting `pose` (room frame): a new id, or the failure switched on.
    std::pair<platform::ARCloudAnchorState, std::string> Host(const platform::ARPose& pose);
    // The pose hosted under `cloudId`, tilted as set, or a failure (an unknown id: ErrorCloudIdNotFound).
    std::pair<platform::ARCloudAnchorState, std::optional<platform::ARPose>> Resolve(const std::string& cloudId) const;

private:
    std::pair<platform::ARCloudAnchorState, std::string> HostRemote(const platform::ARPose& pose);
    std::pair<platform::ARCloudAnchorState, std::optional<platform::ARPose>> ResolveRemote(
        const std::string& cloudId) const;

    std::string remote_;  // the serving back end, empty for the service itself
    mutable std::mutex mutex_;
    Options options_;
    std::map<std::string, platform::ARPose> anchors_;
    int next_ = 1;
};

}  // namespace sim
