/*
 * Keeps the reachability value in one atomic shared by all callers, so threads read and set it
 * without a lock.
 */
#include "engine/NetworkReachability.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<NetworkReachability> reachability{NetworkReachability::ReachableViaLocalAreaNetwork};
}  // namespace

NetworkReachability Network::internetReachability() {
    return reachability.load();
}

void Network::SetReachability(NetworkReachability value) {
    reachability.store(value);
}

}  // namespace engine
