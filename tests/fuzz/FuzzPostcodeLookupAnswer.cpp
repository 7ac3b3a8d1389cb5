// The map-places lookup answer, read as the bag's postcode bar reads it; the first byte splits the
// typed text from the answer.

#include "shop/ShoppingBag.h"
#include "tests/fuzz/FuzzWorld.h"

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(zelto::fuzz::AsText(data, size));
    size_t split = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % (text.size());
    std::string typed = text.substr(text.empty() ? 0 : 1, split);
    std::string body = text.substr(std::min(text.size(), split + 1));
    (void)zelto::ShoppingBag::ReadPostalCodeAnswer(typed, body);
    return 0;
}
