#pragma once

// Modal alerts that queue: each has a message and up to three buttons bound to actions, and only the
// oldest is visible while a dimming background is shown. Serves the delete questions of saved rooms and
// favourites and the permission alert. Scene singleton; main thread. The program's trace hooks
// OnAlertShown.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"

#include <functional>
#include <string>
#include <vector>

namespace zelto {

class AlertController : public engine::Behaviour {
    ENGINE_COMPONENT(AlertController)

public:
    static inline AlertController* instance = nullptr;
    // An alert was created: its message and button texts as shown.
    static inline engine::Event<void(const std::string&, const std::vector<std::string>&)> OnAlertShown;

    // Scene settings.
    engine::Ref<engine::GameObject> _modelTemplate;  // inactive; carries an AlertBehaviour
    engine::Ref<engine::GameObject> _background;

    std::vector<engine::Ref<engine::GameObject>> _alertModals;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // `buttonTexts` is rewritten in place with the translations when `getMessageTranslation` is set.
    void CreateAlert(const std::string& translationName, std::vector<std::string>& buttonTexts,
                     std::vector<std::function<void()>> buttonActions, bool getMessageTranslation);
    void RemoveAlert();
};

}  // namespace zelto
