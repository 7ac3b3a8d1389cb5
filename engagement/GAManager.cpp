#include "engagement/GAManager.h"

#include "core/Debug.h"

namespace zelto {

void GAManager::RegisterError(const std::string& errorName, const std::string& errorLabel,
                              const std::string& errorDescription, int errorCode) {
    Debug::LogWarning()("Register Error: " + errorName + " L: " + errorLabel + " D: " + errorDescription +
                        " CODE: " + std::to_string(errorCode));
}

}  // namespace zelto
