/*
 * Fills the scene's text components with translations, matching the name of a component's game
 * object to a translation's key. LoadLanguage stores the locale and starts a download; the answer
 * is decoded, parsed and kept as the current list, from which LoadXml breaks long lines and sets
 * the texts. A failed download is tried again with a fallback locale. While the list is empty,
 * GetTranslation loads a built-in one instead. These paths share the list, the locale and the line
 * width, so the locale must be set before LoadXml runs.
 */
#include "catalogue/LanguageController.h"

#include "catalogue/ApiDownloadChunk.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "engagement/GAManager.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/NetworkReachability.h"
#include "engine/Scene.h"
#include "platform/TextEncoding.h"
#include "ui/Text.h"

#include <algorithm>
#include <cstdlib>

namespace zelto {
namespace {

// Awake copies these keys into the list that NeverBroken compares with whole names; BreakLines is
// not run on a text under one of them.
constexpr const char* kNoBreakKeys[] = {
    "coachmarks_add_description",
    "coachmarks_visualsearch_description",
    "coachmarks_together_description",
    "coachmarks_profile_description",
    "furnish_together_error_connecting_service",
    "furnish_together_flatpack_not_found",
    "furnish_together_side_by_side",
    "furnish_together_mic_permission",
    "furnish_together_mic_permission_again",
    "furnish_together_align_views",
    "furnish_together_align_fail",
    "furnish_together_multiple",
    "furnish_together_not_found",
    "furnish_together_wifi",
    "furnish_together_locales",
    "ft_intro_body",
    "ft_pairing_search_body",
    "ft_pairing_success_body",
    "ft_pairing_success_noname_body",
    "ft_scan_instructions_body",
    "ft_longscan_both_body",
    "ft_longscan_host_body",
    "ft_longscan_guest_body",
    "ft_longscan_wait_guest_body",
    "ft_longscan_wait_host_body",
    "ft_speechbubbles_success",
    "ft_speechbubbles_success_manualplacement_1",
    "ft_speechbubbles_success_manualplacement_2",
    "ft_unsuccessful_host_body",
    "ft_unsuccessful_guest_body",
    "ft_update_warning",
    "furnish_together_left",
    "furnish_together_status",
    "furnish_together_exitsetup",
    "ft_scan_same_area",
    "ft_area_not_found_body",
    "ft_place_previous_furniture",
    "ft_coming_soon_body",
    "ft_area_not_found_scan_again",
    "ft_please_wait_for_friend",
};

// Locales whose scripts are not broken at spaces.
constexpr const char* kNoAutoBreakLocales[] = {"zh-tw", "zh-cn", "th-th", "ko-kr", "ja-jp"};

// The search resumes after the inserted text, so a replacement that contains the searched part is
// not replaced again. An empty searched part would loop without end.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Byte offsets of the characters of a UTF-8 text, so line widths count characters, not bytes.
std::vector<size_t> CharacterOffsets(const std::string& text) {
    std::vector<size_t> offsets;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are skipped: "é" takes two bytes, so
        // "éa" gives the offsets 0 and 2.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) offsets.push_back(i);
    }
    return offsets;
}

std::string DecodeUtf16(const std::vector<uint8_t>& bytes) {
    bool bom = bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
    if (bom) return platform::DecodeText(bytes);
    return platform::Utf16ToUtf8(bytes, false);
}

void ReportError(const std::string& label, const std::string& description, int code) {
    if (GAManager::Instance) GAManager::Instance->RegisterError("LANGUAGEXML", label, description, code);
}

}  // namespace

engine::Result<TextObjectList> TextObjectList::Read(std::span<const uint8_t> bytes) {
    return platform::FromXml<TextObjectList>(bytes, {"ArrayOfTextObject"});
}

void LanguageController::Awake() {
    if (_instance && _instance != this) {
        Debug::LogError()("There shouldn't be more than one LanguageControllers on the stage.");
    } else {
        _instance = this;
    }
    _translationsToIgnoreTryAddBreakline.assign(std::begin(kNoBreakKeys), std::end(kNoBreakKeys));
    SearchTextComponents();
}

void LanguageController::OnDestroy() {
    // A duplicate that goes away must not clear the pointer to the registered instance.
    if (_instance == this) _instance = nullptr;
}

void LanguageController::SearchTextComponents() {
    _textComponents.clear();
    for (ui::Text* text : gameObject().scene().FindObjectsOfType<ui::Text>(true)) {
        const auto& go = text->gameObject();
        // The object's name serves as the translation key in LoadXml; objects called plain "Text"
        // are left out and keep what they show.
        if (go.name() == "Text") continue;
        int64_t id = go.GetInstanceID();
        // Keyed by game object, so a second text component on the same object is skipped and keeps
        // its text.
        if (_textComponents.contains(id)) {
            Debug::LogWarning()("[Language] Got duplicate entry for \"" + std::to_string(id) + "\".");
            continue;
        }
        _textComponents.emplace(id, text);
        text->ForceMeshUpdate();
    }
}

