// The retail-item service's answers: the item record and the product group's variants, XML in the
// retailer's namespace (or JSON), read as the e-commerce client reads them. The first byte picks the record.

#include "catalogue/ApiEcommerceBase.h"
#include "catalogue/RetailItemRecords.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace records = zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo;
    zelto::fuzz::FuzzWorld::Get();
    if (size == 0) return 0;
    std::string_view text = zelto::fuzz::AsText(data + 1, size - 1);
    const std::string root(zelto::fuzz::kNamespaceRoot);
    if (data[0] & 1)
        (void)zelto::ApiEcommerceBase::Deserialize<records::GenericProductCommunication>(text, root);
    else
        (void)zelto::ApiEcommerceBase::Deserialize<records::RetailItemComm>(text, root);
    return 0;
}
