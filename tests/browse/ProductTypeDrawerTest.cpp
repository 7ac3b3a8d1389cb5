/*
 * Checks how the drawer turns a product's selection criteria and category into tabs of other
 * products, how it drops answers that belong to an earlier fill, and how far its panel slides. The
 * fixture publishes a small parsed catalogue into the shared WebAPI instance, and Sofa reads the
 * product back from there. Generic builds the web answer that BuildTabs and Answer take, so the
 * tab tests need no server. The fill test runs on the number from CurrentFill, which ties an
 * answer to the fill that asked for it.
 */
#include "browse/ProductTypeDrawer.h"
#include "core/AnimationAndSound.h"
#include "core/UIController.h"
#include "catalogue/RetailItemRecords.h"
#include "tests/browse/BrowseFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

using namespace Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo;

// A sofa (G0, groups 12 and 15) with twelve colour variants G1..G12, of which G3 and G7 have no model, and
// two more 3D products of its category.
class ProductTypeDrawerTest : public BrowseFixture {
protected:
    ProductTypeDrawerTest() {
        std::string products;
        // Appends one product as JSON text. The same n gives ProductId "p…" and GlobalProductId
        // "G…", and a product counts as having a model only when its LatestAsset is written.
        auto add = [&](const std::string& n, bool model, int category) {
            if (!products.empty()) products += ",";
            products += R"({"ProductId":"p)" + n + R"(","GlobalProductId":"G)" + n + R"(","CategoryIdList":[)" +
                        std::to_string(category) + "]";
            if (model) products += R"(,"LatestAsset":{"Url":"http://127.0.0.1:1/m.glb","Version":1})";
            // The ids are out of order and 15 appears twice, so the catalogue also covers a
            // product with a repeated group.
            if (n == "0") products += R"(,"ProductGroupIdList":[15,12,15])";
            if (n == "21") products += R"(,"ProductGroupIdList":[99])";  // no such grouping
            products += "}";
        };
        add("0", true, 5);
        // The variants sit in category 9, apart from the sofa's category 5, so none of them can
        // turn up in the similar-products tab.
        for (int i = 1; i <= 12; ++i) add(std::to_string(i), i != 3 && i != 7, 9);
        add("20", true, 5);
        add("21", true, 5);
        auto data = ParseCatalogue(
            R"({"Categories":[{"CategoryId":5,"CategoryName":"Sofas","CatalogueId":"fu003"}],"Products":[)" + products +
            R"(],"ProductGroups":[{"ProductGroup":{"ProductGroupId":12,"GroupKey":"OTHER"}},)"
            R"({"ProductGroup":{"ProductGroupId":15,"GroupKey":"SOFA"}}]})");
        // EXPECT and not ASSERT, because the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(data) << data.error().message;
        WebAPI::Instance().api->PublishStore(BuildProductStore(data.value(), false));
        drawer = s.Create("Drawer").AddComponent<ProductTypeDrawer>();
    }

    // Builds an answer with two criteria: COLOUR, whose twelve values name G1 to G12, and SIZE,
    // whose twelve values all name G0. With functional set it also carries a catalogue reference.
    static GenericProductCommunication Generic(bool functional) {
        GenericProductCommunication g;
        GPRCommSelectionCriteria colour;
        colour.SelectionCriteriaCode = "COLOUR";
        colour.SelectionCriteriaName = "Colour";
        colour.GPRCommSelectionCriteriaValueList.emplace();
        for (int i = 1; i <= 12; ++i) {
            GPRCommSelectionCriteraValue v;
            v.SelectionCriteriaValue = "colour " + std::to_string(i);
            // Both levels are optional, and emplace returns the new value, so the chain creates
            // the list and the reference before the number is assigned.
            v.ItemRefList.emplace().ItemRef.emplace().ItemNo = "G" + std::to_string(i);
            colour.GPRCommSelectionCriteriaValueList->GPRCommSelectionCriteraValue.push_back(v);
        }
        // A full copy, so rewriting the item numbers of self below leaves those of colour at G1 to
        // G12.
        GPRCommSelectionCriteria self = colour;  // every value the sofa itself
        self.SelectionCriteriaCode = "SIZE";
        for (auto& v : self.GPRCommSelectionCriteriaValueList->GPRCommSelectionCriteraValue)
            v.ItemRefList->ItemRef->ItemNo = "G0";
        g.GPRCommSelectionCriteriaList.emplace().GPRCommSelectionCriteria = {colour, self};
        if (functional) {
            CatalogRef ref;
            ref.Catalog.emplace().CatalogId = "functional";
            CatalogElement chapter;
            chapter.CatalogElementType = "CHAPTER";
            // Equals the CatalogueId of category 5 in the fixture's catalogue, which is how the
            // similar tab comes to be labelled "Sofas".
            chapter.CatalogElementId = "fu003";
            ref.CatalogElementList.emplace().CatalogElement = {chapter};
            g.CatalogRefList.emplace().CatalogRef = {ref};
        }
        return g;
    }
    std::shared_ptr<ProductModel> Sofa() const { return WebAPI::Instance().api->GetItem("p0"); }

