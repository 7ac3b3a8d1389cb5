/*
 * Follows a smart suggestion from the offer on a placed table to the chairs set around it.
 * TestCTA, or OnHooverPicked in hover mode, decides whether the button shows; ShowSmartSuggestions
 * fills up to three tiles; Suggest locks the table for the time of the request, draws a temporary
 * outline around it and sends the furniture list through room design. The tests read the posted
 * request and then check that the temporary lock, outline and parent are undone. They need an
 * active table and a TestCTA before the panel is opened. The table of chairs itself is parsed and
 * checked at the end.
 */
#include "roomdesign/SmartSuggestionsController.h"

#include "catalogue/ApiV2.h"
#include "catalogue/ProductStore.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/App.h"
#include "placement/UniqueObjectRoot.h"
#include "roomdesign/CustomizeableSlider.h"
#include "roomdesign/RuderovER.h"
#include "roomdesign/RuderoverSlider.h"
#include "roomdesign/SSView.h"
#include "roomdesign/SSWaitingView.h"
#include "ui/Slider.h"

#include "tests/ar/RoomsFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <iterator>

#include <fstream>

#include <memory>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// The backslashes are part of the raw text: the box is JSON inside a JSON string value, and its
// quotes must still be escaped there. In millimetres it is 1200 wide, 750 high and 800 deep.
constexpr const char* kBox = R"({\"minX\":-600,\"maxX\":600,\"minY\":0,\"maxY\":750,\"minZ\":-400,\"maxZ\":400})";

// Writes one catalogue entry as JSON. With neither a model nor a box the entry has no LatestAsset
// at all; with a box alone it would have an empty model address.
std::string Product(const std::string& id, const std::string& design, bool asset, bool box) {
    std::string json = R"({"ProductId":"p)" + id + R"(","GlobalProductId":")" + id + R"(","ValidDesignText":")" +
                       design + R"(","CategoryIdList":[221])";
    if (asset || box) {
        json += R"(,"LatestAsset":{"Url":")" + std::string(asset ? "m.glb" : "") + R"(","AssetInfo":[)";
        if (box) json += std::string(R"({"Key":"AABB","Value":")") + kBox + R"("})";
        json += "]}";
    }
    return json + "}";
}

