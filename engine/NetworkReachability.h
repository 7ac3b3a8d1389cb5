#pragma once

// Whether the device has a network, as the platform reports it. There is no radio here: the value is
// "reachable over the local network" unless a test or the simulation says otherwise. Any thread.

namespace engine {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

class Network {
public:
    static NetworkReachability internetReachability();
    static void SetReachability(NetworkReachability reachability);
    static bool IsReachable() { return internetReachability() != NetworkReachability::NotReachable; }
};

}  // namespace engine
