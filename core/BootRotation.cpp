#include "core/BootRotation.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"

namespace zelto {

void BootRotation::OnEnable() {
    if (fakeCanvas) fakeCanvas->gameObject().SetActive(true);
    engine::Screen::orientation = engine::ScreenOrientation::Portrait;
}

void BootRotation::LateUpdate() {
    if (requested_) return;
    if (isLoaded == 0) {
        // Asked once: the replacement happens at the next frame, and a missing scene should not be
        // asked for again every frame.
        requested_ = true;
        engine::SceneManager::LoadScene(kMainScene);
    } else {
        --isLoaded;
    }
}

}  // namespace zelto