// Smart suggestions on the saved-rooms scene, with room design and its customisation rows, over a store
// of tables and chairs. Products are placed as containers under the placement root, which is also the
// room-design parent. No furnishing service is set, so a request is seen only as posted.
class SmartSuggestionsTest : public ::testing::Test {
protected:
    SmartSuggestionsTest() {
        // The WebAPI instance is shared by the whole process, so the service in place is kept here
        // and put back by the destructor. Without that, a later test would see this fixture's
        // store.
        previous_ = WebAPI::Instance().api;
        WebAPI::Instance().api = std::make_shared<ApiV2>();
        // Tables 1 to 4 differ in one thing each test needs: 3 has no box and 4 has a design text
        // that hides the button. Chairs 2 and 5 have models, while chair 3 is in the store without
        // one.
        std::vector<std::string> products{
            Product("10000001", "Oak veneer", true, true),  Product("10000002", "Oak veneer", true, true),
            Product("10000003", "Oak veneer", true, false), Product("10000004", "Quimsel oak", true, true),
            Product("20000002", "Chair", true, true),       Product("20000003", "Chair without model", false, false),
            Product("20000005", "Chair", true, true),
        };
        std::string list;
        for (const auto& p : products) list += (list.empty() ? "" : ",") + p;
        auto catalogue = ParseCatalogue(R"({"Categories":[],"Products":[)" + list + "]}");
        EXPECT_TRUE(catalogue) << catalogue.error().message;
        WebAPI::Instance().api->PublishStore(BuildProductStore(catalogue.value(), false));

        room = w.s.Create("RuderovER").AddComponent<RuderovER>();
        auto& row = w.s.Create("Row");
        auto* cs = row.AddComponent<CustomizeableSlider>();
        auto& sliderObject = w.s.Create("Slider", &row);
        auto* rs = sliderObject.AddComponent<RuderoverSlider>();
        rs->maxSlider = sliderObject.AddComponent<ui::Slider>();
        rs->maxLabel = sliderObject.AddComponent<ui::Text>();
        rs->cs = cs;
        // An inactive template, as room design makes its rows from it; it is not under the holder
        // and so is no row itself.
        row.SetActive(false);
        room->_sliderCustomizeableItem = &row;
        room->_customizeableItemsHolder = &w.s.Create("Holder");
        w.AddState<SSView>(w.mainFSM->gameObject());
        w.AddState<SSWaitingView>(w.mainFSM->gameObject());
        suggestions = w.s.Create("SmartSuggestions").AddComponent<SmartSuggestionsController>();
        w.hub->SmartSuggestionsController = suggestions;
        // Three tiles, each with its image, are the whole panel: a table's row may name five
        // chairs, but no more than three can show.
        for (size_t i = 0; i < 3; ++i) {
            auto& tile = w.s.Create("Tile " + std::to_string(i + 1));
            suggestions->_productContainers[i] = &tile;
            suggestions->_productImages[i] = w.s.Create("Thumbnail", &tile).AddComponent<ui::Image>();
        }
        w.Load();
        room->RuderovERObjectParent = &w.Models();
        room->FillRoomProperties(true);
        // Each row lists five chairs, in the order in which the panel offers them. The ids
        // 20000001, 20000004, 20000006 and 20000007 are not in the store, so the second table has
        // only chair 3, which has no model.
        suggestions->ssd.SmartItems = {
            {"10000001", {"20000001", "20000002", "20000003", "20000004", "20000005"}},
            {"10000002", {"20000001", "20000003", "20000004", "20000006", "20000007"}},
            {"10000003", {"20000002", "20000002", "20000002", "20000002", "20000002"}},
            {"10000004", {"20000002", "20000005", "20000002", "20000005", "20000002"}},
        };
        requested_ =
            RuderovER::OnFurnishRequested.Subscribe([this](const std::string& body) { requests.push_back(body); });
    }
    ~SmartSuggestionsTest() override { WebAPI::Instance().api = previous_; }

    // A placed table from the store, made the active product.
    ProductObjectContainer* Table(const std::string& id, glm::vec3 position = {1, 0, -2}) {
        auto* c = w.Place(id, position);
        c->SetProduct(WebAPI::Instance().api->GetProductByGlobalProductId(id));
        w.hub->SetActiveProductObjectContainer(c);
        return c;
    }

    // The names of the visible tiles in panel order. Showing the panel renames a tile to its
    // chair's id, so the names tell which chairs are offered.
    std::vector<std::string> Tiles() const {
        std::vector<std::string> out;
        for (const auto& tile : suggestions->_productContainers)
            if (tile->activeSelf()) out.push_back(tile->name());
        return out;
    }

    RoomsScene w;
    RuderovER* room = nullptr;
    SmartSuggestionsController* suggestions = nullptr;
    std::vector<std::string> requests;
    engine::Connection requested_;
    std::shared_ptr<ApiV2> previous_;
};

TEST_F(SmartSuggestionsTest, TheButtonShowsForAListedTableWithAnAvailableChair) {
    struct Case {
        const char* table;
        const char* design;  // replaces the store's text when set
        bool shown;
        const char* why;
    };
    // Each hidden table fails for one reason. Table 3, for example, names an available chair five
    // times, so only the missing box can hide the button. The design text is compared with three
    // spellings, Quimsel, QUIMSEL and quimsel, and not without regard to case, so QuimSel passes.
    std::vector<Case> cases{
        {"10000001", nullptr, true, "chairs 2 and 5 are in the store with models"},
        {"10000002", nullptr, false, "none of its chairs is available"},
        {"10000003", nullptr, false, "a table without a bounding box is not listed"},
        {"10000004", nullptr, false, "its design text holds \"Quimsel\""},
        {"10000004", "QUIMSEL oak", false, "upper case is tested too"},
        {"10000004", "oak, quimsel", false, "lower case is tested too"},
        {"10000004", "QuimSel oak", true, "another mix of cases does not hide it"},
        {"20000002", nullptr, false, "a chair is no listed table"},
    };
    for (const auto& c : cases) {
        // A new container is placed for each row, so a table remembered from an earlier row cannot
        // answer for this one.
        auto* table = Table(c.table);
        if (c.design) {
            // The text is changed on a copy, because later rows ask the store for the same id
            // again.
            auto copy = std::make_shared<ProductModel>(*table->Product());
            copy->ValidDesignText = c.design;
            table->SetProduct(copy);
        }
        suggestions->TestCTA();
        EXPECT_EQ(suggestions->CTAShown(), c.shown) << c.table << ": " << c.why;
    }
}

