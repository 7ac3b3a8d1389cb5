// The support service's deployment setting (Base64 of url;appId;clientId) and the feedback form's
// e-mail rule: neither may crash or hang on any text, however long.

#include "engagement/ChatController.h"
#include "engagement/ZendeskBehaviour.h"
#include "tests/fuzz/FuzzWorld.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(zelto::fuzz::AsText(data, size));
    (void)zelto::ZendeskBehaviour::ParseAuth(text);
    (void)zelto::ChatController::IsValidEmail(text);
    (void)zelto::ChatController::AddBreakline(text);
    return 0;
}