void LanguageController::LoadLanguage(const std::string& locale, FinishedCallback onFinished) {
    _loadedLocale = locale;
    DownloadXml(std::move(onFinished));
}

void LanguageController::DownloadXml(FinishedCallback onFinished) {
    const auto& settings = WebAPI::Instance().api->Settings();
    const Locale* market = settings ? settings->GetSettingLocale(_loadedLocale) : nullptr;
    if (!settings || !settings->LocaleExists(_loadedLocale) ||
        (settings->LanguageUrl.empty() && (!market || market->LocaleName.empty()))) {
        Debug::LogError()("Error getting locale from settings: " + _loadedLocale);
        onFinished(false);
        return;
    }
    if (settings->LanguageUrl.empty() && (!market || market->LanguageUrl.empty())) {
        Debug::LogError()("Error loading Language URL: " + (market ? market->LanguageUrl : std::string()));
        onFinished(false);
        return;
    }
    // The shared address is a prefix: "base/" and "de-de" give "base/de-de". A market's own
    // address is used as it stands, and the checks above have ruled out a null market for that
    // case.
    std::string url = settings->LanguageUrl.empty() ? market->LanguageUrl : settings->LanguageUrl + _loadedLocale;
    Debug::Log()("Language URL:" + url);

    // The answer may come after this component is gone; the reference then tests false and
    // onFinished is not called.
    engine::Ref<LanguageController> self(this);
    ApiDownloadChunk().GetXml(
        url,
        [self, onFinished](const std::vector<uint8_t>& bytes) {
            if (self) self->OnXmlAnswer(bytes, onFinished);
        },
        [self, onFinished](const std::string& message, int status) {
            if (self) self->OnXmlError(message, status, onFinished);
        },
        3);
}

void LanguageController::OnXmlAnswer(const std::vector<uint8_t>& bytes, const FinishedCallback& onFinished) {
    std::string text = DecodeUtf16(bytes);
    if (text.empty() || !Contains(text, "utf-16")) {
        // Nothing usable came: the list is emptied, so the built-in one answers, and the load goes on.
        Debug::LogWarning()("[Language] The translation of " + _loadedLocale + " came empty or unreadable.");
        _textObjects.clear();
        onFinished(true);
        return;
    }
    auto list = platform::FromXmlText<TextObjectList>(text, {"ArrayOfTextObject"});
    // A list that cannot be parsed leaves the earlier one in place. The callback still gets true,
    // which means the load may go on, not that new texts came.
    if (list) {
        _textObjects = std::move(list.value().items);
        LoadXml();
    }
    onFinished(true);
}

void LanguageController::OnXmlError(const std::string& message, int status, FinishedCallback onFinished) {
    ReportError((engine::Network::IsReachable() ? "FAIL DOWNLOAD LOCALE " : "NONET ") + _loadedLocale, message, status);
    const auto& settings = WebAPI::Instance().api->Settings();
    // Lowered here and stored lowered below, so a failure of the fallback compares equal and ends
    // the chain. With default "en-US", a failed "de-de" leads to one try of "en-us", and if that
    // fails too, to false.
    std::string defaultLocale = settings ? ToLowerAscii(settings->DefaultLocale) : std::string();
    if (!defaultLocale.empty()) {
        if (_loadedLocale == defaultLocale) {
            Debug::LogError()("[Language] The fallback locale could not be loaded.");
            ReportError("FALLBACK NOT LOADED", _loadedLocale, 0);
            onFinished(false);
            return;
        }
        Debug::LogWarning()("<color=orange>Language to load: </color>" + _loadedLocale + " : <color=red>Fail</color>");
        _loadedLocale = defaultLocale;
    } else {
        if (_loadedLocale == "en-us") {
            Debug::LogWarning()("[Language] The fallback locale could not be loaded.");
            onFinished(false);
            return;
        }
        Debug::LogWarning()("<color=orange>Language (Forced) to load: </color>en-US : <color=red>Fail</color>");
        _loadedLocale = "en-us";
    }
    _textObjects.clear();
    DownloadXml(std::move(onFinished));
}

// Meant to run once per freshly stored list: AddLineBreaks changes the translations in place, and
// a second pass could break lines further. An empty list leaves the shown texts alone.
void LanguageController::LoadXml() {
    SearchTextComponents();
    if (_textObjects.empty()) return;
    Debug::Log()("<color=green>loaded locale: </color>" + _loadedLocale);
    AddLineBreaks();

    // Written to each matched text whether true or false, so leaving an Arabic locale turns the
    // flag off again.
    bool rightToLeft = _loadedLocale.starts_with("ar");
    for (auto& [id, ref] : _textComponents) {
        ui::Text* text = ref.get();
        if (!text) continue;
        const std::string& key = text->gameObject().name();
        auto found =
            std::find_if(_textObjects.begin(), _textObjects.end(), [&](const TextObject& t) { return t.Name == key; });
        if (found == _textObjects.end()) continue;
        text->isRightToLeftText = rightToLeft;
        if (Debug::ShowMessages() && found->Translation.empty()) {
            text->SetText("#MISSING_" + key + "#");
        } else {
            text->SetText(found->Translation);
        }
    }
    Debug::LogWarning()("<color=orange>Language to load: </color>" + _loadedLocale + " : <color=green>Ok</color>");
}

