// The checkout's outside bytes: the map-places suggestions and place details, read as the address fields
// read them, and the payment screen's answer texts; the first byte picks the reader.

#include "catalogue/ApiEcommerceBase.h"
#include "shop/AddressPredictions.h"
#include "shop/CheckoutController.h"
#include "tests/fuzz/FuzzWorld.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int reader = data[0] % 3;
    std::string text(zelto::fuzz::AsText(data + 1, size - 1));
    using zelto::ApiEcommerceBase;
    if (reader == 0) {
        auto read = ApiEcommerceBase::Deserialize<zelto::AutoCompletePredictions>(text, "example.org");
        if (read && read.value()) {
            for (const auto& prediction : read.value()->predictions) {
                (void)zelto::RemoveTags(prediction.BuildPredictionText());
                (void)prediction.City();
            }
        }
    } else if (reader == 1) {
        auto read = ApiEcommerceBase::Deserialize<zelto::PlaceDetails>(text, "example.org");
        if (read) (void)zelto::FindPostalCode(read.value().get());
    } else {
        (void)zelto::CheckoutController::ReadAnswer(text);
    }
    return 0;
}
