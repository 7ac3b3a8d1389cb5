// The sales-order service's answers and the bag's stored session: the order, the session context, the
// time windows and the error lists as the sales-order client reads them, and the stored string array as
// the bag reads it back. The first byte picks the reader.

#include "catalogue/ApiEcommerceBase.h"
#include "shop/SalesOrderRecords.h"
#include "shop/StoredStringArray.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace so = zelto::Api::Ecommerce::SalesOrder;
    using zelto::ApiEcommerceBase;
    zelto::fuzz::FuzzWorld::Get();
    if (size == 0) return 0;
    std::string_view text = zelto::fuzz::AsText(data + 1, size - 1);
    const std::string root(zelto::fuzz::kNamespaceRoot);
    switch (data[0] % 6) {
        case 0:
            (void)ApiEcommerceBase::Deserialize<so::SalesOrderGet>(text, root);
            break;
        case 1:
            (void)ApiEcommerceBase::Deserialize<so::SessionContext>(text, root);
            break;
        case 2:
            (void)ApiEcommerceBase::Deserialize<so::DeliveryTimeWindowList>(text, root);
            break;
        case 3:
            (void)ApiEcommerceBase::Deserialize<so::ErrorList>(text, root);
            break;
        case 4:
            (void)ApiEcommerceBase::Deserialize<so::SalesOrder>(text, root);
            break;
        default:
            (void)zelto::StoredStringArray::Decode(text, "SalesOrderUserIdTEST");
            break;
    }
    return 0;
}
