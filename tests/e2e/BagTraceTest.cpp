#include "tests/e2e/ZeltoProcess.h"

#include "tests/support/TempDataDir.h"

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
    EXPECT_FALSE(LinesWith(out, "\"title\":\"Your basket(2)").empty()) << out;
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

// The edit panel in the scene: the row's edit button fills it, the picker in its bag form offers the
// other colour, and confirming swaps the line (the old one to 0, the new item added); the row's own
// field sends the typed number's absolute value.
TEST(BagTraceTest, TheEditPanelSwapsAVariantAndTheRowFieldSendsTheAbsoluteQuantity) {
    std::string out;
    ASSERT_EQ(RunScript(std::string(kFirstStart) + "until view LiveView 30s\n"
                                                   "wait 2s\n"
                                                   "bag add 100221\n"
                                                   "wait 1s\n"
                                                   "tap \"Shopping Bag Open Button\"\n"
                                                   "until view ShoppingBagView 5s\n"
                                                   "wait 1s\n"
                                                   "type \"Row Quantity Field\" \"-3\"\n"
                                                   "wait 1s\n"
                                                   "tap \"Row Edit Button\"\n"
                                                   "wait 1s\n"
                                                   "tap \"Edit Variant Current\"\n"
                                                   "wait 1s\n"
                                                   "tap \"item Black/Vessla dark blue\"\n"
                                                   "wait 1s\n"
                                                   "tap \"Edit Panel Confirm\"\n"
                                                   "wait 2s\n",
                        out),
              0)
        << out;
    ASSERT_EQ(LinesWith(out, "\"event\":\"change\"", "\"product\":\"20297731\",\"quantity\":\"3\"").size(), 1u) << out;
    auto panel = LinesWith(out, "\"event\":\"edit panel\"");
    ASSERT_EQ(panel.size(), 1u) << out;
    EXPECT_NE(panel[0].find("\"quantity\":\"3\",\"price\":\"$267\""), std::string::npos) << panel[0];
    ASSERT_EQ(LinesWith(out, "\"event\":\"variant\"", "40297735").size(), 1u) << out;
    auto swap = out.substr(out.find("\"event\":\"variant\""));
    auto removed = swap.find("\"event\":\"remove\",\"product\":\"20297731\"");
    auto added = swap.find("\"event\":\"add\",\"product\":\"40297735\",\"quantity\":\"3\"");
    ASSERT_NE(removed, std::string::npos) << out;
    ASSERT_NE(added, std::string::npos) << out;
    EXPECT_LT(removed, added);
}

// The shipped session of the bag's error drawer: an undeliverable postcode opens the drawer, its review
// button closes it, and the bag still takes the checkout tap that follows.
TEST(BagTraceTest, TheBagTakesTouchesAgainOnceItsErrorDrawerHasGone) {
    TempDataDir resources("resources"), data("data");
    std::string out;
    ASSERT_EQ(RunZelto({"run", "--resources", resources.path().string(), "--data", data.path().string(), "--script",
                        std::string(ZELTO_SIM_DIR) + "/scripts/bag-errors.session", "--local-backend"},
                       out),
              0)
        << out;
    auto drawer = LinesWith(out, "\"event\":\"drawer\"");
    ASSERT_EQ(drawer.size(), 1u) << out;
    EXPECT_NE(drawer[0].find("1 Items are not available to buy online."), std::string::npos) << drawer[0];
    // The bar opened by both checkout taps, the second after the drawer had gone.
    EXPECT_EQ(LinesWith(out, "\"event\":\"postcode bar\"").size(), 2u) << out;
    ASSERT_EQ(LinesWith(out, "\"event\":\"checkout\"").size(), 1u) << out;
}

}  // namespace
}  // namespace zelto::test
