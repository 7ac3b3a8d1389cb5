#pragma once

// The native payment screen of the simulated phone: the app's activity as the checkout sees it. It takes
// "StartPayment" (amount, currency, checkout id) and opens; a script then answers it as the user would
// (`pay ok`, `pay fail`, `pay say "TEXT"`), each answer a "KEY:VALUE" text to the object "CheckoutObject".
// Every other method and message goes to the activity it stands in front of (nearby discovery's).
// Any thread.

#include "platform/ActivityBridge.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class PaymentScreen : public platform::RecordingActivity {
public:
    struct Request {
        std::string amount, currency, checkoutId;
    };

    explicit PaymentScreen(std::shared_ptr<platform::ActivityBridge> inner = nullptr);

    std::string Call(const std::string& method, const std::vector<std::string>& arguments) override;
    std::vector<Message> TakeMessages(const std::string& object) override;
    std::string DeviceUniqueIdentifier() const override;

    // The request on the open screen; none while closed.
    std::optional<Request> Open() const;
    // The user paid: the checkout id, then the payment's end with "TRUE"; the screen closes.
    bool PayOk();
    // The card was declined: a transaction error, then the payment's end with "FALSE"; the screen closes.
    bool PayFail();
    // Any answer text as the activity would send it.
    void Say(const std::string& text);

private:
    std::shared_ptr<platform::ActivityBridge> inner_;
    mutable std::mutex mutex_;
    std::optional<Request> open_;
};

}  // namespace sim
