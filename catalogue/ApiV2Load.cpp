// The first half of the start-up load: back end, market settings, flags, maintenance text, character
// set, locale and translation, version gate. Each step is started by the answer of the one before; all
// of it runs on the main thread.

#include "catalogue/ApiDownloadChunk.h"
#include "catalogue/ApiV2.h"
#include "catalogue/BackendSelector.h"
#include "catalogue/LanguageController.h"
#include "catalogue/RijndaelManagedEncryption.h"
#include "core/Debug.h"
#include "core/SplashLogoBehaviour.h"
#include "core/TilkController.h"
#include "engagement/iOSLocale.h"
#include "engagement/iOSNativePopUp.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/NetworkReachability.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "platform/BundleCache.h"
#include "platform/Json.h"
#include "ui/FontAsset.h"

#include <chrono>
#include <ctime>

namespace zelto {
namespace {

std::string Lower(const std::string& s) {
    return ToLowerAscii(s);
}

// The phone's offset from UTC now.
std::chrono::seconds LocalUtcOffset() {
    return engine::WallClock::UtcOffset(engine::WallClock::Now());
}

// The phone's short date form.
std::string ShortDate(std::chrono::sys_seconds moment) {
    // Flooring to whole days drops the time of day, which year_month_day cannot hold.
    std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(moment)};
    // Month, day and year come without leading zeros: 14:00 on 5 March 2024 gives "3/5/2024".
    return std::to_string(static_cast<unsigned>(ymd.month())) + "/" + std::to_string(static_cast<unsigned>(ymd.day())) +
           "/" + std::to_string(static_cast<int>(ymd.year()));
}

// The search resumes behind the inserted text, so a replacement that itself contains the searched
// words is not replaced again. The searched text must not be empty, since an empty one matches at
// every position.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

// Without a controller the caller still gets a visible text, for example "#MISSING#generic_ok",
// and needs no null check.
std::string Translation(const std::string& key, bool isNative) {
    auto* languages = LanguageController::Instance();
    return languages ? languages->GetTranslation(key, isNative) : "#MISSING#" + key;
}

}  // namespace

void ApiV2::StartRoutine(engine::Routine routine) {
    if (sender) sender->StartCoroutine(std::move(routine));
}

// A new call supersedes a load still under way instead of waiting for it. State of the former load
// is reset here, and the answer comes later through the callback kept in _cachedAction.
void ApiV2::LoadApiData(LoadCallback callback, engine::Behaviour* runner) {
    // Callbacks and routines remember the number they began with. If load 1 still waits for its
    // settings when this makes the number 2, its answer finds 1 != 2 and is dropped.
    ++load_;
    sender = runner;
    _cachedAction = std::move(callback);
    shared_->reportEndAction = true;
    currentVersionLocale.clear();
    refreshRunning_ = false;
    mainThread_ = engine::MainThread::Current();

    BackendSelector::SetPlatform(static_cast<int>(PLATFORM::ANDROID));
    auto* hub = TilkController::instance;
    _locale = hub ? hub->SetupLocale() : std::string("en-us");
    engine::PlatformLog::Log("== Country : " + iOSLocale::Country);
#if ZELTO_DEBUG_BUILD
    // The debug choice must be made before Url() is read below, because the address is taken once
    // and kept in _dataFixed for the rest of the load.
    if (auto choice = engine::Resources::LoadText("debugVersion")) {
        const std::string& text = choice.value();
        if (text == "TRUNK") BackendSelector::SetBackend(static_cast<int>(BACKEND::TRUNK));
        if (text == "STAGING") BackendSelector::SetBackend(static_cast<int>(BACKEND::STAGING));
        if (text == "PROD") BackendSelector::SetBackend(static_cast<int>(BACKEND::PROD));
    }
#endif
    // A failure here or in the cookie below is only held as an empty string at first. It is judged
    // after the network check, so an offline phone ends the load without the deployment error in
    // the log.
    auto url = BackendSelector::Url();
    _dataFixed = url ? url.value() : std::string();
    OnProgress.Raise(0.f);
    auto cookie = RijndaelManagedEncryption::EncryptRijndael(RijndaelManagedEncryption::CookieTimeTextNow());
    _encryptDate = cookie ? cookie.value() : std::string();
    // The settings address is deployment data: the line names the back end instead of the address.
    engine::PlatformLog::Log("Url Settings: [back end " + std::to_string(BackendSelector::GetBackend()) + "]");

    if (!engine::Network::IsReachable()) {
        FireError(-1);
        return;
    }
    if (!url || !cookie) {
        // Missing or broken deployment resources: nothing can be asked, so the load fails as a failed request.
        Debug::LogError()("Error loading settings service : " + (url ? cookie.error().message : url.error().message));
        FireError(-1);
        return;
    }
    GetConfig();
}

