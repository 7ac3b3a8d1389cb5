/*
 * Checks catalogue records from JSON text to lookups: member reading, the category tree, catalogue
 * ids, asset properties, series picks and thumbnails. Tests that query the tree go through Parse,
 * which runs ParseCatalogue and then BuildProductStore, since the lookups need the category
 * indexes filled by the second step. Tree results are compared as id lists, so order and repeats
 * count as well as content.
 */
#include "catalogue/AllDataBase.h"
#include "catalogue/ProductModel.h"
#include "catalogue/ProductStore.h"
#include "core/TilkController.h"
#include "engine/Texture2D.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace zelto;

// Keeps order and duplicates, and dereferences each entry, so the list must hold no null pointers.
std::vector<int> Ids(const std::vector<CategoryPtr>& list) {
    std::vector<int> out;
    for (const auto& c : list) out.push_back(c->CategoryId);
    return out;
}

// What comes back is allData from the build result, held by a shared pointer, so it outlives the
// locals here.
std::shared_ptr<AllDataBase> Parse(const std::string& json) {
    auto data = ParseCatalogue(json);
    EXPECT_TRUE(data) << data.error().message;
    auto build = BuildProductStore(data.value(), false);  // indexes the categories, as after every parse
    return build.allData;
}

// 1 (img) > 2 (img) > 4 (no img) > 6 (img); 1 > 3 (no img); 5 a root without an image; 7 a second
// category with catalogue id "c-1".
const char* kTree = R"({"categories":[
    {"CategoryId":1,"ParentCategoryId":null,"ThumbnailUrl":"r.png","CatalogueId":"c-1"},
    {"CategoryId":2,"ParentCategoryId":1,"ThumbnailUrl":"2.png"},
    {"CategoryId":3,"ParentCategoryId":1},
    {"CategoryId":4,"ParentCategoryId":2},
    {"CategoryId":5},
    {"CategoryId":6,"ParentCategoryId":4,"ThumbnailUrl":"6.png"},
    {"CategoryId":7,"ParentCategoryId":5,"CatalogueId":"c-1"}]})";

// Member names match in any mix of cases, and an unknown member is passed over. What the JSON
// leaves out keeps its default: "NODATA" for the catalogue type, -1 for the search position and no
// value for the parent.
TEST(CatalogueRecordsTest, ReadsMembersWithoutRegardToCaseAndKeepsDefaults) {
    auto data = Parse(R"({"categories":[{"categoryid":3,"CATEGORYNAME":"Sofas"}],"Unknown":{"x":1},
        "products":[{"productid":"p1","GLOBALPRODUCTID":"g1","Price":12.5,"Active":true,
                     "LatestAsset":{"Version":2,"Checksum":4294967295,"Url":"b.glb",
                                    "AssetInfo":[{"Key":"MOUNTING_TYPE","Value":"WALL"},
                                                 {"Key":"AABB","Value":"{\"minX\":-500,\"maxX\":500}"}]},
                     "ImageUrls":[{"SortNr":3,"Url":"c"},{"SortNr":1,"Url":"a"},{"SortNr":1,"Url":"b"}]},
                    null]})");
    EXPECT_EQ(data->CatalogueType, "NODATA");
    ASSERT_EQ(data->Categories.size(), 1u);
    EXPECT_EQ(data->Categories[0]->CategoryName, "Sofas");
    EXPECT_FALSE(data->Categories[0]->ParentCategoryId.has_value());
    ASSERT_EQ(data->Products.size(), 1u) << "a null entry is dropped";
    const auto& p = *data->Products[0];
    EXPECT_EQ(p.GlobalProductId, "g1");
    EXPECT_EQ(p.PositionInVisualSearch, -1);
    EXPECT_EQ(p.ThumbnailUrl(), "a") << "lowest SortNr, the first of equals";
    ASSERT_TRUE(p.Has3DAsset());
    // The largest unsigned 32-bit number; a signed 32-bit field could not hold it.
    EXPECT_EQ(p.LatestAsset->Checksum, 4294967295u);
    EXPECT_EQ(p.LatestAsset->GetProperty<std::string>(AssetInfo::AssetProperty::MOUNTING_TYPE), "WALL");
    // The box is itself JSON inside a string value, and is turned into an AABB by the type asked
    // for here.
    auto box = p.LatestAsset->GetProperty<AABB>(AssetInfo::AssetProperty::AABB);
    ASSERT_TRUE(box);
    // From -500 to 500 is 1000 units, and Size divides by 1000, giving 1.0.
    EXPECT_FLOAT_EQ(box->Size().x, 1.0f);
}