TEST_F(SmartSuggestionsTest, TheSameTableTestedAgainShowsTheButtonWithoutReadingItsDesignText) {
    auto* table = Table("10000001");
    suggestions->TestCTA();
    ASSERT_TRUE(suggestions->CTAShown());
    suggestions->DisableCTA(true);
    // This text would hide the button if it were read. The button still shows because the table is
    // the remembered cachedObject, for which the text test is skipped.
    table->Product()->ValidDesignText = "quimsel";
    suggestions->TestCTA();
    EXPECT_TRUE(suggestions->CTAShown());

    // A quimsel table is not remembered: testing it again reads its text again.
    Table("10000004");
    suggestions->TestCTA();
    EXPECT_FALSE(suggestions->CTAShown());
    // The refused table did not take the place of the first one, so the next test of it starts
    // from its text.
    EXPECT_EQ(suggestions->cachedObject.get(), &table->transform());
}

TEST_F(SmartSuggestionsTest, ThePanelShowsTheAvailableChairsInOrder) {
    LogCapture log;
    Table("10000001");
    suggestions->TestCTA();
    suggestions->ShowSmartSuggestions();
    // Of the five chairs listed, 20000001 and 20000004 are not in the store and 20000003 has no
    // model, which leaves two. They move up into the first tiles and leave no gap.
    EXPECT_EQ(Tiles(), (std::vector<std::string>{"20000002", "20000005"})) << "tile 3 stays hidden";
    EXPECT_TRUE(w.mainFSM->IsCurrentState("SSView"));
    EXPECT_EQ(App::instance().CurrentFilter(), "SSView");
    // Counted over both TestCTA and ShowSmartSuggestions, so the missing chair is reported once
    // and not by each of them.
    EXPECT_EQ(log.Count(engine::LogType::Error,
                        "A static GlobalProductID is not available in WebAPI or has no 3D asset: 20000003"),
              1u);
    ASSERT_TRUE(suggestions->aabb);
    // The table's box is kept in millimetres, as the asset gives it.
    EXPECT_FLOAT_EQ(suggestions->aabb->maxX, 600);

    // A row naming one chair twice fills two tiles with it; the walk stops after the third.
    Table("10000004");
    suggestions->TestCTA();
    suggestions->ShowSmartSuggestions();
    // The row is 2, 5, 2, 5, 2, and its first three entries fill the panel without duplicates
    // being dropped.
    EXPECT_EQ(Tiles(), (std::vector<std::string>{"20000002", "20000005", "20000002"}));
}

