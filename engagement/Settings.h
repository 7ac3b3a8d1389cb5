#pragma once

// The settings screen. First form: the market choice as others read it, leaving after a market change,
// and the mute switch; the screen's lists and the reload come with engagement.

#include "engine/Component.h"

#include <string>

namespace zelto {

class Settings : public engine::Behaviour {
    ENGINE_COMPONENT(Settings)

public:
    static inline Settings* instance = nullptr;

    bool ForceReloadFromSettings = false;
    bool LocaleHasChanged = false;
    std::string _currentLocaleChoice;  // the market picked on the screen
    std::string _lastLocale;           // the market when the screen opened

    void Awake() override;
    void OnDestroy() override;
    // The stored "MUTE" switch (1 = muted) decides whether sounds play.
    void OnEnable() override;

    bool HasChangedLocale() const;
    void OnClickExitSettings();
    // The mute toggle: flips the stored "MUTE" between 0 and 1.
    void ToggleMute();

    // Used by the onboarding chat. First form: the market list and the terms links come with the
    // screen, so building the list and opening the terms do nothing yet; the reload in the chosen
    // market makes it the app's locale.
    void CreateFlagList() {}
    void TermsAndConditions() {}
    void ReloadChatSelectLanguage();
};

}  // namespace zelto
