/*
 * Checks the places where product details are shown as text: the list of what stands in the room,
 * the tray of the active product, and the price and article number formats, plus the view left
 * after a variant swap. The fixture publishes two products and gives the list a row template, from
 * which CreateProducts builds one row per known product in the current room. Place adds to the
 * room and Rows reads the titles back, so a test places, rebuilds and compares.
 */
#include "ar/Room.h"
#include "ar/RoomController.h"
#include "browse/HorizontalVerticalScroll.h"
#include "browse/InfoViewBehaviour.h"
#include "browse/ItemInfoBehaviour.h"
#include "placement/ProductObject.h"
#include "placement/ProductObjectContainer.h"
#include "roomdesign/RuderovER.h"
#include "tests/browse/BrowseFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "ui/Button.h"
#include "visualsearch/VisualSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zelto::test {
namespace {

class InfoPanelsTest : public BrowseFixture {
protected:
    InfoPanelsTest() {
        Catalogue("[]", {{"10000001", 0, 5, "Sofa", ""}, {"10000002", 0, 7, "Lamp", ""}});
        rooms = s.Create("RoomController").AddComponent<RoomController>();
        auto& panel = s.Create("Info View");
        list = panel.AddComponent<InfoViewBehaviour>();
        list->_parent = &s.Create("List", &panel).transform();
        // The message hangs under the same parent as the rows. It is child 0, the first row is
        // child 1, and a list with one row therefore has two children.
        list->_noProductsMessage = &s.Create("No Products", &list->_parent->gameObject());
        // The template hangs under the panel and not under the list's parent, so Rows never counts
        // it.
        auto& row = s.Create("Row", &panel);
        row.SetActive(false);
        row.AddComponent<InfoViewItemBehaviour>()->_infoLabel = row.AddComponent<ui::Text>();
        s.Create("Shop", &row).AddComponent<ui::Button>();
        list->_rowTemplate = &row;
    }
    // Adds a bare record with just an id and no scene object, which is enough for the list. The
    // same id may be placed again to get a second copy.
    void Place(const std::string& id) {
        auto record = std::make_shared<ProductObject>();
        record->_productID = id;
        rooms->CurrentRoom->productObjects.push_back(record);
    }
    // Steps a frame so that rows removed by a rebuild are gone, skips children without a row
    // component such as the message, and keeps the label up to its first newline. Without a
    // newline, find gives npos and substr keeps the whole text.
    std::vector<std::string> Rows() {
        s.StepFrames(1);
        std::vector<std::string> out;
        for (int i = 0; i < list->_parent->childCount(); ++i)
            if (auto* row = list->_parent->GetChild(i)->gameObject().GetComponent<InfoViewItemBehaviour>())
                out.push_back(row->_infoLabel->text.substr(0, row->_infoLabel->text.find('\n')));
        return out;
    }

    RoomController* rooms = nullptr;
    InfoViewBehaviour* list = nullptr;
};

TEST_F(InfoPanelsTest, TheRoomListGroupsCopiesOfAProductInOrderOfFirstPlacing) {
    list->CreateProducts();
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(list->_noProductsMessage->activeSelf());

    Place("10000001");
    Place("10000002");
    Place("10000001");
    // An id that the catalogue does not know gets no row and no error, so four records end as two
    // rows: Sofa counted twice, and Lamp without a count because it stands there once.
    Place("gone");
    list->CreateProducts();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"<b>Sofa</b> (x2)", "<b>Lamp</b>"}));
    EXPECT_FALSE(list->_noProductsMessage->activeSelf());
    list->CreateProducts();
    EXPECT_EQ(Rows().size(), 2u) << "rebuilt, not appended";
}

