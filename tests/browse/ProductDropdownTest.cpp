/*
 * Checks the picker that lets a user switch between variants of a product. CreateDropdownItems
 * begins a fill for a product, and Answer turns the grouping that comes back into a top line for
 * the current variant and rows for the others. The tests call Answer themselves with a fill
 * number, which lets them deliver an answer in time or too late. The remaining tests open and
 * close the list, and fit the picker to the frame of its options.
 */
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
        // The three ids of a product differ on purpose, so a test can tell which one an option was
        // matched by and which one its row carries.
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
    // Builds a grouping of two criteria with four values. One value refers to its product by key
    // id (K1) and the others by global id (G2, G3), so the lookup has to accept both kinds.
    static std::shared_ptr<GenericProductCommunication> Generic() {
        auto g = std::make_shared<GenericProductCommunication>();
        auto criterion = [](const char* code, std::vector<std::pair<const char*, const char*>> values) {
            GPRCommSelectionCriteria c;
            c.SelectionCriteriaCode = code;
            c.GPRCommSelectionCriteriaValueList.emplace();
            for (auto [label, item] : values) {
                GPRCommSelectionCriteraValue v;
                v.SelectionCriteriaValue = label;
                // The reference is nested in optionals, so each level is created by emplace before
                // the next can be written.
                v.ItemRefList.emplace().ItemRef.emplace().ItemNo = item;
                c.GPRCommSelectionCriteriaValueList->GPRCommSelectionCriteraValue.push_back(v);
            }
            return c;
        };
        g->GPRCommSelectionCriteriaList.emplace().GPRCommSelectionCriteria = {
            criterion("COLOUR", {{"grey", "K1"}, {"blue", "G2"}, {"red", "G3"}}), criterion("SIZE", {{"large", "G2"}})};
        return g;
    }
    // Steps a frame so that rows replaced by a new answer are gone, and skips entries that no
    // longer hold an item.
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
    // With the filter untouched, the values of both criteria count: three colours and one size.
    // SIZE alone leaves one.
    EXPECT_EQ(picker->GenericOptions(*Generic()).size(), 4u);
    picker->productTypeFilter = "SIZE";
    ASSERT_EQ(picker->GenericOptions(*Generic()).size(), 1u);
    picker->productTypeFilter = "COLOUR";

    auto current = WebAPI::Instance().api->GetItem("p1");
    picker->Answer(picker->CurrentFill(), nullptr, Generic(), false);  // no product: nothing
    picker->CreateDropdownItems(current, true, false);                 // no grouping: hidden
    EXPECT_FALSE(picker->gameObject().activeSelf());
    // The call above hid the picker, so it is switched back on before the answer is delivered.
    picker->gameObject().SetActive(true);
    hub->SetECommerceSwitch(true);
    // Grey refers to K1, which is the current product p1, so it goes to the top line. Blue and red
    // become rows, each label with its first letter in upper case.
    picker->Answer(picker->CurrentFill(), current, Generic(), false);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Blue", "Red"})) << "the current variant is the top line";
    EXPECT_EQ(picker->_defaultDropdownItem->Label->text, "Grey");
    hub->SetECommerceSwitch(false);
    // The same fill number is accepted a second time, and the new rows replace the old ones
    // instead of joining them.
    picker->Answer(picker->CurrentFill(), current, Generic(), false);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Blue"})) << "shopping off: red has no model";
}