void ApiV2::DelayGetConfig() {
    GetConfig();
}

// The callbacks hold a weak pointer and the load number, so a pending request neither keeps this
// object alive nor acts for a load that has been replaced.
void ApiV2::GetConfig() {
    engine::PlatformLog::Log("=== GetConfig");
    std::weak_ptr<ApiV2> weak = weak_from_this();
    int load = load_;
    ApiDownloadChunk().BGet(
        _dataFixed, _encryptDate,
        [weak, load](const std::string& text) {
            if (auto self = weak.lock(); self && self->load_ == load) self->OnSettingsAnswer(text);
        },
        [weak, load](const std::string& message, int status) {
            // Tested before the report, so that a superseded request neither counts as a failed
            // start nor ends the newer load.
            auto self = weak.lock();
            if (!self || self->load_ != load) return;
            ReportError("FAIL START", WithReachability("SETTINGS - ERROR", "SETTINGS - ERROR NO INTERNET"), message,
                        status);
            Debug::LogError()("Error loading settings service : " + message);
            self->FireError(-1);
        },
        3);
}

void ApiV2::OnSettingsAnswer(const std::string& answer) {
    auto deciphered = RijndaelManagedEncryption::DecryptRijndael(answer);
    // The text holds the back ends' keys and secrets: it is never logged.
    Debug::Log()("Settings arrived");
    // A failed decryption is turned into empty text and so shares the path of an answer that holds
    // no record.
    std::string text = deciphered ? deciphered.value() : std::string();
    std::shared_ptr<RuvoSettings> record;
    // An answer that deciphers to nothing, or to a JSON null, forms no record.
    if (!text.empty() && text != "null") {
        record = std::make_shared<RuvoSettings>();
        // Unreadable JSON leaves before _settings is assigned, so the record of an earlier load
        // stays in place.
        if (auto read = platform::FromJsonInto(text, *record); !read) {
            engine::PlatformLog::Log("Reload");
            FireError(-1);
            return;
        }
    }
    // Assigned even when null: an empty answer discards the earlier record. The routines started
    // below use _settings without testing it, so they may only start once a record exists.
    _settings = record;
    if (!record) {
        ReportError("FAIL START", WithReachability("SETTINGS - CONFIG NULL", "SETTINGS - NO INTERNET"), "", 0);
        FireError(-1);
        return;
    }
    StartRoutine(DownloadFlags());
}

