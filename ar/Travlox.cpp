#include "ar/Travlox.h"

#include "engine/Application.h"
#include "engine/GameObject.h"

namespace zelto {

void Travlox::Awake() {
    Instance = this;
    API = ARAPI::ARCore;
    engine::Application::targetFrameRate = 60;
    if (!Camera) Camera = GetComponentInChildren<engine::Camera>(true);
}

void Travlox::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

}  // namespace zelto
