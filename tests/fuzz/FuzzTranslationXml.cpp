// The translation file: UTF-16 XML with root ArrayOfTextObject, read as the language controller reads a
// downloaded one (decoded text first) and as the built-in ones are read (bytes).

#include "catalogue/LanguageController.h"
#include "platform/TextEncoding.h"
#include "platform/Xml.h"
#include "tests/fuzz/FuzzWorld.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelto::fuzz::FuzzWorld::Get();
    std::vector<uint8_t> bytes(data, data + size);
    (void)zelto::TextObjectList::Read(bytes);
    std::string text = platform::DecodeText(bytes);
    (void)platform::FromXmlText<zelto::TextObjectList>(text, {"ArrayOfTextObject"});
    (void)platform::Utf16ToUtf8(bytes, false);
    return 0;
}
