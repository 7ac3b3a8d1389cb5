#include "engagement/PrivacyPolicy.h"

#include "engine/GameObject.h"

namespace zelto {

void PrivacyPolicy::Awake() {
    Instance = this;
}

void PrivacyPolicy::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

std::function<void()> PrivacyPolicy::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<PrivacyPolicy> table{{"Deactivate", &PrivacyPolicy::Deactivate}};
    return table.Bind(this, name);
}

void PrivacyPolicy::HidePrivacyPolicy() {
    IsShowing = false;
    OnClose.Raise();
    Invoke("Deactivate", 2);
}

void PrivacyPolicy::Deactivate() {
    gameObject().SetActive(false);
}

}  // namespace zelto
