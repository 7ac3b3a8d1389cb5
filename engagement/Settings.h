#pragma once

// The settings screen's panel: the mute switch, the version text (held for ten seconds it erases every
// stored setting), the market list with flags, rescan, the terms and privacy links, problem reports and,
// in debug builds, the back-end choice. A picked market waits until the screen is left; leaving then
// switches the locale and reloads settings, translations and catalogue for it. The market list is shared
// with the onboarding's country chooser. Main thread only.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "ui/RawImage.h"
#include "ui/Text.h"

#include <string>
#include <vector>

namespace zelto {

class AnimationAndSound;
class CountryDropdown;
class PressHandler;

struct FlagItem {
    std::string label;   // the market's translated name
    std::string locale;  // language, "-", country, lower case
};

struct LinkItem {
    std::string urlPrivacy;
    std::string urlTerms;
    std::string locale;
};

class Settings : public engine::Behaviour {
    ENGINE_COMPONENT(Settings)

public:
    static inline Settings* instance = nullptr;
    // Each step of a market change as it runs ("1 prices" .. "14 load"), for the trace.
    static inline engine::Event<void(const std::string&)> OnMarketChangeStep;

    bool ForceReloadFromSettings = false;
    bool LocaleHasChanged = false;
    // The market picked on the screen and the one in effect when it opened, by locale: a row is
    // resolved by its own locale, never by its place in a list that is re-sorted at every opening.
    std::string _currentLocaleChoice;
    std::string _lastLocale;

    // Scene settings.
    std::vector<LinkItem> _linkList;
    engine::Ref<ui::Text> _copyText;       // the version text
    engine::Ref<ui::Text> _displayChoice;  // the market list's header label
    engine::Ref<AnimationAndSound> _animate;
    std::vector<engine::Ref<engine::GameObject>> _rescanButton;  // shown only while products are placed
    engine::Ref<CountryDropdown> _countryDropdown;               // the market list, its rows made once
    engine::Ref<ui::RawImage> _countryFlag;                      // the flag of the list's header row
    engine::Ref<PressHandler> _backButton;
    engine::Ref<engine::Animator> _toggleAnimator;  // the mute switch
    double _copyrightTrigger = 10;

    void Awake() override;
    void OnDestroy() override;
    // The stored "MUTE" switch (1 = muted) decides whether sounds play.
    void OnEnable() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    const std::vector<FlagItem>& FlagList() const { return _flagList; }
    bool HasChangedLocale() const;
    void OnClickShowSettings();
    void OnClickExitSettings();
    void ToggleMute();

    void CreateFlagList();
    // Index of the market in the flag list, 0 when none matches.
    int FindLocale(const std::string& locale) const;
    // A row's pick: the market by its locale.
    void PickMarket(const std::string& locale, const std::string& label);
    void ReloadChatSelectLanguage();
    void TermsAndConditions();
    void OnClickPrivacyPolicy();
    void OnClickRescan();
    void ReportBugs(const std::string& view);
    void ReportBugsFromSplash();
    void OnClickDebugBackend(int index);
    void CopyrightClick(bool click);
    void ShowPopUpClose();
    // Opens or closes the market list.
    void ShowMenu();
    // The market's flag in the list's header row.
    void DrawFlag(const std::string& locale);
    std::string GetLanguage(const std::string& id) const;
    std::vector<std::string> ExtractName() const;
    // The version text as shown: the copyright translation with "<version>" filled in.
    std::string VersionText() const;

private:
    void Step(const char* name);
    void AnimateOutAndHide();

    std::vector<FlagItem> _flagList;
    bool _held = false;
    double _heldTime = 0;
    bool _applying = false;
};

}  // namespace zelto
