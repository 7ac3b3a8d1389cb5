/*
 * Checks how the room component picks a product for a layout item and how its table of category
 * rows follows the market. The fixture publishes a small catalogue as the product store. An item's
 * type is matched against the tags of a row, and the row's catalogue id leads to the candidate
 * products. The pick itself is not returned, so the tests read it from captured log lines and from
 * the gathered series. The later tests change the settings and let SetupMapping rebuild the rows.
 */
#include "roomdesign/RuderovER.h"

#include "catalogue/ApiV2.h"
#include "catalogue/ProductStore.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

using Archilogic::Furniture;

// The choice of a product for a layout item, on a store of two chairs and three tables; without product
// placement in the scene the choice ends after the pick, which the log names.
class FurnishChoiceTest : public ::testing::Test {
protected:
    // The new api object must be in place before the store is published to it. The mapping rows
    // are set after the scene has loaded, so they are the ones the tests work with.
    FurnishChoiceTest() {
        previous_ = WebAPI::Instance().api;
        WebAPI::Instance().api = std::make_shared<ApiV2>();
        // The bounding box is JSON text inside a JSON string, hence the escaped quotes. Its sizes
        // are in millimetres: a width of 2400 is a table 2.4 m wide, and the depth is 800
        // throughout.
        auto product = [](const char* id, const char* type, const char* name, int category, int width) {
            return std::string(R"({"ProductId":")") + id + R"(","ProductTypeName":")" + type + R"(","ProductName":")" +
                   name + R"(","CategoryIdList":[)" + std::to_string(category) +
                   R"(],"LatestAsset":{"Url":"m.glb","AssetInfo":[{"Key":"AABB","Value":"{\"minX\":0,\"maxX\":)" +
                   std::to_string(width) + R"(,\"minZ\":0,\"maxZ\":800}"}]}})";
        };
        auto catalogue = ParseCatalogue(
            R"({"Categories":[{"CategoryId":1,"CatalogueId":"tables"},{"CategoryId":2,"CatalogueId":"chairs"}],)"
            R"("Products":[)" +
            product("c1", "Chair one", "Sittra", 2, 450) + "," + product("c2", "Chair two", "Kantor", 2, 450) + "," +
            product("t1", "Table wide", "Bordso", 1, 2400) + "," + product("t2", "Table wider", "Kvarta", 1, 2600) +
            "," + product("t3", "Table widest", "Mattby", 1, 2800) + "]}");
        EXPECT_TRUE(catalogue) << catalogue.error().message;
        WebAPI::Instance().api->PublishStore(BuildProductStore(catalogue.value(), false));
        room = s.Create("RuderovER").AddComponent<RuderovER>();
        s.Load();
        // Each row pairs its tags with a catalogue id that must equal a CatalogueId in the store
        // above, or the row would find no products.
        room->productCategoryMappings = {
            {{"dining_table", "table", "6P", "4P"}, "tables"}, {{"table"}, "tables"}, {{"dining_chair"}, "chairs"}};
    }
    ~FurnishChoiceTest() override { WebAPI::Instance().api = previous_; }

    // Builds an item whose box is a metres wide and 1 m in the other two directions, so the width
    // alone decides whether a product fits.
    static Furniture Item(const std::string& type, double a) {
        Furniture f;
        f.type = type;
        f.shape = std::make_shared<Box>(a, 1.0, 1.0, "box");
        return f;
    }

    SteppedScene s;
    RuderovER* room = nullptr;
    std::shared_ptr<ApiV2> previous_;
};

TEST_F(FurnishChoiceTest, ChairsTakeTheFirstCandidateAndOtherItemsDrawUntilTheFootprintFits) {
    LogCapture log;
    auto chair = Item("dining_chair", 0.5);
    room->ProcessProductResult(&chair, 0, false, nullptr);
    EXPECT_TRUE(log.Contains("Found 1 products: Chair one"));
    // The chair is taken without any draw, so the search line must not appear at all.
    EXPECT_EQ(log.Count("Searching for an item with an AABB"), 0u);

    // None of the tables (2.4 m to 2.8 m wide) fits a 1 m box: five draws, and the fifth is taken.
    log.Clear();
    auto table = Item("dining_table", 1.0);
    room->ProcessProductResult(&table, 1, true, nullptr);
    EXPECT_EQ(log.Count("Searching for an item with an AABB"), 5u);
    // The tags are the item's type followed by the type of its shape.
    EXPECT_TRUE(log.Contains("Furnish product dining_table: Tags: dining_table, box"));

    // Every table fits 3 m: the first draw is taken.
    log.Clear();
    auto roomy = Item("dining_table", 3.0);
    room->ProcessProductResult(&roomy, 2, true, nullptr);
    EXPECT_EQ(log.Count("Searching for an item with an AABB"), 1u);
    EXPECT_EQ(room->productSeries.count("Sittra"), 1u) << "the candidates' series are gathered";
    // The series are keyed by product name. Bordso must be present whichever table was drawn,
    // because the candidates are gathered and not just the pick. Sittra remains from the chair
    // call, so the set grows from call to call.
    EXPECT_EQ(room->productSeries.count("Bordso"), 1u);
}

TEST_F(FurnishChoiceTest, SkippedItemsPlaceNothingAndAnItemWithoutARowIsWarnedAbout) {
    LogCapture log;
    auto circulation = Item("__circulation-area__", 1);
    // The box is wide enough for every table in the store, so the lock is what stops this item and
    // not its size.
    auto locked = Item("dining_table", 3);
    locked.customData = Archilogic::CustomData("yes");
    auto tv = Item("tv", 1);
    room->ProcessProductResult(&circulation, 0, true, nullptr);
    room->ProcessProductResult(&locked, 1, true, nullptr);
    EXPECT_FALSE(log.Contains("Furnish product"));
    room->ProcessProductResult(&tv, 2, true, nullptr);
    // No row carries the tag tv, so the item ends in a warning, logged once.
    EXPECT_EQ(log.Count(engine::LogType::Warning, "No productmapping match found for: tv"), 1u);
    // A null item is reported as an error in the log, and the call returns normally.
    room->ProcessProductResult(nullptr, 3, true, nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Error, "Error ProcessResult"), 1u);
}

