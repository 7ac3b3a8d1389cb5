/*
 * Runs the settings panel: opening it fills in the version text, the market list and the flag, a
 * pick is just remembered, and leaving the panel applies it. OnClickShowSettings builds the flag
 * list, looks up the current locale in it and stores that as both _lastLocale and
 * _currentLocaleChoice. PickMarket then changes the choice and raises LocaleHasChanged.
 * OnClickExitSettings compares the two locales and, when they differ, runs the market change as a
 * fixed sequence of reported steps. ReloadChatSelectLanguage applies a choice by a shorter path
 * without that comparison.
 */
#include "engagement/Settings.h"

#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "browse/Browse.h"
#include "browse/ItemInfoBehaviour.h"
#include "catalogue/ApiV2.h"
#include "catalogue/BackendSelector.h"
#include "catalogue/LanguageController.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/App.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/PressManager.h"
#include "core/ReloadFromSettingsView.h"
#include "core/SoundManager.h"
#include "core/SplashBehaviour.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engagement/GAManager.h"
#include "engagement/PrivacyPolicy.h"
#include "engagement/TealiumInitializer.h"
#include "engagement/iOSNativePopUp.h"
#include "core/PressHandler.h"
#include "engagement/CountryDropdown.h"
#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "platform/ListPicker.h"
#include "platform/Collation.h"
#include "platform/SystemBrowser.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "placement/ExternalAssetController.h"
#include "ui/Button.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#ifndef ZELTO_DEBUG_BUILD
// A build that does not define the macro counts as a release build, both for the version text and
// for the back-end choice.
#define ZELTO_DEBUG_BUILD 0
#endif

