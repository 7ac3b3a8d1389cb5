/*
 * Carries payment requests to the native activity and turns its text answers into status events. A
 * request is stored, reported and passed on as "StartPayment"; answers come back as messages
 * addressed to the object's name, which Update collects and CheckoutCallback parses and raises to
 * the listeners. One instance serves the scene, found or created on demand by Instance and shared
 * through a file-level pointer that Awake sets and OnDestroy clears. The object's name therefore
 * has to stay kObjectName, or answers no longer reach it.
 */
#include "shop/CheckoutController.h"

#include "core/Debug.h"
#include "core/LogRedaction.h"
#include "engine/Engine.h"
#include "engine/Instantiate.h"
#include "engine/StaticResets.h"
#include "platform/ActivityBridge.h"

#include <cstdio>

namespace zelto {
namespace {

CheckoutController* gInstance = nullptr;
// When set, Instance clones this object instead of building a bare one.
engine::Ref<engine::GameObject> gTemplate;

// The constant exists for its initialiser, which registers the reset of both statics.
[[maybe_unused]] const bool kStaticsReset = engine::StaticResets::Add([] {
    gInstance = nullptr;
    gTemplate = nullptr;
});

// Rounds to two decimals, so 12.5 becomes "12.50".
std::string Amount(double amount) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

}  // namespace

std::string_view NameOf(CHECKOUTSTATUS status) {
    switch (status) {
        case CHECKOUTSTATUS::ERROR_CHECKOUTID:
            return "ERROR_CHECKOUTID";
        case CHECKOUTSTATUS::CHECKOUTID:
            return "CHECKOUTID";
        case CHECKOUTSTATUS::ERROR_TRANSACTION:
            return "ERROR_TRANSACTION";
        case CHECKOUTSTATUS::TRANSACTIONID:
            return "TRANSACTIONID";
        case CHECKOUTSTATUS::ERROR_TRANSACTION_STR:
            return "ERROR_TRANSACTION_STR";
        case CHECKOUTSTATUS::CHECKOUTYPE:
            return "CHECKOUTYPE";
        case CHECKOUTSTATUS::ERROR_INVALID_CHECKOUTID:
            return "ERROR_INVALID_CHECKOUTID";
        case CHECKOUTSTATUS::ERROR_INVALID_RES_PATH:
            return "ERROR_INVALID_RES_PATH";
        case CHECKOUTSTATUS::PAYMENT:
            return "PAYMENT";
    }
    // Reached only by a value outside the listed enumerators.
    return "";
}

void CheckoutController::SetTemplate(engine::GameObject* templateObject) {
    gTemplate = templateObject;
}

CheckoutController* CheckoutController::Instance() {
    if (gInstance) return gInstance;
    engine::Scene& scene = engine::Engine::Current().scene();
    engine::GameObject* object = nullptr;
    if (gTemplate) {
        object = &engine::Instantiate(*gTemplate);
        object->SetActive(true);
    } else {
        object = &scene.CreateGameObject(kObjectName);
    }
    // The native side sends its answers to this name.
    object->SetName(kObjectName);
    // Awake takes gInstance itself if it runs once the name is set, so each step first checks
    // whether it is still empty. A clone that already has the component keeps it; otherwise one is
    // added.
    if (!gInstance) gInstance = object->GetComponent<CheckoutController>();
    if (!gInstance) gInstance = object->AddComponent<CheckoutController>();
    return gInstance;
}

void CheckoutController::Awake() {
    // Only the scene's copy takes the native side's answers: the template never does.
    if (!gInstance && gameObject().name() == kObjectName) gInstance = this;
}

void CheckoutController::OnDestroy() {
    // The pointer is raw, so it must not outlive the object; another copy's destruction leaves it
    // alone.
    if (gInstance == this) gInstance = nullptr;
}

void CheckoutController::InitilizeSDK() {
    Debug::Log()("PaymentSDK started");
}

void CheckoutController::RequestPayment(double amount, const std::string& currency, const std::string& checkoutId) {
    request = CardInfoStruct{amount, currency, checkoutId};
    // The checkout id is left out of the report because it is the session's token.
    OnReport.Raise("request", {{"amount", Amount(amount)}, {"currency", currency}});
    // With no activity the request is still stored and reported, but nothing is started.
    if (auto* activity = platform::ActivityBridge::Current())
        activity->Call("StartPayment", {Amount(amount), currency, checkoutId});
}

// The flag tells whether the key's value is passed on; for error keys it is false, so their text
// is dropped. Matching is exact, and an unknown key gives no status.
std::optional<std::pair<CHECKOUTSTATUS, bool>> CheckoutController::StatusOfKey(std::string_view key) {
    using S = CHECKOUTSTATUS;
    if (key == "PAYMENT") return std::pair{S::PAYMENT, true};
    if (key == "TRANSACTIONID") return std::pair{S::TRANSACTIONID, true};
    if (key == "CHECKOUTID") return std::pair{S::CHECKOUTID, true};
    if (key == "CHECKOUTYPE") return std::pair{S::CHECKOUTYPE, true};
    // Both keys give the same status, so listeners can't tell them apart.
    if (key == "ERROR_TRANSACTION" || key == "ERROR_TRANSACTION_STR") return std::pair{S::ERROR_TRANSACTION, false};
    if (key == "ERROR_INVALID_CHECKOUTID") return std::pair{S::ERROR_INVALID_CHECKOUTID, false};
    if (key == "ERROR_INVALID_RES_PATH") return std::pair{S::ERROR_INVALID_RES_PATH, false};
    if (key == "ERROR_CHECKOUTID") return std::pair{S::ERROR_CHECKOUTID, false};
    return std::nullopt;
}

void CheckoutController::CheckoutCallback(const std::string& message) {
    Answer answer = ReadAnswer(message);
    // The checkout id is the payment session's token: its value is not logged.
    std::string logged = message;
    // The value starts just after the key and its colon: in "CHECKOUTID:abc" the key has 10
    // characters, so 3 are replaced from position 11.
    if (answer.status == CHECKOUTSTATUS::CHECKOUTID && !answer.value.empty())
        logged.replace(answer.key.size() + 1, answer.value.size(), kNotShown);
    Debug::Log()("OnCallFromPlugin is called with message: " + logged);
    // Without listeners the answer is logged but neither reported nor kept.
    if (OnReceivePaymentStatus.empty()) return;
    OnReport.Raise("answer", {{"key", answer.key}});
    // An unknown key is reported above but raises no status.
    if (answer.status) OnReceivePaymentStatus.Raise(*answer.status, answer.value);
}

CheckoutController::Answer CheckoutController::ReadAnswer(const std::string& message) {
    Answer answer;
    size_t first = message.find(':');
    // Without a colon the whole message is the key.
    answer.key = message.substr(0, first);
    auto status = StatusOfKey(answer.key);
    if (!status) return answer;
    answer.status = status->first;
    if (status->second && first != std::string::npos) {
        size_t second = message.find(':', first + 1);
        // The value ends at a second colon: "TRANSACTIONID:42:x" gives "42".
        answer.value = message.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    }
    return answer;
}

// The activity's answers to this object, as the engine delivers them: on the main thread, once a frame.
void CheckoutController::Update() {
    auto* activity = platform::ActivityBridge::Current();
    if (!activity) return;
    // A listener may destroy this object while an answer is handled; the reference then turns
    // empty and the loop stops before touching it again.
    engine::Ref<CheckoutController> self = this;
    for (const auto& m : activity->TakeMessages(gameObject().name())) {
        if (!self) return;
        if (m.method == "CheckoutCallback") CheckoutCallback(m.argument);
    }
}

}  // namespace zelto
