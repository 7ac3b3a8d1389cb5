#pragma once

// Which settings service the app asks, and the platform number it names itself with. The base addresses
// are deployment data in the built-in resource "backendurls" (Base64 of a ";"-separated list in the order
// TRUNK, STAGING, PROD). Main thread.

#include "engine/Result.h"

#include <string>

namespace zelto {

enum class BACKEND { TRUNK = 0, STAGING = 1, PROD = 2 };
enum class PLATFORM { IOS = 1, ANDROID = 2, IOS_2017_3_0 = 3 };

class BackendSelector {
public:
    static inline int backEndSelected = static_cast<int>(BACKEND::PROD);
    static inline int platformSelected = static_cast<int>(PLATFORM::IOS);

    // The settings URL: entry `backEndSelected` of the list, "/" and the platform number. Read anew each time;
    // a missing or unreadable list, or a choice past its end, is an error the caller reports as a failed load.
    static engine::Result<std::string> Url();
    static int IdxUrl() { return backEndSelected; }

    static void SetBackend(int backend) { backEndSelected = backend; }
    static int GetBackend() { return backEndSelected; }
    static void SetPlatform(int newplatform) { platformSelected = newplatform; }
    static int GetPlatform() { return platformSelected; }
};

}  // namespace zelto