TEST_F(SmartSuggestionsTest, ASuggestionSendsChairsAroundTheLockedTableAndReplacesEarlierChairs) {
    auto* table = Table("10000001", {1, 0, -2});
    engine::Ref<ProductObjectContainer> tableRef(table);
    auto* earlier = w.Place("20000002", {2, 0, -2});
    engine::Ref<ProductObjectContainer> earlierRef(earlier);
    // Stands for a chair from an earlier suggestion. Being listed on the table is what gets it
    // removed by the next one.
    table->AddSSChair(earlier);
    suggestions->TestCTA();
    suggestions->ShowSmartSuggestions();
    suggestions->Suggest(WebAPI::Instance().api->GetProductByGlobalProductId("20000005"));
    // Without a furnishing service the request fails at once: the waiting view gives way to the live view.
    EXPECT_TRUE(w.mainFSM->IsCurrentState("LiveView"));
    ASSERT_TRUE(w.mainFSM->PreviousState);
    EXPECT_EQ(w.mainFSM->PreviousState->TypeName(), "SSWaitingView");
    // The earlier chair is destroyed at the end of the frame, so its reference is tested only
    // after this step.
    w.s.StepFrames(1);
    ASSERT_EQ(requests.size(), 1u);
    // Read back into the request types, so the checks see what was posted and not the state of the
    // room, which has been cleaned up by now.
    auto request = platform::FromJson<Archilogic::RequestObj<Archilogic::Params>>(requests[0]);
    ASSERT_TRUE(request);
    const auto& params = request.value()._params;
    // The outline: four times the table's 1.2 m by 0.8 m, centred on it, along the world axes.
    std::vector<std::vector<double>> outline{{3.4, -0.4}, {-1.4, -0.4}, {-1.4, -3.6}, {3.4, -3.6}};
    ASSERT_EQ(params.room.boundary.shape.points.size(), outline.size());
    for (size_t i = 0; i < outline.size(); ++i) {
        EXPECT_NEAR(params.room.boundary.shape.points[i][0], outline[i][0], 1e-4) << i;
        EXPECT_NEAR(params.room.boundary.shape.points[i][1], outline[i][1], 1e-4) << i;
    }
    // Both pointers point into the parsed request, so it has to outlive them. That also allows the
    // comparison by address with the last entry further down.
    const Archilogic::Furniture* chairs = nullptr;
    const Archilogic::Furniture* locked = nullptr;
    for (const auto& f : params.furniture) {
        if (f.type == "dining_chair") chairs = &f;
        if (f.customData && !f.customData->locked.empty()) locked = &f;
    }
    ASSERT_TRUE(chairs);
    EXPECT_EQ(chairs->targetCount, 4) << "a 1.2 m table is not small";
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->type, "dining_table");
    // The table's corner at its box's minimum, as the reference point.
    ASSERT_EQ(locked->position.size(), 3u);
    // Half the table's size off its centre: 1 - 0.6 = 0.4 and -2 - 0.4 = -2.4. The z value keeps
    // the sign of the scene's own.
    EXPECT_NEAR(locked->position[0], 0.4, 1e-4);
    EXPECT_NEAR(locked->position[2], -2.4, 1e-4);
    EXPECT_EQ(&params.furniture.back(), locked) << "the locked entry ends the list";

    EXPECT_FALSE(earlierRef) << "the first suggestion's chairs are gone before the request";
    EXPECT_TRUE(table->ssChairs().empty());
    ASSERT_TRUE(tableRef);
    // The table is back under its usual parent. Its world position is checked too, because a
    // change of parent could move it.
    EXPECT_EQ(table->transform().parent(), w.hub->TrackingHandler());
    EXPECT_NEAR(glm::length(table->transform().position() - glm::vec3(1, 0, -2)), 0, 1e-4) << "it stays in place";
    // The lock belonged to the request alone and is taken off again, unlike a lock set by the
    // user.
    EXPECT_FALSE(table->IsLocked());
    EXPECT_FALSE(suggestions->CoordinateSystem);
    EXPECT_TRUE(room->pts.empty()) << "the temporary outline is cleared";
}

TEST_F(SmartSuggestionsTest, ATableTheUserLockedIsLeftOutOfTheRequestAndStaysLocked) {
    auto* table = Table("10000001");
    // Locked by hand before the suggestion starts. The suggestion then neither sends the table as
    // a fixed entry nor takes the lock off afterwards, since it did not set it.
    room->ToggleProductLocked(table);
    suggestions->TestCTA();
    suggestions->ShowSmartSuggestions();
    suggestions->Suggest(WebAPI::Instance().api->GetProductByGlobalProductId("20000002"));
    ASSERT_EQ(requests.size(), 1u);
    // Looks for the marker that a fixed entry carries in the posted text, so it would find one for
    // any product.
    EXPECT_EQ(requests[0].find(R"("locked":"testing")"), std::string::npos);
    EXPECT_TRUE(table->IsLocked());
}

