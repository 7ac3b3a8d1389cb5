#pragma once

// The platform's deep-link bridge. On this platform deep links arrive only as native messages, so
// starting the bridge does nothing.

namespace zelto {

class DeepLink {
public:
    static void StartDeepLinking() {}
};

}  // namespace zelto