    ProductTypeDrawer* drawer = nullptr;
};

TEST_F(ProductTypeDrawerTest, TabsAreCutBeforeTheModelFilterAndSimilarProductsComeLast) {
    auto tabs = drawer->BuildTabs(*Sofa(), Generic(true));
    ASSERT_EQ(tabs.size(), 2u) << "the criterion naming only the sofa gives no tab";
    EXPECT_EQ(tabs[0].GroupType, "COLOUR");
    // The first ten values are G1 to G10, and dropping G3 and G7 leaves eight. Filtering first
    // would have left ten products, with G11 and G12 among them.
    EXPECT_EQ(tabs[0].Products, (std::vector<std::string>{"G1", "G2", "G4", "G5", "G6", "G8", "G9", "G10"}));
    EXPECT_EQ(tabs[1].GroupType, "SIMILAR_IN_CATEGORY");
    EXPECT_EQ(tabs[1].GroupLabel, "Sofas");
    // G0 belongs to category 5 as well, but the product being shown is not offered as similar to
    // itself.
    EXPECT_EQ(tabs[1].Products, (std::vector<std::string>{"G20", "G21"}));

    EXPECT_EQ(drawer->BuildTabs(*Sofa(), Generic(false)).size(), 1u) << "no functional catalogue: no similar tab";
}

TEST_F(ProductTypeDrawerTest, ALateAnswerForAnEarlierProductChangesNothing) {
    std::vector<std::vector<std::string>> results;
    auto collect = [&](const std::vector<std::string>& ids) { results.push_back(ids); };
    // Taken before any fill starts, so the four fills below make this number stale.
    unsigned earlier = drawer->CurrentFill();
    int errors = 0;
    auto lamp = WebAPI::Instance().api->GetItem("p21");
    drawer->FillForProduct(lamp, collect, [&] { ++errors; });
    EXPECT_EQ(errors, 0) << "the group is looked up off the main thread";
    ASSERT_TRUE(s.RunUntilReal([&] { return errors == 1; })) << "no such grouping: the error callback";

    // An error found for an earlier fill is dropped once another fill began.
    drawer->FillForProduct(nullptr, collect, [&] { ++errors; });
    EXPECT_EQ(errors, 2) << "no product: at once";
    // Two fills start with no frame between them. The first one's lookup is overtaken, so only the
    // second reports and errors goes from 2 to 3.
    int earlierErrors = 0;
    drawer->FillForProduct(lamp, collect, [&] { ++earlierErrors; });
    drawer->FillForProduct(lamp, collect, [&] { ++errors; });
    ASSERT_TRUE(s.RunUntilReal([&] { return errors == 3; }));
    // Gives the overtaken error ten more frames to arrive before its absence is checked.
    s.StepFrames(10);
    EXPECT_EQ(earlierErrors, 0);

    auto generic = std::make_shared<GenericProductCommunication>(Generic(true));
    // The answer itself is complete and would give tabs; only its old fill number makes the drawer
    // ignore it.
    drawer->Answer(earlier, Sofa(), generic, collect);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(drawer->tabs.empty());

    // The number is current this time but there is no answer object, so the callback must still
    // run, once, with nothing in the list.
    drawer->Answer(drawer->CurrentFill(), lamp, nullptr, collect);
    ASSERT_EQ(results.size(), 1u) << "a missing answer still reports an empty list";
    EXPECT_TRUE(results[0].empty());
}

TEST_F(ProductTypeDrawerTest, ShowingSlidesTheDrawer528AboveItsOffScreenHeightAndMoreOnNotchedScreens) {
    auto& panel = s.Create("Panel", &drawer->gameObject());
    auto* anim = panel.AddComponent<AnimationAndSound>();
    anim->Animate = true;
    anim->OffScreenOffset = {0, -528, 0};
    anim->MoveInTime = anim->MoveOutTime = 0.3f;
    anim->OnScreenStart = false;
    drawer->_animation = anim;
    auto* ui = s.Create("UIController").AddComponent<UIController>();
    // After these frames the panel stands at OffScreenPosition, which the rest of the test
    // measures from.
    s.StepFrames(2);
    const float offScreen = anim->OffScreenPosition.y;
    EXPECT_EQ(panel.transform().localPosition().y, offScreen);

    drawer->Toggle(true);
    // Longer than the 0.3 s move, so the panel has come to rest when its position is read.
    s.Advance(0.5);
    EXPECT_FLOAT_EQ(panel.transform().localPosition().y, offScreen + 528);
    drawer->Toggle(false);
    s.Advance(0.5);
    EXPECT_FLOAT_EQ(panel.transform().localPosition().y, offScreen);

    // The flag adds 70 to the shown height: 528 + 70 = 598. ShownPosition is asked directly, so no
    // slide has to run.
    ui->IsIphoneX = true;
    EXPECT_FLOAT_EQ(drawer->ShownPosition().y, offScreen + 598);
}

}  // namespace
}  // namespace zelto::test