// Rows that exist switch room design on, and an empty table hides the entry object and ends the
// mode.
TEST_F(FurnishChoiceTest, TheCategoryTableFollowsTheMarketAndAMarketWithoutOneHasNoRoomDesign) {
    struct Case {
        ServiceType type;
        size_t rows;
        std::vector<std::string> seventeenth;  // the tags of the 17th row
    };
    std::vector<Case> cases{
        {ServiceType::KYV, 19, {"task_chair"}}, {ServiceType::VUZ, 20, {"task_chair"}}, {ServiceType::TURKEY, 0, {}}};
    auto& entry = s.Create("DesignAssistant");
    room->DesignAssistant = &entry;
    // The lists must have exactly as many ids as the market's table has rows, 19 and 20; a list of
    // another length leaves the table empty.
    room->kyvCategoryIds = std::vector<std::string>(19, "tables");
    room->vuzCategoryIds = std::vector<std::string>(20, "chairs");
    for (const auto& c : cases) {
        auto settings = std::make_shared<RuvoSettings>();
        Ruvo::Api::Settings::Locale market;
        market.LocaleName = "en-us";
        market.ServiceType = c.type;
        settings->Locales = std::vector<Ruvo::Api::Settings::Locale>{market};
        WebAPI::Instance().api->SetSettings(settings);
        // Both flags are switched on again before each case, so a false afterwards can only come
        // from SetupMapping.
        entry.SetActive(true);
        room->autofurnishModeActive = true;
        room->SetupMapping();
        ASSERT_EQ(room->productCategoryMappings.size(), c.rows) << static_cast<int>(c.type);
        // The market without rows has no 17th row to look at, so the index is guarded.
        if (c.rows) {
            EXPECT_EQ(room->productCategoryMappings[16].tags, c.seventeenth) << static_cast<int>(c.type);
        }
        EXPECT_EQ(entry.activeSelf(), c.rows > 0) << static_cast<int>(c.type);
        EXPECT_EQ(room->autofurnishModeActive, c.rows > 0) << static_cast<int>(c.type);
    }
    // Checked after the last market, which has no rows, so the translations do not depend on a
    // category table being present.
    EXPECT_EQ(room->WarningAndErrorTranslations.at("error_3"), "roomsets_warning_8");
}

// The categories come from the deployment resource; a market kind it gives no full list for, or a run
// without it, has no room design.
TEST_F(FurnishChoiceTest, TheCategoriesAreTheDeploymentResourcesAndAKindWithoutThemHasNoRoomDesign) {
    LogCapture log;
    // Publishes settings with a single locale, so the service type passed in is the market that
    // SetupMapping sees.
    auto market = [](ServiceType type) {
        auto settings = std::make_shared<RuvoSettings>();
        Ruvo::Api::Settings::Locale locale;
        locale.LocaleName = "en-us";
        locale.ServiceType = type;
        settings->Locales = std::vector<Ruvo::Api::Settings::Locale>{locale};
        WebAPI::Instance().api->SetSettings(settings);
    };
    std::string kyv;
    // Builds 19 quoted ids separated by commas, with tables at index 1 and the filler k elsewhere.
    // That gives one row which leads to real products in the store.
    for (int i = 0; i < 19; ++i) kyv += std::string(kyv.empty() ? "" : ",") + "\"" + (i == 1 ? "tables" : "k") + "\"";
    // KYV gets a full list, while VUZ gets one id where its table has 20 rows. A short list is
    // refused as a whole and not used for the rows it could fill.
    s.WriteResource("roomdesign.json",
                    R"({"KYV":{"Categories":[)" + kyv + R"(],"ChairCategories":[25219]},"VUZ":{"Categories":["v"]}})");
    auto* deployed = s.Create("Deployed RuderovER").AddComponent<RuderovER>();
    market(ServiceType::KYV);
    deployed->SetupMapping();
    ASSERT_EQ(deployed->productCategoryMappings.size(), 19u);
    EXPECT_EQ(deployed->productCategoryMappings[1].catalogueId, "tables");
    // Follows a row through to the store: the id tables leads to the three table products.
    EXPECT_EQ(deployed->ProductsOfRow(deployed->productCategoryMappings[1]).size(), 3u);
    market(ServiceType::VUZ);
    deployed->SetupMapping();
    // The 19 rows of the previous market must be gone, or the new market would go on using them.
    EXPECT_TRUE(deployed->productCategoryMappings.empty());
    EXPECT_EQ(log.Count(engine::LogType::Error,
                        "The catalogue categories of VUZ markets are 1, not the table's 20 rows: no room design"),
              1u);

    s.WriteResource("roomdesign.json", "");
    log.Clear();
    // A new component is used, so no categories from the earlier resource can be left in it.
    auto* bare = s.Create("Bare RuderovER").AddComponent<RuderovER>();
    market(ServiceType::KYV);
    bare->SetupMapping();
    EXPECT_TRUE(bare->productCategoryMappings.empty());
    // The log was cleared above, so this one error belongs to the empty resource alone.
    EXPECT_EQ(log.Count(engine::LogType::Error, "The resource roomdesign does not read"), 1u);
}

}  // namespace
}  // namespace zelto::test
