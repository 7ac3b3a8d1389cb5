#include "browse/ProductDropdown.h"
#include "catalogue/RetailItemRecords.h"
#include "tests/browse/BrowseFixture.h"
#include "tests/support/SteppedScene.h"
#include "ui/Button.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

using namespace Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo;

// A picker with its top line and row template over two 3D colour variants (key ids K1, K2) and a product
// without a model (K3).
class ProductDropdownTest : public BrowseFixture {
protected:
    ProductDropdownTest() {
        auto data = ParseCatalogue(
            R"({"Categories":[],"Products":[)"
            R"({"ProductId":"p1","GlobalProductId":"G1","ProductKeyId":"K1","LatestAsset":{"Url":"http://127.0.0.1:1/m.glb"}},)"
            R"({"ProductId":"p2","GlobalProductId":"G2","ProductKeyId":"K2","LatestAsset":{"Url":"http://127.0.0.1:1/m.glb"}},)"
            R"({"ProductId":"p3","GlobalProductId":"G3","ProductKeyId":"K3"}]})");
        EXPECT_TRUE(data);
        WebAPI::Instance().api->PublishStore(BuildProductStore(data.value(), false));
        auto& object = s.Create("Picker");
        picker = object.AddComponent<ProductDropdown>();
        picker->_content = &s.Create("Content", &object).transform();
        auto& top = s.Create("Top", &picker->_content->gameObject());
        picker->_defaultDropdownItem = top.AddComponent<ProductDropdownItem>();
        picker->_defaultDropdownItem->Label = top.AddComponent<ui::Text>();
        auto& row = s.Create("Row", &object);
        row.SetActive(false);
        auto* item = row.AddComponent<ProductDropdownItem>();
        item->Label = row.AddComponent<ui::Text>();
        row.AddComponent<ui::Button>();
        picker->_itemTemplate = &row;
    }
    static std::shared_ptr<GenericProductCommunication> Generic() {
        auto g = std::make_shared<GenericProductCommunication>();
        auto criterion = [](const char* code, std::vector<std::pair<const char*, const char*>> values) {
            GPRCommSelectionCriteria c;
            c.SelectionCriteriaCode = code;
            c.GPRCommSelectionCriteriaValueList.emplace();
            for (auto [label, item] : values) {
                GPRCommSelectionCriteraValue v;
                v.SelectionCriteriaValue = label;
                v.ItemRefList.emplace().ItemRef.emplace().ItemNo = item;
                c.GPRCommSelectionCriteriaValueList->GPRCommSelectionCriteraValue.push_back(v);
            }
            return c;
        };
        g->GPRCommSelectionCriteriaList.emplace().GPRCommSelectionCriteria = {
            criterion("COLOUR", {{"grey", "K1"}, {"blue", "G2"}, {"red", "G3"}}), criterion("SIZE", {{"large", "G2"}})};
        return g;
    }
    std::vector<std::string> Rows() {
        s.StepFrames(1);
        std::vector<std::string> out;
        for (auto& item : picker->DropdownItems)
            if (item) out.push_back(item->Label->text);
        return out;
    }

    ProductDropdown* picker = nullptr;
};

TEST_F(ProductDropdownTest, TheFilterPicksCriteriaAndShoppingOffDropsProductsWithoutAModel) {
    EXPECT_EQ(picker->GenericOptions(*Generic()).size(), 4u);
    picker->productTypeFilter = "SIZE";
    ASSERT_EQ(picker->GenericOptions(*Generic()).size(), 1u);
    picker->productTypeFilter = "COLOUR";

    auto current = WebAPI::Instance().api->GetItem("p1");
    picker->Answer(picker->CurrentFill(), nullptr, Generic(), false);  // no product: nothing
    picker->CreateDropdownItems(current, true, false);                 // no grouping: hidden
    EXPECT_FALSE(picker->gameObject().activeSelf());
    picker->gameObject().SetActive(true);
    hub->SetECommerceSwitch(true);
    picker->Answer(picker->CurrentFill(), current, Generic(), false);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Blue", "Red"})) << "the current variant is the top line";
    EXPECT_EQ(picker->_defaultDropdownItem->Label->text, "Grey");
    hub->SetECommerceSwitch(false);
    picker->Answer(picker->CurrentFill(), current, Generic(), false);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Blue"})) << "shopping off: red has no model";
}

TEST_F(ProductDropdownTest, ALateAnswerForAnEarlierProductChangesNothing) {
    auto first = WebAPI::Instance().api->GetItem("p1");
    picker->CreateDropdownItems(first, true, false);
    unsigned earlier = picker->CurrentFill();
    picker->gameObject().SetActive(true);
    picker->CreateDropdownItems(WebAPI::Instance().api->GetItem("p2"), true, false);
    picker->gameObject().SetActive(true);
    picker->Answer(earlier, first, Generic(), false);
    EXPECT_TRUE(Rows().empty());
}

// The list's window: as tall as its rows up to 300 while open, 84 and back at the top when closed.
TEST(ProductDropdownWindowTest, OpeningSizesTheWindowToItsRowsAndClosingReturnsIt) {
    SteppedScene s;
    auto& object = s.scene().CreateGameObject<ui::RectTransform>("Picker");
    auto* picker = object.AddComponent<ProductDropdown>();
    auto& viewport = static_cast<ui::RectTransform&>(object.transform());
    viewport.SetSizeDelta({690, 84});
    picker->_viewport = &viewport;
    picker->_scrollRect = object.AddComponent<ui::ScrollRect>();
    picker->_scrollRect->vertical = false;
    auto& content = s.scene().CreateGameObject<ui::RectTransform>("Content", &object.transform());
    picker->_content = &content.transform();
    auto row = [&](const std::string& name) {
        auto& r = s.scene().CreateGameObject<ui::RectTransform>(name, &content.transform());
        static_cast<ui::RectTransform&>(r.transform()).SetSizeDelta({690, 84});
    };
    for (const char* name : {"Top", "Row 1"}) row(name);
    s.Load();

    picker->ToggleVisible();
    EXPECT_TRUE(picker->ContentVisible());
    EXPECT_FLOAT_EQ(viewport.sizeDelta().y, 168.f);
    EXPECT_TRUE(picker->_scrollRect->vertical);
    picker->_scrollRect->verticalNormalizedPosition = 0.3f;
    picker->ToggleVisible();
    EXPECT_FLOAT_EQ(viewport.sizeDelta().y, 84.f);
    EXPECT_FLOAT_EQ(picker->_scrollRect->verticalNormalizedPosition, 1.f);
    EXPECT_FALSE(picker->_scrollRect->vertical);

    for (const char* name : {"Row 2", "Row 3", "Row 4"}) row(name);
    picker->ToggleVisible();
    EXPECT_FLOAT_EQ(viewport.sizeDelta().y, 300.f);
}

}  // namespace
}  // namespace zelto::test