TEST_F(SmartSuggestionsTest, OtherLockedProductsStayOutOfASuggestion) {
    auto* sofa = w.Place("30000001", {-2, 0, 1});
    // The tag gives the sofa a furniture type, so it would qualify as a locked entry in an
    // ordinary shuffle.
    sofa->ProductObject()->_ruderoverTag = "sofa";
    room->ToggleProductLocked(sofa);
    Table("10000001");
    suggestions->TestCTA();
    suggestions->ShowSmartSuggestions();
    suggestions->Suggest(WebAPI::Instance().api->GetProductByGlobalProductId("20000002"));
    ASSERT_EQ(requests.size(), 1u);
    auto request = platform::FromJson<Archilogic::RequestObj<Archilogic::Params>>(requests[0]);
    ASSERT_TRUE(request);
    size_t lockedEntries = 0;
    for (const auto& f : request.value()._params.furniture)
        if (f.customData && !f.customData->locked.empty()) ++lockedEntries;
    // One entry carries the lock marker although two products are locked at that moment. The
    // sofa's own lock must come through the suggestion unchanged.
    EXPECT_EQ(lockedEntries, 1u) << "the table only";
    EXPECT_TRUE(sofa->IsLocked());
}

TEST_F(SmartSuggestionsTest, ClosingEndsRoomDesignAndCleanUpUndoesTheTemporaryState) {
    Table("10000001");
    suggestions->TestCTA();
    suggestions->ShowSmartSuggestions();
    ASSERT_TRUE(w.mainFSM->IsCurrentState("SSView"));
    App::instance().Notify(BUTTONENUM::CLOSESMARTSUGGESTION);
    EXPECT_TRUE(w.mainFSM->IsCurrentState("LiveView"));
    EXPECT_EQ(App::instance().CurrentFilter(), "") << "the panel's context ends with it";

    auto* table = Table("10000002");
    // The temporary state is set by hand, with no suggestion under way: a remembered and locked
    // table, a coordinate parent and one wall point. CleanUp alone must therefore undo it.
    suggestions->_poc = table;
    room->ToggleProductLocked(table);
    suggestions->CoordinateSystem = &w.s.Create("parent");
    room->NewWallPoint({0, 0, 0});
    suggestions->CleanUp();
    EXPECT_FALSE(table->IsLocked());
    EXPECT_FALSE(suggestions->CoordinateSystem);
    EXPECT_TRUE(room->pts.empty());
    EXPECT_TRUE(w.mainFSM->IsCurrentState("LiveView"));
}

TEST_F(SmartSuggestionsTest, HoverModeHidesTheButtonWhileHeldUntilAnotherProductIsUnderTheCentre) {
    suggestions->_useHoover = true;
    // The picking answers with a product's model root, two levels under its container.
    auto root = [&](ProductObjectContainer* c) {
        auto& model = w.s.Create("model", &c->gameObject());
        return w.s.Create("root", &model).AddComponent<UniqueObjectRoot>();
    };
    auto* table = Table("10000001");
    auto* chair = w.Place("20000002", {3, 0, 0});
    chair->SetProduct(WebAPI::Instance().api->GetProductByGlobalProductId("20000002"));
    auto* tableRoot = root(table);
    suggestions->OnHooverPicked(tableRoot);
    EXPECT_TRUE(suggestions->CTAShown());
    // Passing false holds the button back for the product now under the centre. Picking the same
    // table again does not bring it back, or it would reappear while the finger is still down.
    suggestions->DisableCTA(false);  // a finger on the screen
    suggestions->OnHooverPicked(tableRoot);
    EXPECT_FALSE(suggestions->CTAShown()) << "held: the same product is not offered again";
    // The chair has no row in the table of suggestions and shows no button, but picking it ends
    // the hold on the table.
    suggestions->OnHooverPicked(root(chair));
    EXPECT_FALSE(suggestions->CTAShown());
    suggestions->OnHooverPicked(tableRoot);
    EXPECT_TRUE(suggestions->CTAShown()) << "another product came between";
    // Nothing under the centre hides the button and also forgets the remembered product.
    suggestions->OnHooverPicked(nullptr);
    EXPECT_FALSE(suggestions->CTAShown());
    EXPECT_FALSE(suggestions->cachedObject);
}

