#pragma once

// The catalogue back end's client and the product store, owned by WebAPI. This first form holds what the
// HTTP request class and the presses need: the session token and the end of the catalogue's second part.

#include "engine/Event.h"

#include <string>

namespace zelto {

class ApiV2 {
public:
    // The full catalogue is parsed and the product store rebuilt.
    static inline engine::Event<void()> OnFinishedSecondPart;
    // The session token of the last authentication.
    static inline std::string CurrToken;
};

}  // namespace zelto