void LanguageController::AddLineBreaks() {
    if (std::any_of(std::begin(kNoAutoBreakLocales), std::end(kNoAutoBreakLocales),
                    [&](const char* l) { return _loadedLocale == l; })) {
        // These locales get no breaks at spaces; just the break tags already in the text become
        // line ends.
        for (auto& t : _textObjects) ReplaceAll(t.Translation, "<br>", "\n");
        return;
    }
    for (auto& t : _textObjects) {
        // The number of breaks, rounded down: 70 characters at a width of 32 give 2. It is taken
        // before the width can change below, so "search_message_2" is counted with the width in
        // force until then. The width must not be zero.
        size_t count = CharacterOffsets(t.Translation).size() / static_cast<size_t>(_perfectBreakLine);
        if (t.Name == "search_message_2") {
            // This key widens the lines for every text after it, for good; it is broken itself.
            _perfectBreakLine = 32;
        } else if (NeverBroken(t)) {
            continue;
        }
        BreakLines(t, count);
    }
}

bool LanguageController::NeverBroken(const TextObject& t) const {
    const auto& keys = _translationsToIgnoreTryAddBreakline;
    // The listed keys must match in full, while "hello", "label" and the like count anywhere in
    // the name. A text with its own break tag is left alone.
    return std::find(keys.begin(), keys.end(), t.Name) != keys.end() || Contains(t.Translation, "<br>") ||
           Contains(t.Name, "hello") || Contains(t.Name, "settings_countrylist") || Contains(t.Name, "label") ||
           Contains(t.Name, "button");
}

// For each multiple of the width, turns the nearest space into a line end. With width 32, 70
// characters and spaces at 10, 30, 35, 60 and 68, the targets 32 and 64 pick 30 and 60; on equal
// distance the earlier space wins. The last space is left as it is, so a text with a single space
// stays unbroken.
void LanguageController::BreakLines(TextObject& t, size_t count) {
    auto offsets = CharacterOffsets(t.Translation);
    std::vector<size_t> spaces;  // character positions, from 1 on
    for (size_t i = 1; i < offsets.size(); ++i) {
        if (t.Translation[offsets[i]] == ' ') spaces.push_back(i);
    }
    if (spaces.empty()) return;
    for (size_t i = 1; i <= count; ++i) {
        auto target = static_cast<long>(static_cast<size_t>(_perfectBreakLine) * i);
        size_t best = 0;
        for (size_t s = 1; s < spaces.size(); ++s) {
            if (std::labs(static_cast<long>(spaces[s]) - target) <
                std::labs(static_cast<long>(spaces[best]) - target)) {
                best = s;
            }
        }
        // One character replaces one, so the positions stay where they were.
        if (best != spaces.size() - 1) t.Translation[offsets[spaces[best]]] = '\n';
    }
}

std::string LanguageController::GetTranslation(const std::string& name, bool isNative) {
    // With no list held, the built-in one is loaded; LoadXml then also sets the scene's texts and
    // adds the line breaks that the returned translation carries.
    if (_textObjects.empty()) {
        _loadedLocale = WebAPI::Instance().api->ApiLocale();
        auto resource = engine::Resources::LoadBytes("Languages/" + _loadedLocale);
        if (!resource || _loadedLocale.empty()) resource = engine::Resources::LoadBytes("Languages/en-us");
        auto list =
            resource ? TextObjectList::Read(resource.value()) : engine::Result<TextObjectList>(resource.error());
        if (!list) {
            Debug::LogWarning()("Serialize went wrong: " + list.error().message);
            return "#MISSING#" + name;
        }
        _textObjects = std::move(list.value().items);
        LoadXml();
    }
    auto found =
        std::find_if(_textObjects.begin(), _textObjects.end(), [&](const TextObject& t) { return t.Name == name; });
    if (found == _textObjects.end()) {
        Debug::LogWarning()("Translation key -" + name + "- is not found.");
        return "#MISSING#" + name;
    }
    // Worked on as a copy, so flattening the breaks to spaces for one caller leaves the held list
    // unchanged.
    std::string text = found->Translation;
    if (isNative) {
        ReplaceAll(text, "<br>", " ");
        ReplaceAll(text, "\n", " ");
    }
    if (text.empty()) {
        Debug::LogWarning()("Translation for key -" + name + "- is empty.");
        return "#MISSING#";
    }
    return text;
}

// Returns true when nothing was taken and false when the new list is in use. Unreadable or empty
// content is turned away before the locale and list are touched.
bool LanguageController::LoadString(const std::string& locale, std::span<const uint8_t> content) {
    auto list = TextObjectList::Read(content);
    if (!list) {
        Debug::LogError()(list.error().message);
        return true;
    }
    if (list.value().items.empty()) return true;
    _loadedLocale = locale;
    _textObjects = std::move(list.value().items);
    LoadXml();
    return false;
}

}  // namespace zelto
