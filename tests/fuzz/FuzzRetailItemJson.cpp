// The alternative product service's JSON answer, read as the retail-item client reads it and converted
// into a retail-item record, with its texts split as the product page splits them.

#include "catalogue/ApiEcommerce.h"
#include "catalogue/ApiEcommerceBase.h"
#include "catalogue/RetailItemRecords.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelto::fuzz::FuzzWorld::Get();
    std::string_view text = zelto::fuzz::AsText(data, size);
    auto read = zelto::ApiEcommerceBase::Deserialize<zelto::ApiEcommerce::ProductInfoResult>(
        text, std::string(zelto::fuzz::kNamespaceRoot));
    if (!read || !read.value() || !read.value()->Product) return 0;
    auto record = zelto::ApiEcommerce::Convert(*read.value(), "Care");
    FUZZ_CHECK(record != nullptr);
    (void)zelto::ApiEcommerce::StripParams(std::string(text));
    (void)zelto::ApiEcommerce::StripParamsToList(std::string(text));
    return 0;
}
