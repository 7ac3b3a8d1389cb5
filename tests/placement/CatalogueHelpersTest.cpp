/*
 * Checks the catalogue side of the placement component: random draws, counts per category, id
 * translation and the pending product. Catalogue writes a small JSON catalogue, parses it and
 * publishes the resulting store through the WebAPI instance, and the queries of the component are
 * then compared with counts worked out by hand. A test may publish again to replace the store.
 * LoadProductsWithAssetsOnly is a static switch that narrows the results to products with a model.
 */
#include "placement/ExternalAssetController.h"

#include "catalogue/ApiV2.h"
#include "catalogue/ProductStore.h"
#include "catalogue/WebAPI.h"
#include "core/TilkController.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// The placement entry over a catalogue of `count` products ("p0".."pN", global ids "g0"..), the first
// `withModel` of them with a model, in categories 10 (root), 11 (its child) and 20 by turns.
class CatalogueHelpersTest : public ::testing::Test {
protected:
    CatalogueHelpersTest() {
        placement = s.Create("ExternalAssetController").AddComponent<ExternalAssetController>();
        s.Load();
    }
    // The switch is static and outlives the fixture, so it is reset here to keep one test from
    // changing the next.
    ~CatalogueHelpersTest() override { TilkController::LoadProductsWithAssetsOnly = false; }

    // Categories repeat every three products: p0 is in 10, p1 in 11, p2 in 20 and p3 in 10 again.
    // Expected counts in the tests rest on this cycle.
    void Catalogue(int count, int withModel) {
        std::string products;
        const int categories[] = {10, 11, 20};
        for (int i = 0; i < count; ++i) {
            if (i) products += ",";
            products += R"({"ProductId":"p)" + std::to_string(i) + R"(","GlobalProductId":"g)" + std::to_string(i) +
                        R"(","CategoryIdList":[)" + std::to_string(categories[i % 3]) + "]";
            if (i < withModel) products += R"(,"LatestAsset":{"Url":"http://127.0.0.1:1/m.glb","Version":1})";
            products += "}";
        }
        auto catalogue = ParseCatalogue(R"({"Categories":[{"CategoryId":10},{"CategoryId":11,"ParentCategoryId":10},
            {"CategoryId":20}],"Products":[)" +
                                        products + "]}");
        ASSERT_TRUE(catalogue) << catalogue.error().message;
        WebAPI::Instance().api->PublishStore(BuildProductStore(catalogue.value(), false));
    }

    SteppedScene s;
    ExternalAssetController* placement = nullptr;
};

// n = min(max, P - max), drawn without repeats; with fewer eligible products the draw ends with them.
TEST_F(CatalogueHelpersTest, RandomProductsAreDistinctAndEndWhenTheEligibleOnesRunOut) {
    struct Case {
        int products, withModel, max;
        bool modelsOnly;
        size_t expected;
    };
    // In the first row min(10, 15 - 10) gives 5, and in the second 8 - 10 is negative, so nothing
    // is drawn. The third allows min(5, 20 - 5) = 5 but only three products have a model; P there
    // counts the whole catalogue, not just the eligible products.
    const Case cases[] = {
        {15, 15, 10, false, 5},
        {8, 8, 10, false, 0},
        {20, 3, 5, true, 3},
        {20, 20, 5, true, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.products) + " products, " + std::to_string(c.withModel) + " with a model");
        Catalogue(c.products, c.withModel);
        TilkController::LoadProductsWithAssetsOnly = c.modelsOnly;
        auto ids = placement->GetRandomProducts(c.max);
        EXPECT_EQ(ids.size(), c.expected);
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "no repeats";
        auto models = placement->GetRandomProductsModel(c.max);
        EXPECT_EQ(models.size(), c.expected);
        for (const auto& p : models) {
            if (c.modelsOnly) {
                EXPECT_TRUE(p->Has3DAsset()) << p->ProductId;
            }
        }
    }
}

TEST_F(CatalogueHelpersTest, RandomProductsOfACategoryComeFromItsWholeTree) {
    Catalogue(9, 9);
    // The first argument is the maximum and the second the category. All six products come back
    // although 6 - 10 is negative, so the P - max limit of the draw over the whole catalogue does
    // not apply here.
    auto ids = placement->GetRandomProducts(10, 10);
    EXPECT_EQ(ids.size(), 6u) << "categories 10 and 11, three products each";
    for (const auto& id : ids) {
        // The number after the "p" gives the category back, since a remainder of 2 was placed in
        // category 20.
        int n = std::stoi(id.substr(1));
        EXPECT_NE(n % 3, 2) << id << " is in category 20";
    }
    EXPECT_EQ(placement->GetRandomProducts(2, 20).size(), 2u);
    EXPECT_TRUE(placement->GetRandomProducts(5, 99).empty());
}

TEST_F(CatalogueHelpersTest, CategoryCountsAreCachedForTheComponentsLife) {
    Catalogue(9, 4);
    TilkController::LoadProductsWithAssetsOnly = true;
    EXPECT_EQ(placement->QtdProductsFromCategory(10, false), 3) << "p0, p1 (category 10 and 11), p3 with a model";
    Catalogue(30, 30);  // a market change
    // A fresh count would be 20, ten products each in categories 10 and 11.
    EXPECT_EQ(placement->QtdProductsFromCategory(10, false), 3) << "the cached count";
    // Category 20 was not asked for before, so its count comes from the new catalogue. The cache
    // is kept per category.
    EXPECT_EQ(placement->QtdProductsFromCategory(20, false), 10);
}

TEST_F(CatalogueHelpersTest, FindIDTranslatesAGlobalIdOrAnswersNothing) {
    Catalogue(3, 3);
    EXPECT_EQ(placement->FindID("g2"), std::optional<std::string>("p2"));
    EXPECT_EQ(placement->FindID("g9"), std::nullopt);
    EXPECT_EQ(placement->FindID("p2"), std::nullopt) << "a product id is not a global id";
}

TEST_F(CatalogueHelpersTest, ThePendingProductIsKeptUntilItIsForgotten) {
    EXPECT_FALSE(placement->HasPendingScan());
    placement->CustomProductSelected("1");
    EXPECT_TRUE(placement->HasPendingScan());
    placement->ResetPlaceProduct();
    EXPECT_FALSE(placement->HasPendingScan());
    // Selected again so that the resume below has a pending product to forget.
    placement->CustomProductSelected("1");
    placement->OnApplicationPause(false);
    EXPECT_FALSE(placement->HasPendingScan()) << "a resume forgets it too";
    EXPECT_EQ(placement->IsProductsDownloaded, DOWNLOADSTAGE::NONE);
    EXPECT_FALSE(placement->IsProductDictionaryFilled);
    placement->AddProducts();
    EXPECT_TRUE(placement->IsProductDictionaryFilled);
}

}  // namespace
}  // namespace zelto::test
