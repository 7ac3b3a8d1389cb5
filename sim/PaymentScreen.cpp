/*
 * Stands in front of another activity and keeps only the payment for itself. Call stores a started
 * payment in open_, PayOk or PayFail takes it out again and posts the answer, and TakeMessages
 * hands those posts on together with the inner activity's messages. mutex_ guards open_ here, and
 * posts are made without holding it.
 */
#include "sim/PaymentScreen.h"

#include <utility>

namespace sim {
namespace {

constexpr const char* kObject = "CheckoutObject";
constexpr const char* kMethod = "CheckoutCallback";

}  // namespace

PaymentScreen::PaymentScreen(std::shared_ptr<platform::ActivityBridge> inner)
    : platform::RecordingActivity("sim-phone"), inner_(std::move(inner)) {}

std::string PaymentScreen::Call(const std::string& method, const std::vector<std::string>& arguments) {
    // Without an inner activity every other method answers with an empty string; neither way is it
    // recorded here.
    if (method != "StartPayment") return inner_ ? inner_->Call(method, arguments) : std::string();
    RecordingActivity::Call(method, arguments);
    std::lock_guard lock(mutex_);
    Request request;
    if (arguments.size() > 0) request.amount = arguments[0];
    if (arguments.size() > 1) request.currency = arguments[1];
    if (arguments.size() > 2) request.checkoutId = arguments[2];
    // A second StartPayment before an answer replaces the first request, which then gets no answer
    // of its own.
    open_ = std::move(request);
    return {};
}

std::vector<platform::ActivityBridge::Message> PaymentScreen::TakeMessages(const std::string& object) {
    auto out = RecordingActivity::TakeMessages(object);
    if (inner_) {
        auto more = inner_->TakeMessages(object);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

std::string PaymentScreen::DeviceUniqueIdentifier() const {
    return inner_ ? inner_->DeviceUniqueIdentifier() : RecordingActivity::DeviceUniqueIdentifier();
}

std::optional<PaymentScreen::Request> PaymentScreen::Open() const {
    std::lock_guard lock(mutex_);
    return open_;
}

bool PaymentScreen::PayOk() {
    std::optional<Request> request;
    {
        std::lock_guard lock(mutex_);
        // Taking and clearing under one lock lets a request be answered once: a second PayOk or
        // PayFail finds nothing, posts nothing and returns false.
        request = std::exchange(open_, std::nullopt);
    }
    if (!request) return false;
    Post(kObject, kMethod, "CHECKOUTID:" + request->checkoutId);
    Post(kObject, kMethod, "PAYMENT:TRUE");
    return true;
}

bool PaymentScreen::PayFail() {
    {
        std::lock_guard lock(mutex_);
        if (!std::exchange(open_, std::nullopt)) return false;
    }
    Post(kObject, kMethod, "ERROR_TRANSACTION:The card was declined");
    Post(kObject, kMethod, "PAYMENT:FALSE");
    return true;
}

// Needs no open request and leaves open_ alone, so PayOk or PayFail can still follow.
void PaymentScreen::Say(const std::string& text) {
    Post(kObject, kMethod, text);
}

}  // namespace sim