// The shared pointer held in the routine keeps this object alive across the wait, and the load
// number has to be read before the first suspension to be of use afterwards.
engine::Routine ApiV2::DownloadFlags() {
    auto self = shared_from_this();
    int load = load_;
    if (_flagsBundle) {
        _flagsBundle->Unload(false);
        _flagsBundle.reset();
    }
    if (!_settings->FlagsAsset || _settings->FlagsAsset->Url.empty()) {
        Debug::LogError()("<color=red>Flags bundle not found</color>");
        FireError(-1);
        co_return;
    }
    const FlagObject flags = *_settings->FlagsAsset;
    engine::PlatformLog::Log("Flag url: " + flags.Url);
    auto request = platform::BundleCache::LoadFromCacheOrDownload(flags.Url, flags.Version);
    // Only a plain pointer in the awaited lambda: GCC 12 destroys such temporaries twice.
    const platform::BundleRequest* pending = request.get();
    co_await engine::WaitUntil([pending] { return pending->isDone(); });
    // LoadApiData may have run during the wait; everything below belongs to the newer load then.
    if (load != load_) co_return;
    // A request that ends without an error text but also without a bundle counts as failed.
    if (request->error().empty() && request->assetBundle()) {
        _flagsBundle = request->assetBundle();
        Debug::Log()("<color=green>Flag Asset Loaded</color>");
        StartRoutine(DownloadBundles());
        co_return;
    }
    ReportError("FAIL START", WithReachability("FLAG - DOWNLOAD FAILED", "FLAG - NO INTERNET"), request->error(), 0);
    Debug::LogError()("<color=red>Flags bundle not found</color>");
    FireError(-1);
}

engine::Routine ApiV2::DownloadBundles() {
    auto self = shared_from_this();
    int load = load_;
    // Cleared before the first early exit, so that a path without a character set step raises no
    // character set event in OnLanguageLoaded.
    hasChangeToCharacterSet = false;
    // The text needs all three values; if one is absent, the pause for reading it is skipped too.
    if (_settings->MaintenanceDate && _settings->MaintenanceStartTime && _settings->MaintenanceEndTime) {
        co_await ShowMaintenanceText();
        if (load != load_) co_return;
    }
    // Back ends with this part in their address go straight to the language, without the locale
    // check and character set download below. LoadAssets makes its own locale check.
    if (_dataFixed.find("v3/") != std::string::npos) {
        LoadAssets();
        co_return;
    }
    if (assetBundle) {
        assetBundle->Unload(false);
        assetBundle.reset();
    }
    // The country decides only when no market bears the locale's name and the locale is not offered.
    bool named = false;
    if (_settings->Locales) {
        // Only the market's name is lowered, so _locale is expected in lower case already: "En-US"
        // in the settings matches "en-us" here.
        for (const auto& m : *_settings->Locales) named = named || Lower(m.LocaleName) == _locale;
    }
    if (!named && (_locale.empty() || !LocaleExist(_locale))) CountryFallback();

    bool failed = false;
    // The flag lives in this routine's frame, which stays alive while the awaited routine writes
    // to it through a reference.
    co_await DownloadCharacterSet(failed);
    if (load != load_) co_return;
    if (failed) {
        Debug::LogError()("<color=red>Character Set AssetBundle Failed</color>");
        FireError(-1);
        co_return;
    }
    // Also reached when the market has no character set of its own, as that leaves the flag above
    // false.
    hasChangeToCharacterSet = true;
    LoadAssets();
}

engine::Routine ApiV2::ShowMaintenanceText() {
    using namespace std::chrono;
    auto offset = LocalUtcOffset();
    // The settings hold UTC times. Adding the offset can carry the start past midnight, so the
    // date is computed from the shifted start: 5 March, 23:00 with an offset of two hours is shown
    // as 6 March.
    seconds start = _settings->MaintenanceStartTime->value + offset;
    seconds end = _settings->MaintenanceEndTime->value + offset;
    sys_seconds day = sys_days(_settings->MaintenanceDate->value) + start;
    std::string text = Translation("splash_maintenance", false);
    ReplaceAll(text, "<date>", ShortDate(day));
    ReplaceAll(text, "<start>", FormatTimeSpan(start));
    ReplaceAll(text, "<end>", FormatTimeSpan(end));
    if (auto* splash = SplashLogoBehaviour::instance) splash->ShowMaintenanceText(text);
    // The load stands still for five seconds so the text can be read, whether or not a splash
    // screen was there to show it.
    co_await engine::WaitForSeconds(5);
}

