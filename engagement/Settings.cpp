#include "engagement/Settings.h"

#include "core/App.h"
#include "core/Debug.h"
#include "core/SoundManager.h"
#include "core/TilkController.h"
#include "engine/PlayerPrefs.h"

namespace zelto {

void Settings::Awake() {
    if (instance && instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    instance = this;
}

void Settings::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void Settings::OnEnable() {
    if (SoundManager::instance) SoundManager::instance->SetSoundActive(engine::PlayerPrefs::GetInt("MUTE") != 1);
}

bool Settings::HasChangedLocale() const {
    return LocaleHasChanged && !_currentLocaleChoice.empty() && _currentLocaleChoice != _lastLocale;
}

void Settings::OnClickExitSettings() {
    if (!HasChangedLocale()) return;
    if (TilkController::instance) TilkController::instance->SetLocale(_currentLocaleChoice);
    // The rooms gallery rebuilds its tiles for the new market.
    App::instance().SetContext("RoomRelocalizeManual");
    App::instance().Notify(BUTTONENUM::CHANGE_LOCALE);
    App::instance().SetContext("");
}

void Settings::ReloadChatSelectLanguage() {
    if (!LocaleHasChanged || _currentLocaleChoice.empty()) return;
    if (TilkController::instance) TilkController::instance->SetLocale(_currentLocaleChoice);
    LocaleHasChanged = false;
}

void Settings::ToggleMute() {
    int muted = engine::PlayerPrefs::GetInt("MUTE") == 1 ? 0 : 1;
    engine::PlayerPrefs::SetInt("MUTE", muted);
    if (SoundManager::instance) SoundManager::instance->SetSoundActive(muted != 1);
}

}  // namespace zelto