namespace zelto {
namespace {

// The cast matters because tolower is undefined for negative values other than EOF, and a plain
// char can be negative for bytes above 127.
std::string Lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Null while the API or its settings are missing. The raw pointer does not keep the settings
// alive, so callers fetch it anew instead of storing it.
const RuvoSettings* Market() {
    const auto& api = WebAPI::Instance().api;
    return api && api->Settings() ? api->Settings().get() : nullptr;
}

// Without a language controller the key itself is returned, so a label shows its key instead of
// staying blank.
std::string Translate(const std::string& key) {
    auto* language = LanguageController::Instance();
    return language ? language->GetTranslation(key) : key;
}

}  // namespace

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

std::function<void()> Settings::ResolveMethod(std::string_view name) {
    // This name must stay the same as the one given to Invoke and CancelInvoke in
    // OnClickExitSettings.
    static const engine::MethodTable<Settings> table{{"ShowPopUpClose", &Settings::ShowPopUpClose}};
    return table.Bind(this, name);
}

void Settings::OnEnable() {
    bool muted = engine::PlayerPrefs::GetInt("MUTE") == 1;
    if (SoundManager::instance) SoundManager::instance->SetSoundActive(!muted);
    if (muted && _toggleAnimator) _toggleAnimator->SetTrigger("Toggle");
    // Back leads to the favourites only in markets without the shared session.
    if (!_backButton) return;
    const auto* market = Market();
    const auto* record = market ? market->GetSettingLocale() : nullptr;
    // Missing settings or a missing locale record count like a market with MultizeltoEnabled, so
    // the button then gets the blur function.
    _backButton->ChangeFunctionality(
        record && !record->MultizeltoEnabled ? BUTTONENUM::MYFAVORITES : BUTTONENUM::BLURBUTTON, true);
}

void Settings::OnApplicationPause(bool paused) {
    // A pick not yet applied is dropped when the app comes back.
    if (!paused) LocaleHasChanged = false;
}

// True for a pick that would really change the market. With en-us in effect, picking de-de gives
// true, and going back to en-us gives false although LocaleHasChanged is still set.
bool Settings::HasChangedLocale() const {
    return LocaleHasChanged && !_currentLocaleChoice.empty() && _currentLocaleChoice != _lastLocale;
}

std::string Settings::GetLanguage(const std::string& id) const {
    return Translate("settings_countrylist_" + id);
}

std::vector<std::string> Settings::ExtractName() const {
    std::vector<std::string> out;
    for (const auto& item : _flagList) out.push_back(item.label);
    return out;
}

// Rebuilds the list from the locales marked Shown, with translated labels and lower-case ids. The
// result is never empty, because a fallback row is added when no market qualifies;
// OnClickShowSettings relies on this when it indexes the list.
void Settings::CreateFlagList() {
    _flagList.clear();
    if (const auto* market = Market())
        if (market->Locales)
            for (const auto& locale : *market->Locales)
                if (locale.Shown) {
                    std::string id = Lower(locale.LocaleName);
                    _flagList.push_back({GetLanguage(id), id});
                }
    // By the labels in the order of the current market's culture.
    platform::Collator collator(TilkController::instance ? TilkController::instance->Locale() : std::string());
    // A stable sort keeps markets whose labels compare equal in the order of the market data.
    std::stable_sort(_flagList.begin(), _flagList.end(),
                     [&](const FlagItem& a, const FlagItem& b) { return collator.Less(a.label, b.label); });
    if (_flagList.empty()) _flagList.push_back({"us", "en-us"});
}

// The argument must already be lower case, since only the list's side is folded: "en-US" would
// match no row and give 0. A result of 0 can therefore mean the first row or no match.
int Settings::FindLocale(const std::string& locale) const {
    for (size_t i = 0; i < _flagList.size(); ++i)
        if (Lower(_flagList[i].locale) == locale) return static_cast<int>(i);
    return 0;
}

std::string Settings::VersionText() const {
    std::string version;
    if (ZELTO_DEBUG_BUILD) {
        version = "dev";
    } else {
        auto number = engine::Resources::LoadText("versionNumber");
        version = "v" + (number ? *number : std::string());
    }
    const auto* market = Market();
    // With versionNumber "3.2" and AppVersion 41, a release build gives "v3.2|41" and a debug
    // build "dev|41". Without market settings the number is 0.
    version += "|" + std::to_string(market ? market->AppVersion : 0);
    std::string text = Translate("settings_label_copyright");
    auto at = text.find("<version>");
    // Nine is the length of "<version>". A translation without the placeholder is shown unchanged.
    if (at != std::string::npos) text.replace(at, 9, version);
    return text;
}

void Settings::OnClickShowSettings() {
    gameObject().SetActive(true);
    if (_animate) _animate->AnimateInstantOut();
    if (SoundManager::instance) SoundManager::instance->PlaySound(SoundManager::SoundType::GenericTap, 1, 1, 0);
    bool products = RoomController::instance && RoomController::instance->RoomHasProducts();
    for (auto& button : _rescanButton)
        if (button) button->SetActive(products);
    if (_animate) _animate->AnimateIn();
    // Opening discards an older pick. Together with the two equal locales set below, this keeps
    // HasChangedLocale false until a row is picked.
    LocaleHasChanged = false;
    if (_copyText) _copyText->SetText(VersionText());
    // Has to run before FindLocale below, which searches this list.
    CreateFlagList();
    if (_countryDropdown) {
        _countryDropdown->CreateDropdownItems(true);
        _countryDropdown->CreateListeners();
    }
    auto* hub = TilkController::instance;
    std::string current = hub ? Lower(hub->Locale()) : std::string();
    // The reference points into _flagList, so nothing between here and DrawFlag may rebuild the
    // list.
    const FlagItem& item = _flagList[FindLocale(current)];
    _lastLocale = _currentLocaleChoice = item.locale;
    if (_displayChoice) _displayChoice->SetText(item.label);
    DrawFlag(item.locale);
    if (hub && !hub->ActiveProductObjectContainer() && ItemInfoBehaviour::instance)
        ItemInfoBehaviour::instance->gameObject().SetActive(false);
    if (TealiumInitializer::Instance)
        TealiumInitializer::Instance->TrackEvent({"settings_view"}, "camera_view", "tap", "open_settings", {}, "",
                                                 true);
}

void Settings::ShowMenu() {
    if (_countryDropdown) _countryDropdown->ToggleVisible();
}

// The texture is replaced only when a flag is found, so a market without one leaves the previous
// flag in the header.
void Settings::DrawFlag(const std::string& locale) {
    if (!_countryFlag) {
        Debug::LogError()("countryFlag null");
        return;
    }
    const auto& api = WebAPI::Instance().api;
    auto flag = api ? api->GetFlag(locale) : nullptr;
    if (!flag) {
        Debug::Log()("img null");
        return;
    }
    _countryFlag->texture = std::move(flag);
}

void Settings::PickMarket(const std::string& locale, const std::string& label) {
    Debug::Log()("default label set to: " + label);
    if (_displayChoice) _displayChoice->SetText(label);
    _currentLocaleChoice = locale;
    // The label "Choose country" stands for no choice: it updates the header and the stored locale
    // but does not raise the flag that makes leaving apply the pick.
    if (label != "Choose country") LocaleHasChanged = true;
}

void Settings::Step(const char* name) {
    OnMarketChangeStep(name);
}

void Settings::OnClickExitSettings() {
    // The steps below close the screens and switch views, which can lead back into this method.
    // The flag makes such a nested call return before it touches the state.
    if (_applying) return;
    // The pick is read and cleared before the work starts, so a later call does not apply it a
    // second time.
    bool picked = LocaleHasChanged;
    LocaleHasChanged = false;
    auto* hub = TilkController::instance;
    if (picked && !_currentLocaleChoice.empty() && _currentLocaleChoice != _lastLocale) {
        _applying = true;
        const auto* market = Market();
        // The market read here is still the old one. Its hidden prices are lifted before the
        // locale changes, and CheckHiddenPrices looks at them again after SetLocale.
        if (!(market && market->OverrideLocale) && hub) hub->SetHiddenPrice(false);
        Step("1 prices");
        // Marks a reload as requested. The else branch below reads it, so closing the panel again
        // does not withdraw an AR reset that the reload still needs.
        ForceReloadFromSettings = true;
        Step("2 force reload");
        if (Browse::instance && Browse::instance->AllCategoriesListBackgroundSroller) {
            auto* list = Browse::instance->AllCategoriesListBackgroundSroller.get();
            // Walks from the last child down, so the remaining indices stay valid even if a child
            // leaves the list at once: with three children it visits 2, 1 and 0.
            for (int i = list->childCount() - 1; i >= 0; --i)
                list->GetChild(i)->gameObject().scene().Destroy(list->GetChild(i)->gameObject());
        }
        Step("3 categories cleared");
        if (hub) hub->ActivateFallBack(false);
        if (ExternalAssetController::instance) ExternalAssetController::instance->IsFromCategory = CATEGORYTYPE::NONE;
        Step("4 fallback off");
        if (hub) {
            // The locale changes before the caches are cleared and the download starts. In the
            // opposite order, data of the old market could be requested again.
            hub->SetLocale(_currentLocaleChoice);
            hub->CheckHiddenPrices();
        }
        Step("5 locale");
        UIController::CloseAllObjects();
        if (PressManager::instance) PressManager::instance->LockCanClick();
        if (hub) hub->DisableButtons();
        Step("6 screens closed");
        if (GAManager::Instance) GAManager::Instance->RegisterEvent("RELOAD NEW LANGUAGE", _currentLocaleChoice);
        Step("7 reported");
        if (const auto& api = WebAPI::Instance().api) api->ClearSeriesAndCollectionCaches();
        Step("8 caches cleared");
        if (hub && hub->splash) hub->splash->gameObject().SetActive(true);
        if (hub) hub->RayCatcherActive(false);
        // Cancelling first leaves a single pending call when an earlier one has not run yet.
        CancelInvoke("ShowPopUpClose");
        Invoke("ShowPopUpClose", 0.1);
        Step("9 splash");
        if (ScanningController::instance) ScanningController::instance->BlockAR(SCANBLOCK::BLOCK);
        Step("10 scan blocked");
        if (hub && hub->FSM) {
            // Leaving the settings view this way runs SettingsView::Leave, which closes the
            // screens once more; _applying keeps that from starting a second change. The reload
            // view is asked for only after everything else is hidden.
            hub->FSM->SwitchState("HideAllView");
            hub->FSM->SwitchState("ReloadFromSettingsView");
        }
        Step("11 reload view");
        platform::ListPicker::Instance().Hide();
        Step("12 list picker hidden");
        // The context is set just for this notification and cleared right after it, so later
        // notifications do not carry it.
        App::instance().SetContext("RoomRelocalizeManual");
        App::instance().Notify(BUTTONENUM::CHANGE_LOCALE);
        App::instance().SetContext("");
        Step("13 rooms told");
        if (hub && hub->splash) hub->splash->StartDownloadProducts();
        Step("14 load");
        _applying = false;
    } else if (hub && hub->FSM) {
        // No reload follows: a rescan's request for the AR reset does not outlive the screen.
        if (auto* reload = hub->FSM->GetState<ReloadFromSettingsView>(); reload && !ForceReloadFromSettings)
            reload->ExecuteARReset = false;
    }
    // Runs for a pick of the same market too. Setting _lastLocale to the choice makes the new
    // market the one that later picks are compared with.
    if (picked) {
        _lastLocale = _currentLocaleChoice;
        if (hub) hub->CheckEcommerce();
    }
    AnimateOutAndHide();
}

// Applies the choice at once, even when it equals _lastLocale. Unlike OnClickExitSettings, it does
// not itself set ForceReloadFromSettings, empty the category list, clear the caches or switch
// views, and it reports no steps. Clearing LocaleHasChanged first keeps a later closing of the
// panel from applying the same pick again.
void Settings::ReloadChatSelectLanguage() {
    if (_currentLocaleChoice.empty()) return;
    LocaleHasChanged = false;
    auto* hub = TilkController::instance;
    const auto* market = Market();
    if (!(market && market->OverrideLocale) && hub) hub->SetHiddenPrice(false);
    if (hub) hub->ActivateFallBack(false);
    if (ExternalAssetController::instance) ExternalAssetController::instance->IsFromCategory = CATEGORYTYPE::NONE;
    if (hub) {
        hub->SetLocale(_currentLocaleChoice);
        hub->CheckHiddenPrices();
    }
    if (GAManager::Instance) GAManager::Instance->RegisterEvent("RELOAD NEW LANGUAGE", _currentLocaleChoice);
    _lastLocale = _currentLocaleChoice;
    if (hub && hub->splash) {
        hub->splash->gameObject().SetActive(true);
        hub->splash->StartDownloadProducts();
    }
    if (hub) hub->RayCatcherActive(false);
    AnimateOutAndHide();
}

void Settings::AnimateOutAndHide() {
    // An inactive panel starts no animation, so closing it repeatedly does no harm.
    if (!_animate || !gameObject().activeInHierarchy()) return;
    // The callback captures an engine reference to the panel instead of this, and tests it,
    // because the panel may be gone when the animation ends.
    engine::Ref<engine::GameObject> panel = &gameObject();
    _animate->OnCompleteAnimateOut = [panel] {
        if (panel) panel->SetActive(false);
    };
    _animate->AnimateOut();
}

void Settings::ToggleMute() {
    int old = engine::PlayerPrefs::GetInt("MUTE");
    engine::PlayerPrefs::SetInt("MUTE", old != 1 ? 1 : 0);
    // The new sound state equals the old muted state: with MUTE at 1, the toggle stores 0 and
    // turns sounds on.
    if (SoundManager::instance) SoundManager::instance->SetSoundActive(old == 1);
}

// Looks for the chosen market's terms, then for those of en-us, and opens nothing when both are
// empty. The loops do not stop at a match, so the last of several links for one locale wins.
void Settings::TermsAndConditions() {
    std::string url;
    for (const auto& link : _linkList)
        if (link.locale == _currentLocaleChoice) url = link.urlTerms;
    if (url.empty())
        for (const auto& link : _linkList)
            if (link.locale == "en-us") url = link.urlTerms;
    if (url.empty()) return;
    platform::SystemBrowser::Instance().OpenURL(url);
}

void Settings::OnClickPrivacyPolicy() {
    if (PrivacyPolicy::Instance) PrivacyPolicy::Instance->ShowPrivacyPolicy(true);
}

void Settings::OnClickRescan() {
    // Without a pending market change the scan is reset directly. With one, the reset is requested
    // on the reload view, and this must happen before OnClickExitSettings, whose steps switch to
    // that view.
    if (!HasChangedLocale()) {
        if (ScanningController::instance) ScanningController::instance->ResetFromSettings();
        return;
    }
    auto* hub = TilkController::instance;
    if (hub && hub->FSM)
        if (auto* reload = hub->FSM->GetState<ReloadFromSettingsView>()) reload->ExecuteARReset = true;
    OnClickExitSettings();
}

void Settings::ReportBugs(const std::string& view) {
    // The view's name is stored before the switch, so it is already in place when the conversation
    // opens.
    if (ChatController::instance) ChatController::instance->TagZendeskTicketView = view;
    if (auto* hub = TilkController::instance; hub && hub->FSM) hub->FSM->SwitchState("ConversationalView");
}

void Settings::ReportBugsFromSplash() {
    ReportBugs("Splashscreen");
    if (TilkController::instance) TilkController::instance->Blur(false, false);
}

void Settings::OnClickDebugBackend(int index) {
    if (!ZELTO_DEBUG_BUILD) return;  // the back end is chosen only in development builds
    // Truncating leaves just the latest choice in the file. Index 0 writes TRUNK, 1 writes STAGING
    // and other values write PROD, while the selector receives the index itself.
    std::ofstream file(engine::Application::persistentDataPath() / "debugVersion.txt", std::ios::trunc);
    file << (index == 0 ? "TRUNK" : index == 1 ? "STAGING" : "PROD");
    BackendSelector::SetBackend(index);
    LocaleHasChanged = true;
    // Emptying _lastLocale makes the unchanged choice count as a different market. With en-us
    // selected, the closing of the screens can then run the full market change and load from the
    // new back end.
    _lastLocale.clear();
    if (UIController::instance) UIController::instance->CloseAllObjectsClick();
}

// Press and release both restart the clock, so separate short presses do not add up.
void Settings::CopyrightClick(bool click) {
    _held = click;
    _heldTime = 0;
}

// The time is tested before the frame's share is added. With frames of 0.5 seconds and a trigger
// of 10, twenty calls fill the time and the twenty-first erases the settings. Dropping _held first
// makes one hold erase them once.
void Settings::Update() {
    if (!_held) return;
    if (_heldTime >= _copyrightTrigger) {
        _held = false;
        _heldTime = 0;
        engine::PlayerPrefs::DeleteAll();
        if (iOSNativePopUp::Instance)
            iOSNativePopUp::Instance->showMessage("Ruvo Zelto", "Reset all settings of the app.", "OK");
        return;
    }
    _heldTime += engine::Time::deltaTime();
}

void Settings::ShowPopUpClose() {
    if (ChatController::instance && ChatController::instance->ChatControllerBlur)
        ChatController::instance->ChatControllerBlur->SetActive(true);
}

}  // namespace zelto
