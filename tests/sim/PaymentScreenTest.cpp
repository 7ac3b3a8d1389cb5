/*
 * Puts a PaymentScreen in front of a RecordingActivity and checks which of the two receives each
 * call and message. StartPayment opens a request, PayOk or PayFail answers it, and other calls and
 * messages pass through to or from the activity behind.
 */
#include "sim/PaymentScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Taking the messages also removes them: the second use below expects only what was posted since
// the first.
std::vector<std::string> Answers(sim::PaymentScreen& screen) {
    std::vector<std::string> out;
    for (const auto& m : screen.TakeMessages("CheckoutObject")) {
        EXPECT_EQ(m.method, "CheckoutCallback");
        out.push_back(m.argument);
    }
    return out;
}

TEST(PaymentScreenTest, ScriptedAnswersFollowTheOpenRequestAndOtherCallsGoToTheActivityBehind) {
    auto behind = std::make_shared<platform::RecordingActivity>("phone-7");
    behind->answer = [](const std::string& method, const std::vector<std::string>&) {
        return method == "CheckBluetooth" ? std::string("true") : std::string();
    };
    sim::PaymentScreen screen(behind);
    EXPECT_FALSE(screen.PayOk()) << "nothing to pay before StartPayment";
    EXPECT_EQ(screen.Call("CheckBluetooth", {}), "true");
    EXPECT_EQ(screen.DeviceUniqueIdentifier(), "phone-7");
    behind->Post("NearbyDevices", "OnFoundDevice", "{}");

    screen.Call("StartPayment", {"731.00", "GBP", "tok-9"});
    ASSERT_TRUE(screen.Open());
    EXPECT_EQ(screen.Open()->amount, "731.00");
    EXPECT_TRUE(screen.PayOk());
    EXPECT_FALSE(screen.Open()) << "paying closes the screen";
    EXPECT_EQ(Answers(screen), (std::vector<std::string>{"CHECKOUTID:tok-9", "PAYMENT:TRUE"}));
    EXPECT_EQ(screen.TakeMessages("NearbyDevices").size(), 1u) << "the activity behind keeps its own messages";

    screen.Call("StartPayment", {"1.00", "GBP", "tok-10"});
    EXPECT_TRUE(screen.PayFail());
    // Say posts its text as given, so the second colon must survive.
    screen.Say("TRANSACTIONID:a:b");
    EXPECT_EQ(Answers(screen), (std::vector<std::string>{"ERROR_TRANSACTION:The card was declined", "PAYMENT:FALSE",
                                                         "TRANSACTIONID:a:b"}));
    // One recorded call, although StartPayment ran twice; asking for the device identifier doesn't
    // count as a call either.
    ASSERT_EQ(behind->calls().size(), 1u) << "StartPayment stays on the payment screen";
    EXPECT_EQ(behind->calls()[0].method, "CheckBluetooth");
}

}  // namespace
