/*
 * Builds alerts from a template and shows them one at a time, oldest first. CreateAlert switches
 * on the background, translates the texts if asked, and adds a clone to the list. RemoveAlert
 * destroys the front clone and activates the next, or hides the background when none is left.
 */
#include "core/AlertController.h"

#include "catalogue/LanguageController.h"
#include "core/AlertBehaviour.h"
#include "core/Debug.h"
#include "engine/Instantiate.h"
#include "engine/Scene.h"

namespace zelto {
namespace {

std::string Translate(const std::string& key) {
    auto* language = LanguageController::Instance();
    // Without a language controller the key itself serves as the text.
    return language ? language->GetTranslation(key) : key;
}

}  // namespace

void AlertController::Awake() {
    if (instance && instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    instance = this;
}

void AlertController::Start() {
    if (_background) _background->SetActive(false);
}

void AlertController::OnDestroy() {
    // A rejected second controller must not clear the pointer to the first.
    if (instance == this) instance = nullptr;
}

void AlertController::CreateAlert(const std::string& name, std::vector<std::string>& texts,
                                  std::vector<std::function<void()>> actions, bool translate) {
    if (_background) _background->SetActive(true);
    std::string message = translate ? Translate(name) : name;
    if (message.empty()) {
        Debug::LogWarning()("There was not found any translation for: " + name);
        message = name;
    }
    if (translate) {
        for (auto& text : texts) {
            std::string translated = Translate(text);
            if (translated.empty())
                Debug::LogWarning()("There was not found any translation for: " + text);
            else
                text = translated;
        }
    }
    // Only a warning: a text without an action still becomes a button, and clicking it does
    // nothing.
    if (texts.size() != actions.size() || texts.empty())
        Debug::LogWarning()("You should have at least one button and an equal amount of actions");
    if (!_modelTemplate) return;
    engine::GameObject& alert = engine::Instantiate(*_modelTemplate, &transform());
    alert.SetActive(true);
    if (auto* behaviour = alert.GetComponent<AlertBehaviour>()) behaviour->Create(message, texts, std::move(actions));
    // Tested before the new alert joins the list, so the first one stays visible and later ones
    // wait.
    if (!_alertModals.empty()) alert.SetActive(false);
    _alertModals.emplace_back(&alert);
    OnAlertShown.Raise(message, texts);
}

void AlertController::RemoveAlert() {
    // Alerts destroyed elsewhere leave empty references; dropping them first makes front() a live
    // object.
    std::erase_if(_alertModals, [](const auto& a) { return !a; });
    if (_alertModals.empty()) return;
    engine::GameObject* oldest = _alertModals.front().get();
    _alertModals.erase(_alertModals.begin());
    oldest->scene().Destroy(*oldest);
    if (!_alertModals.empty())
        _alertModals.front()->SetActive(true);
    else if (_background)
        _background->SetActive(false);
}

}  // namespace zelto
