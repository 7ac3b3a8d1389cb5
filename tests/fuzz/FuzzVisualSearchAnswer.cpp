// The visual-search service's find answer, read as the client reads it.

#include "tests/fuzz/FuzzWorld.h"
#include "visualsearch/VisualSearchAPI.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(zelto::fuzz::AsText(data, size));
    zelto::VisualSearchAPI client;
    (void)client.ReadFindAnswer(text);
    return 0;
}