// The outcome is passed through the reference: it is set to true on a failed download and left
// alone otherwise, including when the locale has no market or the market no address.
engine::Routine ApiV2::DownloadCharacterSet(bool& failed) {
    const Locale* market = nullptr;
    if (_settings->Locales) {
        for (const auto& m : *_settings->Locales) {
            if (Lower(m.LocaleName) == _locale) {
                market = &m;
                break;
            }
        }
    }
    if (!market || market->CharectorSetUrl.empty()) co_return;
    // Address and version are copied before the first wait. The market pointer leads into
    // _settings, which a newer load may replace while this routine is suspended.
    std::string url = market->CharectorSetUrl;
    int version = market->CharectorSetVersion.value_or(0);

    OnLoadLangCharacterSet.Raise(false);
    auto request = platform::BundleCache::LoadFromCacheOrDownload(url, version);
    while (!request->isDone()) {
        // The download fills the range from 0.2 to 0.5 of the whole load; at half its size this
        // gives 0.2 + 0.3 * 0.5 = 0.35.
        OnProgress.Raise(0.2f + 0.3f * request->progress());
        co_await engine::WaitForSeconds(0.1);
    }
    if (!request->error().empty() || !request->assetBundle()) {
        ReportError("FAIL START",
                    WithReachability("CHAR SET - DOWNLOAD FAILED " + _locale, "CHAR SET - NO INTERNET " + _locale),
                    request->error(), 0);
        failed = true;
        co_return;
    }
    assetBundle = request->assetBundle();
    ApplyCharacterSetFonts();
    co_await engine::WaitForEndOfFrame();
    Debug::Log()("<color=green>Downloaded Lang : " + _locale + "</color>");
}

void ApiV2::ApplyCharacterSetFonts() {
    auto* hub = TilkController::instance;
    if (!hub || !assetBundle) return;
    // The old fallbacks are dropped first, so fonts of an earlier locale do not pile up. The
    // currency font goes in before the bundle's fonts and therefore stands ahead of them in the
    // table.
    auto reset = [](const std::shared_ptr<ui::FontAsset>& font, const std::shared_ptr<ui::FontAsset>& currency) {
        if (!font) return;
        font->fallbackFontAssetTable.clear();
        if (currency) font->fallbackFontAssetTable.push_back(currency);
    };
    reset(hub->latinFontAsset, hub->CurrencyFontAsset);
    reset(hub->latinBoldFontAsset, hub->CurrencyBoldFontAsset);
    for (const auto& name : assetBundle->FontAssetNames()) {
        const auto& target =
            Lower(name).find("bold") != std::string::npos ? hub->latinBoldFontAsset : hub->latinFontAsset;
        if (target) target->fallbackFontAssetTable.push_back(std::make_shared<ui::FontAsset>(name));
    }
}

void ApiV2::CountryFallback() {
    auto names = _settings->GetLocalesByCountry(iOSLocale::Country);
    // The country settles the locale only if it has exactly one market. With none, or with several
    // languages to choose from, _locale stays as it is.
    if (names.size() != 1) return;
    Debug::LogWarning()("Fallback locale found: " + names.front() + " for original locale " + _locale);
    // The controller is told as well, because LoadAssets may read the locale back from it.
    if (auto* hub = TilkController::instance) hub->SetLocale(names.front());
    _locale = names.front();
}