TEST_F(SmartSuggestionsTest, APlacedChairJoinsTheSuggestionsTableWhichStaysTheActiveProduct) {
    w.CatalogueReady();
    auto* table = Table("10000001");
    suggestions->TestCTA();
    suggestions->ShowSmartSuggestions();
    // Placing a result needs a category for its furniture type, so the one used here is mapped
    // first.
    room->productCategoryMappings = {{{"dining_chair"}, "chairs"}};
    Archilogic::Furniture item;
    item.type = "dining_chair";
    item.position = {0.5, 0, -0.5};
    auto chair = WebAPI::Instance().api->GetProductByGlobalProductId("20000005");
    // Hands over one result directly, in place of a whole answer from the service. Placing
    // normally makes the new product active, so the table must be recorded as the owner of the
    // chair and made active again afterwards.
    room->ProcessProductResult(&item, 0, false, chair);
    ASSERT_EQ(table->ssChairs().size(), 1u) << "placing the chair made it active; it still joins the table";
    EXPECT_NE(table->ssChairs().front().get(), table);
    EXPECT_EQ(w.hub->ActiveProductObjectContainer(), table);
}

// The demo's table as its resource gives it; a run without the resource has no table, and says so.
TEST(SmartSuggestionsDataTest, TheTableComesFromItsResourceAndBadLinesAreRefused) {
    SteppedScene scene;
    LogCapture logs;
    // Read before the resource is written, so the table is empty and the error is logged. Reading
    // again later must give the new content.
    EXPECT_TRUE(SmartSuggestionsData::FromResource().SmartItems.empty());
    EXPECT_EQ(logs.Count(engine::LogType::Error, "No resource smartsuggestions: no table of chairs"), 1u);
    std::ifstream demo(std::string(ZELTO_SIM_DIR) + "/data/smartsuggestions.txt");
    // Copies the whole file with its spaces and line ends, which the format needs; the empty
    // braces stand for the end of the stream.
    scene.WriteResource("smartsuggestions.txt", std::string(std::istreambuf_iterator<char>(demo), {}));
    const auto table = SmartSuggestionsData::FromResource();
    EXPECT_FALSE(table.SmartItems.empty());
    EXPECT_EQ(table.HighArmrests.size(), 2u);
    // A chair with high armrests that no table offers would have no effect, so each of the two ids
    // must occur in at least one row.
    for (const auto& id : table.HighArmrests) {
        bool listed = false;
        for (const auto& [t, chairs] : table.SmartItems)
            for (const auto& c : chairs) listed = listed || c == id;
        EXPECT_TRUE(listed) << id << " is among the chairs";
    }
    EXPECT_TRUE(table.RoundTables.empty());

    // A row is a table id followed by five chair ids, so index 4 is the last chair. The ids stay
    // text, as a number would lose the leading zeros.
    auto read = SmartSuggestionsData::Parse(
        "# comment\n00000001 00000002 00000003 00000004 00000005 00000006\n"
        "high-armrests 00000002\nround-tables 00000001\n");
    ASSERT_TRUE(read);
    EXPECT_EQ(read.value().SmartItems.at("00000001")[4], "00000006") << "leading zeros kept";
    EXPECT_EQ(read.value().RoundTables, std::vector<std::string>{"00000001"});
    // One fault each: a row with only four chairs, an id ending in a letter, the same table given
    // twice, and an id that is too short. The third is a single text of two lines, joined from
    // neighbouring literals.
    for (const char* bad :
         {"00000001 00000002 00000003 00000004 00000005\n", "00000001 00000002 00000003 00000004 00000005 0000006X\n",
          "00000001 00000002 00000003 00000004 00000005 00000006\n"
          "00000001 00000002 00000003 00000004 00000005 00000006\n",
          "high-armrests 123\n"})
        EXPECT_FALSE(SmartSuggestionsData::Parse(bad)) << bad;
}

}  // namespace
}  // namespace zelto::test
