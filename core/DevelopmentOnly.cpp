/*
 * Switches its own game object off on waking unless Debug::ShowMessages() is true.
 */
#include "core/DevelopmentOnly.h"

#include "core/Debug.h"
#include "engine/GameObject.h"

namespace zelto {

void DevelopmentOnly::Awake() {
    if (!Debug::ShowMessages()) gameObject().SetActive(false);
}

}  // namespace zelto
