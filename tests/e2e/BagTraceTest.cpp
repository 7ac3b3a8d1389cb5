#include "tests/e2e/ZeltoProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

// The bag screen played through the scene in the United Kingdom market: a swiped row's remove button,
// the postcode typed a key at a time, the delivery priced at the end of the edit, and the delivery row's
// link opening the bar again.
TEST(BagTraceTest, ASwipedRowGoesAndATypedPostcodeIsLookedUpPricedAndReopenedByItsLink) {
    std::string out;
    ASSERT_EQ(RunScript(std::string(kFirstStart) + "until view LiveView 30s\n"
                                                   "view SettingsView\n"
                                                   "wait 1s\n"
                                                   "tap \"Settings Market\"\n"
                                                   "tap \"item en-gb\"\n"
                                                   "back\n"
                                                   "until view LiveView 30s\n"
                                                   "wait 1s\n"
                                                   "bag add 100221\n"
                                                   "bag add 100173\n"
                                                   "wait 1s\n"
                                                   "tap \"Shopping Bag Open Button\"\n"
                                                   "until view ShoppingBagView 5s\n"
                                                   "wait 1s\n"
                                                   "swipe \"Bag Row 100173\" -300 0 0.3s\n"
                                                   "tap \"Row Remove Button\"\n"
                                                   "wait 1s\n"
                                                   "tap \"Shopping Bag Checkout\"\n"
                                                   "type \"Postcode Field\" \"SW1A 1AA\" open\n"
                                                   "wait 1s\n"
                                                   "submit \"Postcode Field\"\n"
                                                   "until view CheckoutView 5s\n"
                                                   "view ShoppingBagView\n"
                                                   "wait 2s\n"
                                                   "link \"Delivery Label\" 0\n"
                                                   "wait 1s\n",
                        out),
              0)
        << out;
    EXPECT_FALSE(LinesWith(out, "\"title\":\"Your basket<sup>(2)").empty()) << out;
    auto row = LinesWith(out, "\"event\":\"row\"");
    ASSERT_EQ(row.size(), 1u) << out;
    EXPECT_NE(row[0].find("\"product\":\"80263861\",\"remove button\":\"shown\""), std::string::npos) << row[0];
    ASSERT_EQ(LinesWith(out, "\"event\":\"remove\"", "80263861").size(), 1u) << out;

    auto lookups = LinesWith(out, "\"event\":\"lookup\"");
    ASSERT_EQ(lookups.size(), 3u) << out;
    for (size_t i = 0; i < lookups.size(); ++i)
        EXPECT_NE(lookups[i].find("\"length\":\"" + std::to_string(6 + i) + "\""), std::string::npos) << lookups[i];
    EXPECT_EQ(LinesWith(out, "demo-places-key").size(), 0u) << "the key is never traced";
    auto delivery = LinesWith(out, "\"event\":\"delivery\"");
    ASSERT_EQ(delivery.size(), 1u) << out;
    EXPECT_NE(delivery[0].find("\"postcode\":\"SW1A 1AA\",\"price\":\"9.95\""), std::string::npos) << delivery[0];
    ASSERT_EQ(LinesWith(out, "\"event\":\"checkout\"").size(), 1u) << out;
    // The bar opened twice: by the checkout without a postcode and by the link.
    EXPECT_EQ(LinesWith(out, "\"event\":\"postcode bar\"").size(), 2u) << out;
}

}  // namespace
}  // namespace zelto::test
