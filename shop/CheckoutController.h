#pragma once

// The hand-over to the native payment screen. No card data passes through the app: the amount, the
// currency and the checkout id (the order's payment session token) go to the app's own activity as
// "StartPayment"; the activity answers with "KEY:VALUE" texts sent to the object "CheckoutObject", each
// raised as a CHECKOUTSTATUS with its value. A lazily made scene singleton, copied from the built-in
// template "checkout/CheckoutObject". Main thread: answers are taken once a frame.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
std::string_view NameOf(CHECKOUTSTATUS status);

struct CardInfoStruct {
    double amount = 0;
    std::string currency;
    std::string checkoutId;
};

class CheckoutController : public engine::Behaviour {
    ENGINE_COMPONENT(CheckoutController)

public:
    static constexpr const char* kTemplate = "checkout/CheckoutObject";
    static constexpr const char* kObjectName = "CheckoutObject";

    // Raised with each answer of the payment screen; subscribers are called in the order they came.
    static inline engine::Event<void(CHECKOUTSTATUS, const std::string&)> OnReceivePaymentStatus;
    // For the trace: "request" with the amount and the currency, "answer" with the key. Never the id.
    static inline engine::Event<void(const std::string& event,
                                     const std::vector<std::pair<std::string, std::string>>& fields)>
        OnReport;

    // The built-in template the scene carries; none in a bare scene, where the controller gets an object
    // of its own.
    static void SetTemplate(engine::GameObject* templateObject);
    // The controller, made from the template (its copy named "CheckoutObject") on first use.
    static CheckoutController* Instance();

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void InitilizeSDK();
    void RequestPayment(double amount, const std::string& currency, const std::string& checkoutId);
    void CheckoutCallback(const std::string& message);
    // The status a key raises and whether its value is passed; none for an unknown key.
    static std::optional<std::pair<CHECKOUTSTATUS, bool>> StatusOfKey(std::string_view key);
    struct Answer {
        std::string key;
        std::optional<CHECKOUTSTATUS> status;  // none for an unknown key
        std::string value;                     // the text between the first and the second colon, where passed
    };
    // One answer text of the payment screen, "KEY:VALUE".
    static Answer ReadAnswer(const std::string& message);

    CardInfoStruct request;
};

}  // namespace zelto