TEST_F(InfoPanelsTest, ARowsFailedThumbnailShowsTheFailureMarkWithoutRetrying) {
    LocalHttpServer server;
    server.Answer("/thumb.png", ScriptedAnswer::Status(404));
    Catalogue("[]", {{"10000003", 0, 5, "Chair", server.Url("/thumb.png")}});
    auto& row = *list->_rowTemplate;
    auto* item = row.GetComponent<InfoViewItemBehaviour>();
    // These go on the template before CreateProducts runs, because the row under test is built
    // from it.
    item->_thumbnailLoader = &s.Create("Loader", &row);
    item->_thumbnailError = &s.Create("Error", &row);
    item->_thumbnailImage = s.Create("Image", &row).AddComponent<ui::RawImage>();
    Place("10000003");
    list->CreateProducts();
    s.StepFrames(1);
    ASSERT_EQ(list->_parent->childCount(), 2);
    auto* shown = list->_parent->GetChild(1)->gameObject().GetComponent<InfoViewItemBehaviour>();
    // The request goes over a real socket, so this waits in real time. The loader switching off is
    // the sign that the load has ended, well or badly.
    ASSERT_TRUE(s.RunUntilReal([&] { return !shown->_thumbnailLoader->activeSelf(); }));
    EXPECT_TRUE(shown->_thumbnailError->activeSelf());
    EXPECT_FALSE(shown->_thumbnailImage->gameObject().activeSelf());
    // Twelve seconds would cover two of the 5 s retries that product tiles make; a list row must
    // still have asked once.
    s.Advance(12);
    EXPECT_EQ(server.Count(), 1u);
}

TEST_F(InfoPanelsTest, TheTrayKeepsItsContentForMinusOneAndWithoutAnActiveProduct) {
    auto& trayObject = s.Create("Tray");
    auto* tray = trayObject.AddComponent<ItemInfoBehaviour>();
    tray->_prodName = s.Create("Name", &trayObject).AddComponent<ui::Text>();
    // The id is a known one, but no container is active yet, so the name stays empty.
    tray->FillInInformation("10000001");
    EXPECT_EQ(tray->_prodName->text, "");
    auto* container = s.Create("Placed").AddComponent<ProductObjectContainer>();
    container->SetProduct(WebAPI::Instance().api->GetItem("10000001"));
    hub->SetActiveProductObjectContainer(container);
    tray->FillInInformation("10000001");
    EXPECT_EQ(tray->_prodName->text, "Sofa") << "no shop address: no link icon";
    container->SetProduct(WebAPI::Instance().api->GetItem("10000002"));
    // Lamp is the active product by now, so a text that still reads Sofa shows that -1 skips the
    // refill altogether.
    tray->FillInInformation("-1");
    EXPECT_EQ(tray->_prodName->text, "Sofa");
}

TEST(InfoRowTextTest, ThePriceReadsInFullWithoutRoundingOrExponent) {
    // A default stream prints six significant digits: 1299000 would come out as 1.299e+06 and
    // 12999.95 would lose its last digit.
    for (auto [price, shown] : std::vector<std::pair<double, std::string>>{
             {12999.95, "12999.95"}, {1299000, "1299000"}, {49, "49"}, {0.5, "0.5"}, {0, "0"}}) {
        ProductModel product;
        product.Price = price;
        const std::string row = InfoViewItemBehaviour::RowText(product, 1);
        EXPECT_TRUE(row.ends_with("<size=47><b>" + shown + "</b></size>")) << row;
    }
}

// The swap leaves the view to the deletion while room design shows its furnished layout (step 5).
TEST_F(InfoPanelsTest, AVariantSwapKeepsTheViewOnlyAtRoomDesignsFurnishedStep) {
    auto* vs = s.Create("VisualSearch").AddComponent<VisualSearch>();
    auto* design = s.Create("RuderovER").AddComponent<RuderovER>();
    s.StepFrames(1);
    for (auto [step, view] : std::vector<std::pair<int, std::string>>{{5, "ProductView"}, {4, "LiveView"}}) {
        SCOPED_TRACE(step);
        design->StepNumber = step;
        // Each pass needs a fresh container, since the swap deletes the active one.
        auto* container = s.Create("Placed").AddComponent<ProductObjectContainer>();
        container->SetProduct(WebAPI::Instance().api->GetItem("10000001"));
        hub->SetActiveProductObjectContainer(container);
        vs->GotHereFromSearch = true;  // the deletion goes back to the product list
        HorizontalVerticalScroll::SwapActiveProduct("10000002");
        // The view is read after one more frame, to give the deletion time to choose the view.
        s.StepFrames(1);
        EXPECT_EQ(View(), view);
    }
    vs->GotHereFromSearch = false;
}

// Eight characters are cut 3-3-2, so 12345678 reads 123.456.78. Seven, nine or no characters come
// back unchanged.
TEST(IdToArticleTest, OnlyEightCharacterIdsAreDotted) {
    for (const auto& [id, shown] : std::vector<std::pair<std::string, std::string>>{
             {"12345678", "123.456.78"}, {"1234567", "1234567"}, {"123456789", "123456789"}, {"", ""}})
        EXPECT_EQ(IdToArticle(id), shown) << id;
}

}  // namespace
}  // namespace zelto::test