TEST_F(ProductDropdownTest, ALateAnswerForAnEarlierProductChangesNothing) {
    auto first = WebAPI::Instance().api->GetItem("p1");
    picker->CreateDropdownItems(first, true, false);
    // Read before the second CreateDropdownItems, which starts a new fill and so makes this number
    // stale.
    unsigned earlier = picker->CurrentFill();
    picker->gameObject().SetActive(true);
    picker->CreateDropdownItems(WebAPI::Instance().api->GetItem("p2"), true, false);
    // Switched on again, so that a hidden picker cannot be the reason why no rows appear.
    picker->gameObject().SetActive(true);
    picker->Answer(earlier, first, Generic(), false);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(ProductDropdownTest, TheListOpensToItsContentUpTo300AndAPickLeavesItClosed) {
    // The plain transforms of the fixture have no size, so this test replaces viewport and content
    // with rect transforms.
    auto& viewport = s.scene().CreateGameObject<ui::RectTransform>("Viewport", &picker->gameObject().transform());
    picker->_viewport = dynamic_cast<ui::RectTransform*>(&viewport.transform());
    picker->_viewport->SetSizeDelta({500, 84});
    auto& content = s.scene().CreateGameObject<ui::RectTransform>("Rows", &picker->gameObject().transform());
    auto* rows = dynamic_cast<ui::RectTransform*>(&content.transform());
    auto& top = picker->_defaultDropdownItem->gameObject();
    // The top line moves along to the new content.
    top.transform().SetParent(rows);
    top.AddComponent<ui::Button>();
    picker->_content = rows;
    auto* scroll = picker->gameObject().AddComponent<ui::ScrollRect>();
    hub->SetECommerceSwitch(true);
    auto current = WebAPI::Instance().api->GetItem("p1");
    picker->CreateDropdownItems(current, true, false);
    picker->gameObject().SetActive(true);
    picker->Answer(picker->CurrentFill(), current, Generic(), false);
    // No filter is set here, so the size counts too: blue, red and large are rows, and grey is the
    // top line.
    ASSERT_EQ(Rows().size(), 3u);
    // If the second call wired the top line again, one click would toggle the list twice and leave
    // it as it was.
    picker->CreateListeners();
    picker->CreateListeners();  // the top line is wired once

    // Content of 180 is shown in full, while 420 is cut to 300 and the rest is reached by
    // scrolling. Closing goes back to a height of 84 both times.
    for (auto [height, shown] : std::vector<std::pair<float, float>>{{180, 180}, {420, 300}}) {
        rows->SetSizeDelta({500, height});
        // Stands for a list that was scrolled by 60, so that the zero after closing proves the
        // position is reset.
        rows->SetAnchoredPosition({0, 60});
        top.GetComponent<ui::Button>()->onClick();
        EXPECT_TRUE(picker->ContentVisible());
        EXPECT_TRUE(scroll->vertical);
        EXPECT_EQ(picker->_viewport->sizeDelta(), glm::vec2(500, shown));
        top.GetComponent<ui::Button>()->onClick();
        EXPECT_FALSE(picker->ContentVisible());
        EXPECT_FALSE(scroll->vertical);
        EXPECT_EQ(picker->_viewport->sizeDelta(), glm::vec2(500, 84));
        EXPECT_EQ(rows->anchoredPosition(), glm::vec2(0, 0));
    }

    top.GetComponent<ui::Button>()->onClick();
    picker->DropdownItems[0]->GetComponent<ui::Button>()->onClick();
    EXPECT_FALSE(picker->ContentVisible()) << "a row's pick closes the list, wired twice or not";
    // The option named its product by global id G2, while the row carries the ProductId p2.
    EXPECT_EQ(picker->DropdownItems[0]->ProductId, "p2");
}

TEST_F(ProductDropdownTest, OpeningTheViewFitsThePickerToItsOptionsFrameAfterAMoment) {
    auto& object = s.scene().CreateGameObject<ui::RectTransform>("Fitted");
    auto* fitted = object.AddComponent<ProductDropdown>();
    auto& frame = s.scene().CreateGameObject<ui::RectTransform>("Options Frame");
    auto* rect = dynamic_cast<ui::RectTransform*>(&frame.transform());
    rect->SetSizeDelta({640, 200});
    rect->SetAnchoredPosition({10, -250});
    fitted->_optionsRectTransform = &frame;
    auto* scroll = object.AddComponent<ui::ScrollRect>();
    // Scrolling is off as soon as OpenView returns. The size and position are checked after a
    // short advance of the scene's clock.
    fitted->OpenView();
    EXPECT_FALSE(scroll->vertical);
    auto* own = dynamic_cast<ui::RectTransform*>(&object.transform());
    s.Advance(0.1);
    // Width and position come from the frame, but the height is the closed 84 and not the frame's
    // 200.
    EXPECT_EQ(own->sizeDelta(), glm::vec2(640, 84));
    EXPECT_EQ(own->anchoredPosition(), glm::vec2(10, -250));

    // The watcher looks at the frame from one step to the next and has the picker fitted again
    // after a change. It keeps the last y it saw in tempY.
    auto* watcher = object.AddComponent<RTransformHasChanged>();
    watcher->_rt = rect;
    watcher->_pd = fitted;
    rect->SetSizeDelta({600, 200});
    rect->SetAnchoredPosition({10, -300});
    s.StepFrames(2);
    EXPECT_EQ(own->sizeDelta(), glm::vec2(600, 84));
    EXPECT_FLOAT_EQ(watcher->tempY, -300);
}

}  // namespace
}  // namespace zelto::test
