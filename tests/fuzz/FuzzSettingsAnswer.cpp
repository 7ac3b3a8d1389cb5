// The settings answer: Base64 text enciphered with the run's key pair, deciphered and mapped into the
// market settings as the start-up load does. An input that starts with '{' is taken as the plain JSON and
// enciphered first, so the mapping is reached by mutations that a cipher would otherwise swallow.

#include "catalogue/RijndaelManagedEncryption.h"
#include "catalogue/RuvoSettings.h"
#include "platform/Json.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zelto;
    fuzz::FuzzWorld::Get();
    std::string answer(fuzz::AsText(data, size));
    if (!answer.empty() && answer.front() == '{') {
        auto sealed = RijndaelManagedEncryption::EncryptRijndael(answer);
        FUZZ_CHECK(sealed);
        answer = sealed.value();
    }
    auto text = RijndaelManagedEncryption::DecryptRijndael(answer);
    if (!text || text->empty() || text.value() == "null") return 0;
    RuvoSettings settings;
    if (!platform::FromJsonInto(text.value(), settings)) return 0;
    if (settings.Locales)
        for (const auto& market : *settings.Locales) (void)settings.GetSettingLocale(market.LocaleName);
    (void)settings.GetSettingLocale();
    (void)platform::ToJson(settings);
    return 0;
}
