#pragma once

// The checkout in the scene "AR": the form (billing fields, the delivery area behind the toggle, the
// privacy consent, the items by delivery kind, the prices, the order button, the loading blocker and an
// error drawer), the address fields' suggestion dropdowns, the time-window drawer's panel, the receipt
// and their views, and the payment controller's built-in template "checkout/CheckoutObject".
// CheckoutTrace writes "checkout" lines (alerts, calls, drawer texts, look-ups), "payment" lines (the
// amount, the currency and the answer keys; never the checkout id) and "receipt" lines, and registers the
// verbs `choose NAME N` (option N of a dropdown, or of the suggestion dropdown under a field) and
// `pay ok|fail`, `pay say "TEXT"` (the payment screen's answers).

#include "engine/Engine.h"
#include "engine/Event.h"
#include "sim/PaymentScreen.h"
#include "sim/SessionScript.h"
#include "sim/Trace.h"

#include <memory>

namespace zelto {
class ShoppingBag;
}

namespace zelto::app {

// Called by the shop's assembly once the bag's screen exists.
void AddCheckout(engine::Scene& scene, engine::GameObject& machine, engine::Transform& canvas, ShoppingBag& bag);

class CheckoutTrace {
public:
    CheckoutTrace(engine::Engine& engine, sim::Trace& trace);
    // The payment screen stands in front of the phone's current activity from here on.
    void Register(sim::SessionRunner& runner);

private:
    engine::Engine& engine_;
    sim::Trace& trace_;
    std::shared_ptr<sim::PaymentScreen> screen_;
    engine::Connection checkout_, payment_, receipt_;
};

}  // namespace zelto::app