void ApiV2::LoadAssets() {
    if (_locale.empty() || !LocaleExist(_locale)) CountryFallback();
    auto* hub = TilkController::instance;
    // The override makes the settings' default locale the controller's default, then takes
    // whatever locale the controller reports as a result. Without a controller the override has no
    // effect.
    if (_settings->OverrideLocale && !_settings->DefaultLocale.empty() && hub) {
        hub->SetDefaultLocale(Lower(_settings->DefaultLocale));
        _locale = hub->Locale();
    }
    // A one-time request for the default language. It comes after the override and so wins over
    // it, and it is cleared at once so that the next load chooses normally.
    if (hub && hub->FallBackLoadLang()) {
        _locale = Lower(_settings->DefaultLocale);
        Debug::LogWarning()("Fallback DB:" + _locale);
        hub->SetFallBackLoadLang(false);
    }
    // Stored after all the replacements above, so the saved language is the one requested below.
    engine::PlayerPrefs::SetString("Language", _locale);

    std::weak_ptr<ApiV2> weak = weak_from_this();
    int load = load_;
    auto onFinished = [weak, load](bool ok) {
        if (auto self = weak.lock(); self && self->load_ == load) self->OnLanguageLoaded(ok);
    };
    if (auto* languages = LanguageController::Instance()) {
        languages->LoadLanguage(_locale, onFinished);
    } else {
        Debug::LogError()("No LanguageController in the scene");
        // The missing controller is reported through the same callback as a failed load, which
        // leaves OnLanguageLoaded as the single way onward.
        onFinished(false);
    }
    OnProgress.Raise(0.1f);
}

void ApiV2::OnLanguageLoaded(bool ok) {
    // Checked before the result: a locale the settings do not offer ends with code 1 even if its
    // language failed to load, while other failures end with -1. An empty locale skips this test.
    if (!_locale.empty() && !LocaleExist(_locale)) {
        Debug::LogWarning()("Locale Doesnt Exist, Chat controller will take control of it");
        FireError(1);
        return;
    }
    if (!ok) {
        FireError(-1);
        return;
    }
    if (hasChangeToCharacterSet) {
        hasChangeToCharacterSet = false;
        OnLoadLangCharacterSet.Raise(true);
    }
    if (auto* hub = TilkController::instance) hub->CheckEcommerce();
    LoadMainData();
}

void ApiV2::LoadMainData() {
    OnProgress.Raise(0.5f);
    auto* hub = TilkController::instance;
    int appVersion = hub ? hub->AppVersion : 1;
    // An equal version passes. App version 12 against 14 in the settings stops the load here: the
    // popup is shown, and neither the settings event nor the catalogue part follows. Without a
    // controller the app counts as version 1.
    if (appVersion < _settings->AppVersion) {
        std::weak_ptr<ApiV2> weak = weak_from_this();
        // Subscribed before the popup is shown, so its answer cannot come before there is a
        // listener.
        storeRedirect_ = iOSNativePopUp::onMessageComplete.Subscribe([weak](MessageState state) {
            if (auto self = weak.lock()) self->RedicrectToStorePage(state);
        });
        if (auto* popup = iOSNativePopUp::Instance) {
            popup->showMessage(Translation("update_message_1", true), Translation("update_message_2", true),
                               Translation("generic_ok", true));
        }
        Debug::LogError()("App Version (" + std::to_string(appVersion) + ") older than the current backend (" +
                          std::to_string(_settings->AppVersion) + ").");
        return;
    }
    // Listeners learn of the settings before the catalogue part begins.
    OnSettingsLoaded.Raise();
    StartCataloguePart();
}

// Settings without a market list accept every locale, so neither the country fallback nor the
// refusal in OnLanguageLoaded applies to a named locale. Without settings no locale exists.
bool ApiV2::LocaleExist(const std::string& locale) const {
    if (!_settings) return false;
    if (!_settings->Locales) return true;
    return _settings->LocaleExists(locale);
}

bool ApiV2::OverrideLocale() const {
    return _settings && _settings->OverrideLocale;
}

// The value is written into the current settings record. It is lost if there is none yet, and the
// next settings answer replaces it.
void ApiV2::SetOverrideLocale(bool value) {
    if (_settings) _settings->OverrideLocale = value;
}

std::string ApiV2::GetAppID() const {
    return std::to_string(_settings ? _settings->AppId : 0);
}

// The message state is ignored, so whichever way the popup is answered leads to the store.
void ApiV2::RedicrectToStorePage(MessageState) {
    if (auto* hub = TilkController::instance) hub->OpenStore(GetAppID(), "com.tavri_ruvo.zelto", true);
}

}  // namespace zelto