TEST(CatalogueRecordsTest, AJsonErrorIsReportedWithWhereItSits) {
    // The second product has a number where a string is expected. Entries count from zero, so the
    // message must name Products[1].
    auto data = ParseCatalogue(R"({"Products":[{"ProductId":"1"},{"ProductId":7}]})");
    ASSERT_FALSE(data);
    EXPECT_NE(data.error().message.find("Products[1]"), std::string::npos) << data.error().message;
    // The closing bracket and brace are missing, so the whole text is refused even though its one
    // product is complete.
    EXPECT_FALSE(ParseCatalogue(R"({"Products":[{"ProductId":"1"})"));  // truncated
}

TEST(CatalogueRecordsTest, CategoryListsFollowTheTreeInPreOrder) {
    auto data = Parse(kTree);
    // No parent means the roots. The third argument lets in categories without an image: left
    // false it drops 5, set to true it gives 1 and 5.
    EXPECT_EQ(Ids(data->GetCategories(std::nullopt, false, false)), (std::vector<int>{1}));
    EXPECT_EQ(Ids(data->GetCategories(std::nullopt, false, true)), (std::vector<int>{1, 5}));
    EXPECT_EQ(Ids(data->GetCategories(1, false, false)), (std::vector<int>{2}));
    EXPECT_EQ(Ids(data->GetCategories(2, false, false)), (std::vector<int>{})) << "its one child lacks an image";
    // With the second argument true the whole subtree is listed, each parent ahead of its
    // children, and the image rule no longer applies: 4 and 3 appear without one. The starting
    // category is left out.
    EXPECT_EQ(Ids(data->GetCategories(1, true, false)), (std::vector<int>{2, 4, 6, 3}));
    EXPECT_EQ(Ids(data->GetChapters(1)), (std::vector<int>{2}));

    // Unlike GetCategories, this list begins with the category asked for.
    EXPECT_EQ(data->GetSubCategories(1), (std::vector<int>{1, 2, 4, 6, 3}));
    // Bound by reference so that its address can be compared with that of a later call; a copy
    // would have an address of its own.
    const auto& leaf = data->GetSubCategories(6);
    EXPECT_EQ(leaf, (std::vector<int>{6}));
    EXPECT_EQ(&leaf, &data->GetSubCategories(6)) << "the same list object on a later call";
    EXPECT_EQ(data->GetSubCategories(4), (std::vector<int>{4, 6})) << "filled on the way down";
}

TEST(CatalogueRecordsTest, ACategoryBelowItselfIsNotFollowedAgain) {
    auto data = Parse(R"({"Categories":[{"CategoryId":1,"ParentCategoryId":2,"ThumbnailUrl":"a"},
                                        {"CategoryId":2,"ParentCategoryId":1,"ThumbnailUrl":"b"},
                                        {"CategoryId":3,"ParentCategoryId":2}]})");
    // The start is not in its own list at first, but it is a child of 2 and so appears once below
    // it. It is not followed a second time, which ends the loop.
    EXPECT_EQ(Ids(data->GetCategories(1, true, false)), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(data->GetSubCategories(1), (std::vector<int>{1, 2, 3}));
    // The walk from 1 reaches 2 with 1 already seen and finds just 2 and 3 there. That shortened
    // list must not be stored as the answer for 2, which also contains 1.
    EXPECT_EQ(data->GetSubCategories(2), (std::vector<int>{2, 1, 3}));
}

TEST(CatalogueRecordsTest, CatalogueIdsKeepTheirFirstCategory) {
    auto data = Parse(kTree);
    // Categories 1 and 7 both carry "c-1", and the earlier one in the list keeps it.
    EXPECT_EQ(data->GetByCatalogue("c-1"), 1);
    EXPECT_EQ(data->GetByCatalogue("nothing"), -1);
    // Several categories have no catalogue id, yet an empty id must not find one of them.
    EXPECT_EQ(data->GetByCatalogue(""), -1);
    EXPECT_EQ(data->GetCategoryByCatalogue("nothing"), nullptr);
    EXPECT_EQ(data->GetCategory(3, "", "")->CategoryId, 3);
    // An unknown id gives a default category with id 0 and not null, so callers have to look at
    // the id. GetCategoryByCatalogue above does return null.
    auto fresh = data->GetCategory(99, "", "");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->CategoryId, 0);
}

// DBQtd chooses between the two totals at each call by a static switch, so flipping it changes the
// answer of an existing record.
TEST(CatalogueRecordsTest, CountsFollowTheShoppingSwitch) {
    Category c;
    c.ProductCountTotal = 40;
    c.ModelCountTotal = 12;
    TilkController::LoadProductsWithAssetsOnly = true;
    EXPECT_EQ(c.DBQtd(), 12);
    TilkController::LoadProductsWithAssetsOnly = false;
    EXPECT_EQ(c.DBQtd(), 40);
}

