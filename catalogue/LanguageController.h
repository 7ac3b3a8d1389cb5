#pragma once

// The translations of the current locale: a list of key and text pairs, downloaded during the start-up
// load (with one fallback: the market's default locale, or "en-us"), written into every UI text whose
// object name is a key, broken into lines for most languages, right to left for Arabic, and answered by
// key for the texts that code shows. Until a list has been downloaded, the list built into the app
// ("Languages/" + locale) answers. Scene singleton; main thread.

#include "engine/Component.h"
#include "engine/Object.h"
#include "platform/Xml.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace ui {
class Text;
}

namespace zelto {

class TextObject {
public:
    std::string Name;
    std::string Translation;

    static constexpr auto xmlFields =
        std::tuple{platform::XmlAttr("Name", &TextObject::Name), platform::XmlText(&TextObject::Translation)};
};

// The translation file: <ArrayOfTextObject><TextObject Name="key">text</TextObject>...</ArrayOfTextObject>
struct TextObjectList {
    std::vector<TextObject> items;

    static constexpr auto xmlFields = std::tuple{platform::XmlList("TextObject", &TextObjectList::items)};
    static engine::Result<TextObjectList> Read(std::span<const uint8_t> bytes);
};

class LanguageController : public engine::Behaviour {
    ENGINE_COMPONENT(LanguageController)

public:
    using FinishedCallback = std::function<void(bool ok)>;

    static LanguageController* Instance() { return _instance; }

    void Awake() override;
    void OnDestroy() override;

    // Downloads the locale's list; onFinished(true) once a list came (or the answer was empty, in which case
    // the built-in list answers), false when neither the locale nor its fallback could be loaded.
    void LoadLanguage(const std::string& locale, FinishedCallback onFinished);
    // "#MISSING#" + key for a key not in the list, "#MISSING#" for an empty text. `isNative`: line breaks
    // become blanks, for the native dialogs.
    std::string GetTranslation(const std::string& name, bool isNative = false);
    void SearchTextComponents();
    // Applies the loaded list to the UI: line breaks, then every text element named after a key.
    void LoadXml();
    // Reads UTF-16 bytes as the list of `locale` and applies it; true when the list came out empty.
    bool LoadString(const std::string& locale, std::span<const uint8_t> content);

    const std::map<int64_t, engine::Ref<ui::Text>>& TextComponents() const { return _textComponents; }
    const std::vector<TextObject>& TextObjects() const { return _textObjects; }
    const std::string& LoadedLocale() const { return _loadedLocale; }
    int PerfectBreakLine() const { return _perfectBreakLine; }

private:
    void DownloadXml(FinishedCallback onFinished);
    void OnXmlAnswer(const std::vector<uint8_t>& bytes, const FinishedCallback& onFinished);
    void OnXmlError(const std::string& message, int status, FinishedCallback onFinished);
    void AddLineBreaks();
    void BreakLines(TextObject& text, size_t count);
    bool NeverBroken(const TextObject& text) const;

    static inline LanguageController* _instance = nullptr;

    std::string _loadedLocale;
    std::map<int64_t, engine::Ref<ui::Text>> _textComponents;
    std::vector<TextObject> _textObjects;
    int _perfectBreakLine = 26;
    std::vector<std::string> _translationsToIgnoreTryAddBreakline;
};

}  // namespace zelto
