#pragma once

// The hand-over to the native payment screen, whose answers arrive as CHECKOUTSTATUS values. First form:
// the answer event; the hand-over comes with the checkout.

#include "engine/Event.h"

#include <string>

namespace zelto {

enum class CHECKOUTSTATUS {
    ERROR_CHECKOUTID = 0,
    CHECKOUTID = 1,
    ERROR_TRANSACTION = 2,
    TRANSACTIONID = 3,
    ERROR_TRANSACTION_STR = 4,
    CHECKOUTYPE = 5,
    ERROR_INVALID_CHECKOUTID = 6,
    ERROR_INVALID_RES_PATH = 7,
    PAYMENT = 8,
};

class CheckoutController {
public:
    // Raised with each answer of the payment screen.
    static inline engine::Event<void(CHECKOUTSTATUS, const std::string&)> OnReceivePaymentStatus;
};

}  // namespace zelto