TEST(CatalogueRecordsTest, CustomProductsAndBoxes) {
    ProductModel p;
    p.CreateCustom("7", "Lamp", "lamp.png", "lamp.glb", 2);
    // The id joins the prefix, the name and the given id in that order, so "7" and "Lamp" become
    // "CUSTOM_Lamp7".
    EXPECT_EQ(p.ProductId, "CUSTOM_Lamp7");
    EXPECT_EQ(p.ProductName, "Lamp");
    ASSERT_EQ(p.ImageUrls.size(), 1u);
    EXPECT_EQ(p.ImageUrls[0].SortNr, 0);
    EXPECT_EQ(p.LatestAsset->Version, 2);
    EXPECT_EQ(p.LatestAsset->Checksum, 0u);

    AssetInfo asset;
    // Two entries share one key on purpose: GetProperty takes the first, while GetProperties
    // returns both.
    asset.AssetProperties = {{"AABB", R"({"minX":-500,"maxX":500,"minY":0,"maxY":800,"minZ":-300,"maxZ":300})"},
                             {"AABB", R"({"maxX":1})"}};
    auto box = asset.GetProperty<AABB>(AssetInfo::AssetProperty::AABB);
    ASSERT_TRUE(box);
    // Extents of 1000, 800 and 600 units become 1.0, 0.8 and 0.6.
    EXPECT_EQ(box->Size(), glm::vec3(1.0f, 0.8f, 0.6f));
    // Size keeps the result of its first call, so a bound changed afterwards has no effect on it.
    // Set the bounds before asking for the size.
    box->maxX = 9000;
    EXPECT_EQ(box->Size(), glm::vec3(1.0f, 0.8f, 0.6f)) << "worked out once";
    EXPECT_EQ(asset.GetProperties<AABB>(AssetInfo::AssetProperty::AABB).size(), 2u);
    EXPECT_FALSE(asset.GetProperty<std::string>(AssetInfo::AssetProperty::MOUNTING_TYPE));
    EXPECT_FALSE(ProductModel().Has3DAsset());
}

TEST(CatalogueRecordsTest, SeriesPicksFallBackToAnyProduct) {
    auto a = std::make_shared<ProductModel>(), b = std::make_shared<ProductModel>();
    a->ProductName = "A";
    b->ProductName = "B";
    std::vector<ProductPtr> list{a, b};
    EXPECT_EQ(ProductModelExtensions::FirstOrDefault(list, "B"), b);
    // No product is named "C", so the first of the list is returned instead.
    EXPECT_EQ(ProductModelExtensions::FirstOrDefault(list, "C"), a);
    EXPECT_EQ(ProductModelExtensions::RandomInSeries(list, "B"), b);
    // Without a match the pick is made from the whole list, so either product is right. With "B"
    // there was one candidate, which made the result certain, and an empty list gives null.
    auto any = ProductModelExtensions::RandomInSeries(list, "C");
    EXPECT_TRUE(any == a || any == b);
    EXPECT_EQ(ProductModelExtensions::RandomInSeries({}, "C"), nullptr);
}

TEST(CatalogueRecordsTest, LocalThumbnailsResolveOnlyInsideTheResources) {
    test::SteppedScene scene;
    engine::Texture2D picture(2, 2);
    auto png = picture.EncodeToPNG();
    ASSERT_TRUE(png);
    scene.WriteResource("Thumbs/chair.png", std::string(png->begin(), png->end()));
    auto outside = scene.dataDir() / "secret.png";
    test::TempDataDir elsewhere;
    // A real picture is stored here, so the null result for its absolute path below cannot be put
    // down to a missing file.
    elsewhere.Write("secret.png", std::string(png->begin(), png->end()));

    // The callback must run exactly once before GetThumbnail2D returns, on failure too, where it
    // receives null. It captures locals by reference, so a later call would write to variables
    // that are gone.
    auto thumbnail = [](const std::string& url) {
        ProductModel p;
        p.ImageUrls = {ImageUrl{0, url}};
        std::shared_ptr<engine::Texture2D> got;
        int calls = 0;
        p.GetThumbnail2D([&](std::shared_ptr<engine::Texture2D> t) {
            got = std::move(t);
            ++calls;
        });
        EXPECT_EQ(calls, 1) << url;
        return got;
    };
    auto inside = thumbnail("LOCAL:Thumbs/chair.png");
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->width(), 2);
    EXPECT_EQ(thumbnail("LOCAL:../" + elsewhere.path().filename().string() + "/secret.png"), nullptr);
    EXPECT_EQ(thumbnail("LOCAL:" + (elsewhere.path() / "secret.png").string()), nullptr);
    EXPECT_EQ(thumbnail("LOCAL:Thumbs/../../" + outside.parent_path().filename().string() + "/secret.png"), nullptr);
    EXPECT_EQ(thumbnail(""), nullptr);
}

}  // namespace
