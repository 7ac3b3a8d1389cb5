// The visual-search vendor's token answer, read as the visual search reads it.

#include "platform/Json.h"
#include "tests/fuzz/FuzzWorld.h"
#include "visualsearch/VisualSearchAPI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelto::fuzz::FuzzWorld::Get();
    (void)platform::FromJson<zelto::VSAuthenticateResponse>(zelto::fuzz::AsText(data, size));
    return 0;
}
