/*
 * Builds the browse screen's rows from small catalogues and reads the result back from the row
 * transforms. Tests that need products publish a catalogue first, then call the screen or its
 * category menu directly. Where a row belongs to the category view, the scene is settled before
 * its children are counted. The random rows draw from the generator held by the placement object,
 * so seeding that one object decides which products appear.
 */
#include "browse/Browse.h"

#include "browse/FavoriteContainer.h"
#include "browse/HorizontalVerticalScroll.h"
#include "tests/browse/BrowseFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

const char* kTree = R"([{"CategoryId":1,"CategoryName":"Rooms","ThumbnailUrl":"x"},
    {"CategoryId":11,"ParentCategoryId":1,"CategoryName":"Beds"}])";

class BrowseScreenTest : public BrowseFixture {
protected:
    // Counts the row's children apart from the "View All" tile. Switched-off children count too,
    // since only the name is looked at.
    int Shown(engine::Transform* row) const {
        int n = 0;
        for (int i = 0; i < row->childCount(); ++i) n += row->GetChild(i)->gameObject().name() != "View All";
        return n;
    }
};

TEST_F(BrowseScreenTest, WithoutFrontPageOrHighlightsTheSpacerShowsAndTheNewsHoldRandomProducts) {
    Catalogue(kTree, Products(20, 11));
    browse->SetupGroups();
    EXPECT_FALSE(browse->highlightsBase->activeSelf());
    EXPECT_TRUE(browse->spacerTopBrowse->activeSelf());
    EXPECT_EQ(Shown(browse->_newsParent.get()), 5);
    EXPECT_EQ(browse->_newsParent->GetChild(browse->_newsParent->childCount() - 1)->gameObject().name(), "View All");
    // No frame is stepped before the next count, so the first five tiles must have left the row by
    // the time SetupGroups returns. If they stayed, the count would be 10.
    browse->SetupGroups();
    EXPECT_EQ(Shown(browse->_newsParent.get()), 5) << "a rebuild replaces the row";
}

TEST_F(BrowseScreenTest, PlaceholderPicturesAreHandedOutInTurnFromTheSecond) {
    EXPECT_EQ(browse->GetMissingPrite(), nullptr);
    auto a = std::make_shared<engine::Texture2D>(), b = std::make_shared<engine::Texture2D>(),
         c = std::make_shared<engine::Texture2D>();
    browse->_placeHolderCategory = {a};
    EXPECT_EQ(browse->GetMissingPrite(), a);
    EXPECT_EQ(browse->GetMissingPrite(), a);
    browse->_placeHolderCategory = {a, b, c};
    // Back to a known start, as the calls above may have moved the index. From 0 the three
    // pictures come at 1, 2, 0, 1.
    browse->placeHolderIdx = 0;
    for (const auto& expected : {b, c, a, b}) EXPECT_EQ(browse->GetMissingPrite(), expected);
}

TEST_F(BrowseScreenTest, TheCategoryViewsNewRowNeedsSixNewProductCatalogues) {
    // Gives a fragment with a leading comma, to be appended after another catalogue member. Each
    // list names the same single product, which is why six lists still give one tile below.
    auto lists = [](int count) {
        std::string out = R"(,"CustomCatalogues":[)";
        for (int i = 0; i < count; ++i) {
            if (i) out += ",";
            out += R"({"AppCatalogueId":)" + std::to_string(i) +
                   R"(,"AppCatalogueType":1,"AppCatalogueGroup":{"Items":[{"Id":1,"Value":"Kp3"}]}})";
        }
        return out + "]";
    };
    for (int count : {1, 6}) {
        SCOPED_TRACE(count);
        Catalogue(kTree, Products(60, 11), lists(count));
        menu()->LoadCategories(1, nullptr);
        Settle(1);
        EXPECT_EQ(menu()->_baseSubNewProducts->activeSelf(), count == 6);
        EXPECT_EQ(Shown(menu()->_subNewParent.get()), count == 6 ? 1 : 0);
        EXPECT_GT(Shown(menu()->_subAllParent.get()), 0) << "random products of the subtree";
    }
}

TEST_F(BrowseScreenTest, TheCategoryViewsRandomRowIsDrawnAnewAtEachOpeningAndRepeatsWithTheRunsSeed) {
    Catalogue(kTree, Products(60, 11));
    auto draw = [&] {
        menu()->LoadCategories(1, nullptr);
        Settle(1);
        std::vector<std::string> ids;
        auto* row = menu()->_subAllParent.get();
        for (int i = 0; i < row->childCount(); ++i)
            if (auto* tile = row->GetChild(i)->gameObject().GetComponent<FavoriteContainer>();
                tile && tile->gameObject().activeSelf())
                ids.push_back(tile->publicProductID);
        return ids;
    };
    // The first draw uses up numbers from the generator, so the second starts further on and
    // differs. Only seeding again brings back the first result.
    placement->random.seed(5);
    const auto first = draw();
    ASSERT_EQ(first.size(), 6u);
    EXPECT_NE(draw(), first) << "a new draw at the next opening";
    placement->random.seed(5);
    EXPECT_EQ(draw(), first) << "the same draws with the same seed";
}

TEST_F(BrowseScreenTest, TheVariantRowTakesModelledProductsOnlyAndClearAllEmptiesTheGridToo) {
    Catalogue(kTree, Products(3, 11));
    // Fills the grid beforehand, so that the row's ClearAll at the end has taken tiles to give
    // back to the pool.
    grid()->LoadProductsTemp(nullptr, nullptr, {"p0", "p1"}, false);
    auto& rowObject = s.Create("Variants");
    auto* row = rowObject.AddComponent<HorizontalVerticalScroll>();
    row->parent = &rowObject.transform();
    row->AddProductItem(WebAPI::Instance().api->GetItem("p2"), nullptr);
    EXPECT_EQ(rowObject.transform().childCount(), 0) << "no 3D model";
    // The same product is refused above and accepted here, so this switch alone makes the
    // difference.
    row->OnlyARProducts = false;
    row->AddProductItem(WebAPI::Instance().api->GetItem("p2"), nullptr);
    EXPECT_EQ(rowObject.transform().childCount(), 1);
    LogCapture log;
    row->AddProductItem(std::string("nobody"), nullptr);
    EXPECT_TRUE(log.Contains("Product not found by global id: nobody"));
    row->ClearAll();
    EXPECT_EQ(grid()->poolProducts->TakenCount(), 0u);
}

}  // namespace
}  // namespace zelto::test
