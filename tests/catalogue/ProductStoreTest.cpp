/*
 * Checks how a catalogue text is parsed, built into a product store and published, and how
 * look-ups then answer. The fixture's tests share one small catalogue whose odd records serve
 * several of them, so a change to it shifts expected counts in other tests. The Api answers from
 * what PublishStore was last given, plus the caches and id map it keeps across stores, so the
 * order of publishing and asking matters. The tests without a scene compare large or generated
 * input with plainly computed results, to show that reading in parts, searching in pieces and
 * preparing texts change no outcome.
 */
#include "catalogue/ApiV2.h"
#include "catalogue/ProductStore.h"
#include "catalogue/RetailItemRecords.h"
#include "catalogue/WebAPI.h"
#include "core/TilkController.h"
#include "placement/ExternalAssetController.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zelto;

// Categories: 10 "Living" > 11 "Sofas"; products: p1 twice (the second a duplicate), a product without a
// model, one with a character reference, one without ids; custom catalogues of each type.
const char* kCatalogue = R"({
  "Categories":[{"CategoryId":10,"CategoryName":"Living","CatalogueId":"living"},
                {"CategoryId":11,"ParentCategoryId":10,"CategoryName":"Sofas"}],
  "Series":[{"SeriesID":5,"SeriesName":"Kivo","CatalogueId":"s-kivo","ImageUrl":"kivo.png","Products":["p1","p2","nope"]}],
  "Collections":[{"CollectionId":6,"CollectionName":"Nord","CatalogueId":"c-nord","ProductIds":["p3"]}],
  "CustomCatalogues":[
    {"AppCatalogueType":1,"AppCatalogueGroup":{"Items":[{"Value":"k2"}]}},
    {"AppCatalogueType":1,"AppCatalogueGroup":{"Items":[{"Value":"k1"}]}},
    {"AppCatalogueType":3,"CatalogueName":"Lamps","ImageUrl":"lamps.png","AppCatalogueGroup":{"Items":[
        {"Id":7,"Value":"Lamp","ImageUrl":"lamp.png","Assetobject":{"URL":"lamp.glb","Version":2}},
        {"Id":8,"Value":"Plain"}]}},
    {"AppCatalogueType":3,"CatalogueName":"Lamps","AppCatalogueGroup":{"Items":[{"Id":9,"Value":"Other"}]}}],
  "ProductGroups":[{"ProductGroup":{"GroupName":"Kivo colours"},"ProductIdList":[3,1,3]},
                   {"ProductGroup":{"GroupName":"KIVO COLOURS"},"ProductIdList":[2,1]}],
  "Products":[
    {"ProductId":"p1","ProductKeyId":"k1","GlobalProductId":"g1","ProductName":"Kivo","ProductTypeName":"Sofa",
     "CategoryIdList":[99,11],"ShopUrl":"https://shop/p1","LatestAsset":{"Url":"p1.glb"}},
    {"ProductId":"p1","ProductKeyId":"k1b","GlobalProductId":"g1b","ProductName":"Kivo","ProductTypeName":"Armchair",
     "LatestAsset":{"Url":"p1b.glb"}},
    {"ProductId":"p2","ProductKeyId":"k2","GlobalProductId":"g2","ProductName":"Caf&#233; &#;","ProductTypeName":"Table"},
    {"ProductId":"p3","GlobalProductId":"","ProductKeyId":"","ProductName":"Nord","ProductTypeName":"Sofa",
     "LatestAsset":{"Url":"p3.glb"}},
    {"ProductId":"","GlobalProductId":"g-none","ProductName":"Nameless"}]})";

class ProductStoreTest : public ::testing::Test {
protected:
    // The hub and the placement object are created before Load(), so both are in the scene when it
    // starts. The controller on the placement object is where a published store's suggestions are
    // looked up later.
    ProductStoreTest() {
        hub = &scene.CreateHub();
        auto& placement = scene.Create("Placement");
        placement.AddComponent<ExternalAssetController>();
        scene.Load();
        TilkController::LoadProductsWithAssetsOnly = false;
    }
    // The setting is static and outlives the fixture, so it is put back for whichever test runs
    // next.
    ~ProductStoreTest() override { TilkController::LoadProductsWithAssetsOnly = false; }

    // `assetsOnly` reaches only the build. It does not touch the static setting, which a test sets
    // for itself when the look-ups should run in the same mode.
    ProductStoreBuild Build(const char* json, bool assetsOnly) {
        auto data = ParseCatalogue(json);
        EXPECT_TRUE(data) << data.error().message;
        return BuildProductStore(data.value(), assetsOnly);
    }
    ApiV2& Api() { return *WebAPI::Instance().api; }

    test::SteppedScene scene;
    TilkController* hub = nullptr;
};

TEST_F(ProductStoreTest, TheFirstProductOfAnIdWinsAndEveryOneGetsSearchData) {
    auto build = Build(kCatalogue, false);
    ASSERT_EQ(build.allData->Products.size(), 5u);
    auto first = build.allData->Products[0], duplicate = build.allData->Products[1];
    // Compares pointers: the store files the very record held in the catalogue, not an equal one.
    EXPECT_EQ(build.products.Find("p1"), first);
    EXPECT_EQ(build.idMappings.at("g1"), "p1");
    EXPECT_FALSE(build.idMappings.contains("g1b")) << "the duplicate's ids are not mapped";
    // The text is type, name and category. Category 99 does not exist and is passed over; 11 leads
    // up to its parent 10, which gives "LIVING".
    EXPECT_EQ(first->SearchString, "Sofa Kivo LIVING");
    EXPECT_EQ(duplicate->SearchString, "Armchair Kivo");
    // &#233; becomes é, two bytes in UTF-8, while &#; has no number to decode and stays as
    // written.
    EXPECT_EQ(build.allData->Products[2]->SearchString, "Table Caf\xC3\xA9 &#;");
    // Each text appears once, in the order first met: the duplicate adds only "Armchair" because
    // "Kivo" is already there, and p3 adds only "Nord". The empty entry comes from the last
    // product, which has no type name.
    EXPECT_EQ(build.suggestions, (std::vector<std::string>{"Sofa", "Kivo", "Living", "Armchair", "Table",
                                                           "Caf\xC3\xA9 &#;", "Nord", "", "Nameless"}));
}

TEST_F(ProductStoreTest, EmptyIdsAreNotFiled) {
    auto build = Build(kCatalogue, false);
    EXPECT_FALSE(build.products.Contains("")) << "a product without an id";
    EXPECT_FALSE(build.idMappings.contains("")) << "p3 has empty global and key ids";
    EXPECT_FALSE(build.idMappings.contains("g-none")) << "never filed, so never mapped";
    EXPECT_EQ(build.idMappings.size(), 4u);  // g1, k1, g2, k2
}

TEST_F(ProductStoreTest, WithShoppingOffOnlyModelsAreSearchable) {
    auto build = Build(kCatalogue, true);
    // p2 has no model, so it can be found by id but gets no search text and adds no suggestion.
    auto table = build.products.Find("p2");
    ASSERT_NE(table, nullptr) << "every product enters the store";
    EXPECT_EQ(table->SearchString, "");
    EXPECT_EQ(std::count(build.suggestions.begin(), build.suggestions.end(), "Table"), 0);
    // The id is put together from a custom item's value and number: "CUSTOM_" + "Lamp" + 7.
    auto lamp = build.products.Find("CUSTOM_Lamp7");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->LatestAsset->Url, "lamp.glb");
    EXPECT_FALSE(build.products.Contains("CUSTOM_Plain8")) << "an entry without an asset object";
    // Having a model is not enough here: the entry made from a custom item carries no search text,
    // unlike a product with a model.
    EXPECT_TRUE(lamp->SearchString.empty());
}

TEST_F(ProductStoreTest, LookUpsAnswerFromThePublishedStore) {
    Api().PublishStore(Build(kCatalogue, false));
    // Publishing also hands the suggestions to the controller in the scene; nine is the length of
    // the list the full build gives.
    EXPECT_EQ(scene.scene().FindObjectOfType<ExternalAssetController>()->ProductSearchSuggestions.size(), 9u);
    EXPECT_EQ(Api().GetItem("p1")->GlobalProductId, "g1");
    EXPECT_EQ(Api().GetProductIDByGlobalProductId("g1"), "p1");
    EXPECT_EQ(Api().GetProductIDByGlobalProductId("unknown"), "") << "an unknown id gives an empty result";
    EXPECT_EQ(Api().GetProductByGlobalProductId("k2")->ProductId, "p2") << "key ids map too";
    EXPECT_EQ(Api().GetProductByGlobalProductId("unknown"), nullptr);
    EXPECT_EQ(Api().GetProductById("p2", true)->ProductId, "p2") << "no front page at this start: the store answers";
    // Group names match in any case and groups of the same name are joined: [3,1,3] and [2,1] give
    // 3, 1, 2, with repeats dropped and the first order kept.
    EXPECT_EQ(Api().GetProductGroup("kivo Colours"), (std::vector<std::string>{"3", "1", "2"}));
    EXPECT_EQ(Api().GetShopUrl("p1"), "https://shop/p1");
    hub->SetHiddenPrice(true);
    EXPECT_EQ(Api().GetShopUrl("p1"), "") << "no shop links while prices are hidden";
    // The lists of type 1 name products by key id: the first holds k2, which is p2, and the second
    // holds k1, which is p1.
    EXPECT_TRUE(WebAPI::Instance().IsNewProduct("p2"));
    EXPECT_FALSE(WebAPI::Instance().IsNewProduct("p1")) << "only the first new-products list counts";
    // Both lists named "Lamps" are joined here, two items and one. Case matters for this name, as
    // the next line shows, though it does not for product groups.
    EXPECT_EQ(WebAPI::Instance().GetCustomItemsByCatalogueName("Lamps").ToList().size(), 3u);
    EXPECT_EQ(WebAPI::Instance().GetCustomItemsByCatalogueName("lamps").ToList().size(), 0u);
}

TEST_F(ProductStoreTest, SeriesAndCollectionsAreCachedOnceFound) {
    // Build() takes its mode as an argument, so the static setting is switched on as well to keep
    // the look-ups in step with the store.
    TilkController::LoadProductsWithAssetsOnly = true;
    Api().PublishStore(Build(kCatalogue, true));
    auto series = Api().GetSeriesOrCollection("s-kivo", "");
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->CategoryName, "Kivo");
    EXPECT_EQ(series->CategoryId, 5);
    EXPECT_EQ(series->tempQtd, 1) << "p1 has a model, p2 has none, nope is not in the store";
    // The same pointer comes back, so a caller that holds the first answer shares it with later
    // callers.
    EXPECT_EQ(Api().GetSeriesOrCollection("s-kivo", ""), series);
    EXPECT_EQ(Api().GetSeriesOrCollection("c-nord", "")->CategoryName, "Nord");
    // No series or collection has this id, so a custom catalogue answers. Its type, 3, serves as
    // the category id, and the count fits the two items of the first "Lamps" list; the second list
    // is not added.
    auto named = Api().GetSeriesOrCollection("Lamps", "LAMPS");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->CategoryId, 3);
    EXPECT_EQ(named->tempQtd, 2);

    auto products = Api().GetSeriesOrCollectionProducts("s-kivo");
    // The list is given as written, with "nope" still in it, so its length can differ from
    // tempQtd, and an id taken from it may have no product.
    EXPECT_EQ(*products, (std::vector<std::string>{"p1", "p2", "nope"}));
    EXPECT_TRUE(Api().GetSeriesOrCollectionProducts("none")->empty());

    // The miss has to come before the next store is published; otherwise nothing would show that a
    // failed look-up is tried again.
    EXPECT_EQ(Api().GetSeriesOrCollection("s-new", "no such name"), nullptr);
    // This catalogue has no s-kivo, so the hits checked below can only come from what was kept
    // earlier.
    Api().PublishStore(Build(R"({"Series":[{"CatalogueId":"s-new","SeriesName":"New","Products":["x"]}]})", true));
    EXPECT_NE(Api().GetSeriesOrCollection("s-new", "no such name"), nullptr) << "a miss is not cached";
    EXPECT_EQ(Api().GetSeriesOrCollection("s-kivo", ""), series) << "a hit is kept for the run";
    EXPECT_EQ(Api().GetSeriesOrCollectionProducts("s-kivo"), products) << "the same list, kept for the run";
}

TEST_F(ProductStoreTest, TheIdMapKeepsEntriesOfEarlierCatalogues) {
    Api().PublishStore(Build(kCatalogue, false));
    Api().PublishStore(Build(R"({"Products":[{"ProductId":"q1","GlobalProductId":"g9"}]})", false));
    EXPECT_EQ(Api().GetProductIDByGlobalProductId("g1"), "p1");
    // The id still leads to p1, but p1 is not among the new products. An id that maps is therefore
    // no proof that its product can be had.
    EXPECT_EQ(Api().GetProductByGlobalProductId("g1"), nullptr) << "checked against the new store";
    EXPECT_EQ(Api().GetProductByGlobalProductId("g9")->ProductId, "q1");
    Api().PublishStore(Build(R"({"Products":[{"ProductId":"q2","GlobalProductId":"g1"}]})", false));
    EXPECT_EQ(Api().GetProductIDByGlobalProductId("g1"), "q2") << "a later catalogue overwrites an entry";
}

// The asset figures the load logs are counted by the rebuild; a box text counts when the record reader
// takes it, whether it has the back end's plain form or not.
TEST_F(ProductStoreTest, TheRebuildCountsAssetsAndTheBoxesThatRead) {
    struct Case {
        const char* box;
        bool reads;
    };
    // The refused numbers break JSON's grammar: a leading zero, a minus without digits, a point
    // with nothing after it. The long integer is above the largest signed 64-bit value,
    // 9223372036854775807, and still has to read.
    const Case cases[] = {
        {R"({"minX":-393.0,"maxX":393.0,"minY":0.0,"maxY":1919.0,"minZ":-172.5,"maxZ":172.5})", true},
        {" { \"minX\" : 1 ,\n\"maxZ\":-0 } ", true},
        {"{}", true},
        {R"({"minx":1})", true},                                // member names in any case
        {R"({"minX":1e3,"maxX":12345678901234567890})", true},  // exponent, long integer
        {R"({"minX":1,"AssetInfo":[]})", true},                 // other members
        {R"({"minX":"wide"})", false},
        {R"({"minX":1,})", false},
        {R"({"minX":01})", false},
        {R"({"minX":-})", false},
        {R"({"minX":1.})", false},
        {R"({"minX":1} x)", false},
        {"not a box", false},
        {"", false},
    };
    // A box is JSON text carried inside a JSON string, so its quotes and backslashes are escaped,
    // and a line break is written as \n because a raw one is not allowed there.
    auto quoted = [](std::string text) {
        std::string out = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            if (c == '\n') {
                out += "\\n";
                continue;
            }
            out += c;
        }
        return out + "\"";
    };
    std::string text = R"({"Products":[)";
    size_t expected = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A case that reads adds 1, which makes 6 of the 14.
        expected += cases[i].reads;
        text += R"({"ProductId":"b)" + std::to_string(i) + R"(","LatestAsset":{"Url":"b.glb","AssetInfo":[)" +
                R"({"Key":"MOUNTING_TYPE","Value":"FLOOR"},{"Key":"AABB","Value":)" + quoted(cases[i].box) + "}]}},";
    }
    // The two closing products separate the counters: "no-box" has an asset but no address, so it
    // counts as an asset and not as 3D, and "no-asset" counts nowhere.
    text += R"({"ProductId":"no-box","LatestAsset":{"AssetInfo":[{"Key":"MOUNTING_TYPE","Value":""}]}},)"
            R"({"ProductId":"no-asset"}]})";
    auto build = Build(text.c_str(), false);
    const auto& counts = build.allData->assetCounts;
    EXPECT_EQ(counts.boxes, expected);
    EXPECT_EQ(counts.withAsset, std::size(cases) + 1);
    EXPECT_EQ(counts.with3D, std::size(cases));
    EXPECT_EQ(counts.mountingTypes, std::size(cases)) << "an empty mounting type does not count";
    ASSERT_NE(counts.firstWithoutBox, nullptr);
    // Cases such as "not a box" come earlier but do have a box entry, so a box that fails to read
    // is not the same as one that is absent.
    EXPECT_EQ(counts.firstWithoutBox->ProductId, "no-box");
}

// The id map grows from empty as ids come, keeps the first-set order and overwrites in place.
TEST(ProductIdMapTest, GrowsOverwritesAndAnswersEveryKey) {
    ProductIdMap map;
    EXPECT_EQ(map.Find("g0"), nullptr);
    // at() throws for an unknown key where Find() gives null, so a caller unsure of a key should
    // use Find().
    EXPECT_THROW(static_cast<void>(map.at("g0")), std::out_of_range);
    constexpr int kIds = 5000;
    for (int i = 0; i < kIds; ++i) map.Set("g" + std::to_string(i), "p" + std::to_string(i));
    // Setting a known key must not add an entry, so the size below stays at 5000.
    map.Set("g7", "q7");
    ASSERT_EQ(map.size(), size_t{kIds});
    // Asked only after the last insertion, so a key lost or misplaced while the map grew would
    // show up here.
    for (int i = 0; i < kIds; ++i) {
        ASSERT_EQ(map.at("g" + std::to_string(i)), i == 7 ? "q7" : "p" + std::to_string(i)) << i;
    }
    EXPECT_FALSE(map.contains("g" + std::to_string(kIds)));
    // g7 was the eighth key set, so it sits at index 7 and keeps that place with its new value.
    EXPECT_EQ(map.Entries()[7], (ProductIdMap::Entry{"g7", "q7"})) << "overwritten where it was first set";
}

// The store a new one replaces goes on a worker, not on the main thread; records still held elsewhere stay.
TEST_F(ProductStoreTest, AReplacedStoreIsDroppedOffTheMainThread) {
    Api().PublishStore(Build(kCatalogue, false));
    std::atomic<bool> dropped{false};
    std::thread::id droppedOn;
    // The extra information's deleter runs where the product's last hold goes.
    Api().GetItem("p2")->ExtraData = std::shared_ptr<Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::RetailItemComm>(
        new Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::RetailItemComm, [&](auto* extra) {
            // The thread id is written before the atomic flag, so whoever sees the flag set also
            // sees the id.
            droppedOn = std::this_thread::get_id();
            dropped = true;
            delete extra;
        });
    // p1 is held and p2 is not: the first must survive the old store, while the second must go
    // with it and run the deleter.
    ProductPtr kept = Api().GetItem("p1");
    // A weak pointer watches the old catalogue without keeping it alive.
    std::weak_ptr<AllDataBase> old = Api().AllData();

    Api().PublishStore(Build(R"({"Products":[{"ProductId":"q1","GlobalProductId":"g9"}]})", false));
    EXPECT_EQ(Api().GetItem("q1")->GlobalProductId, "g9");
    // Dropping the old store may still be under way when PublishStore returns, so the checks below
    // wait for the workers to end.
    Api().JoinWorkers();
    EXPECT_TRUE(old.expired());
    ASSERT_TRUE(dropped);
    EXPECT_NE(droppedOn, std::this_thread::get_id());
    EXPECT_EQ(kept->GlobalProductId, "g1") << "a record held elsewhere outlives the store it came from";
}

}  // namespace

namespace {

using namespace zelto;

// A catalogue large enough that its document gives memory back while it is read (several blocks of
// words and strings), with members before and after the products: every record reads as written, and
// a product kept after its catalogue and store have gone is still whole, on another thread too.
TEST(LargeCatalogueReadTest, ReadsWholeWhileGivingMemoryBackAndRecordsOutliveTheirStore) {
    constexpr int kProducts = 40000;
    auto name = [](int i) { return "Product name long enough for the heap " + std::to_string(i); };
    constexpr int kCategories = 60000;  // so that the products start past the first block given back
    std::string text = R"({"CatalogueType":"FULL","Categories":[{"CategoryId":1,"CategoryName":"Root"})";
    for (int i = 2; i <= kCategories; ++i) text += R"(,{"CategoryId":)" + std::to_string(i) + "}";
    text += R"(],"Products":[)";
    for (int i = 0; i < kProducts; ++i) {
        if (i > 0) text += ',';
        // The image with the higher SortNr is written first. The list has to keep that order,
        // while ThumbnailUrl() has to pick "a", the one with the lower number.
        text += R"({"ProductId":"p)" + std::to_string(i) + R"(","ProductName":")" + name(i) + R"(","Price":)" +
                std::to_string(i) + R"(.5,"CategoryIdList":[1,)" + std::to_string(i % 7) +
                R"(],"ImageUrls":[{"SortNr":2,"Url":"https://img.example/)" + std::to_string(i) +
                R"(/b.jpg"},{"SortNr":1,"Url":"a"}],"LatestAsset":{"Url":"m.glb","Version":)" + std::to_string(i) +
                "}}";
    }
    text += R"(],"DeletedProducts":["gone1","gone2"]})";
    // Guards the test itself: below 8 MiB the text might no longer be big enough for memory to be
    // given back during the read.
    ASSERT_GT(text.size(), size_t{8} << 20);

    platform::PaddedBuffer buffer(text.size());
    std::memcpy(buffer.data(), text.data(), text.size());
    auto document = ParseCatalogueDocument(buffer);
    ASSERT_TRUE(document) << document.error().message;
    // The text is released before the document is read, so the document may not point into it.
    buffer.Release();
    // Reading uses the document up, giving its memory back on the way, so it is moved in and must
    // not be used again.
    auto data = ReadCatalogue(std::move(document.value()));
    ASSERT_TRUE(data) << data.error().message;

    const AllDataBase& read = *data.value();
    EXPECT_EQ(read.CatalogueType, "FULL");
    ASSERT_EQ(read.Categories.size(), size_t{kCategories});
    EXPECT_EQ(read.Categories[0]->CategoryName, "Root");
    EXPECT_EQ(read.Categories.back()->CategoryId, kCategories);
    EXPECT_EQ(read.DeletedProducts, (std::vector<std::string>{"gone1", "gone2"}));
    ASSERT_EQ(read.Products.size(), size_t{kProducts});
    // Mismatches are counted, so a broken reader gives one failure and not up to 40000.
    int wrong = 0;
    for (int i = 0; i < kProducts; ++i) {
        const ProductModel& p = *read.Products[i];
        // Prices can be compared with == because i + 0.5 is exact in a double for these values.
        bool same = p.ProductId == "p" + std::to_string(i) && p.ProductName == name(i) && p.Price == i + 0.5 &&
                    p.CategoryIdList == std::vector<int>{1, i % 7} && p.ImageUrls.size() == 2 &&
                    p.ImageUrls[0].Url == "https://img.example/" + std::to_string(i) + "/b.jpg" &&
                    p.ThumbnailUrl() == "a" && p.LatestAsset && p.LatestAsset->Version == i;
        wrong += !same;
    }
    EXPECT_EQ(wrong, 0);

    ProductPtr kept = read.Products[kProducts - 1];
    // The catalogue is moved into the store, which becomes its owner. `read` refers into it and
    // must not be used once the store is reset.
    auto store = std::make_unique<ProductStoreBuild>(BuildProductStore(std::move(data.value()), false));
    ASSERT_EQ(store->products.Find("p17")->ProductName, name(17));
    store.reset();
    std::string seen;
    // The product is moved into the thread, leaving `kept` empty, so the last hold is let go on
    // that thread. The name is copied out first, and join() makes `seen` ready to read.
    std::thread([&seen, product = std::move(kept)]() mutable {
        seen = product->ProductName;
        product.reset();  // the last record of its arena
    }).join();
    EXPECT_EQ(seen, name(kProducts - 1));
}

// Long lists are read, and the store is filed, in parts side by side: the result is the one reading in
// order gives (order kept, the first product of an id wins across parts, the earliest bad record reported).
TEST(LargeCatalogueReadTest, PartsGiveWhatReadingInOrderGives) {
    constexpr int kProducts = 20000;
    // With 20000 products, 7000 becomes a second p1 and 14000 a second p2. Product 0 is left out
    // of the rule, or it would only take its own id.
    auto product = [](int i, const std::string& price) {
        // Every 7000th product takes the id of one at the start; only the 9000th has an asset without a box.
        std::string id = i % 7000 == 0 && i > 0 ? "p" + std::to_string(i / 7000) : "p" + std::to_string(i);
        std::string asset = i == 9000 ? R"(,"LatestAsset":{"Url":"m.glb"})" : "";
        return R"({"ProductId":")" + id + R"(","GlobalProductId":"g)" + std::to_string(i) +
               R"(","ProductName":"Name )" + std::to_string(i % 3) + R"(","ProductTypeName":"Type","Price":)" + price +
               asset + "}";
    };
    // The products at the two given positions get a text as price, which cannot be read as a
    // number; -1 matches no position and gives a good catalogue.
    auto catalogue = [&](int bad1, int bad2) {
        std::string text = R"({"Products":[)";
        for (int i = 0; i < kProducts; ++i) {
            if (i > 0) text += ',';
            text += product(i, i == bad1 || i == bad2 ? R"("dear")" : std::to_string(i));
        }
        return text + "]}";
    };

    // The later bad record is passed first and may well lie in another part. The error must still
    // name 6000, whichever part ends first.
    auto broken = ParseCatalogue(catalogue(15000, 6000));
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().message.find("Products[6000].Price"), std::string::npos) << broken.error().message;

    auto data = ParseCatalogue(catalogue(-1, -1));
    ASSERT_TRUE(data) << data.error().message;
    ASSERT_EQ(data.value()->Products.size(), size_t{kProducts});
    int wrong = 0;
    for (int i = 0; i < kProducts; ++i) wrong += data.value()->Products[i]->Price != i;
    EXPECT_EQ(wrong, 0);

    auto build = BuildProductStore(data.value(), false);
    // Two products repeat an id, so 19998 are filed.
    EXPECT_EQ(build.products.size(), size_t{kProducts - 2});
    EXPECT_EQ(build.products.Find("p1")->GlobalProductId, "g1") << "the first of an id wins";
    EXPECT_EQ(build.products.Find("p2")->GlobalProductId, "g2");
    EXPECT_FALSE(build.idMappings.contains("g14000")) << "a product not filed maps no id";
    EXPECT_EQ(*build.idMappings.Find("g19999"), "p19999");
    // 20000 products yield just four different texts, so a text met in several parts must be
    // joined into one entry, in the order first met.
    EXPECT_EQ(build.suggestions, (std::vector<std::string>{"Type", "Name 0", "Name 1", "Name 2"}));
    // 12345 divides by 3, so this product is called "Name 0". It has no category, and the text
    // ends with the name.
    EXPECT_EQ(build.allData->Products[12345]->SearchString, "Type Name 0");
    const auto& counts = build.allData->assetCounts;
    EXPECT_EQ(counts.withAsset, 1u);
    ASSERT_NE(counts.firstWithoutBox, nullptr);
    EXPECT_EQ(counts.firstWithoutBox->ProductId, "p9000");
}

TEST(PartialCatalogueTest, TheKeyBetweenQuotesAfterTheFirstCharacterMarksIt) {
    struct Case {
        const char* text;
        bool partial;
    };
    // The quotes must touch the word on both sides: in "a Partial one" neither does, and in
    // "Partials" the closing one does not.
    const Case cases[] = {
        {R"({"CatalogueType":"x","Partial":true})", true},
        {R"({"Notes":["Partial"]})", true},  // a value of that text counts as well
        {R"("Partial")", false},             // only at the first character
        {R"({"Notes":["a Partial one"]})", false},
        {R"({"Partials":1})", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPartialCatalogue(c.text), c.partial) << c.text;

    std::string text = R"({"Products":[],"Partial":1})";
    platform::PaddedBuffer buffer(text.size());
    std::memcpy(buffer.data(), text.data(), text.size());
    // Starts as false, so the true checked below must have been set by the call.
    bool partial = false;
    auto document = ParseCachedCatalogue(buffer, partial);
    EXPECT_TRUE(document && partial);
}

// A text read in pieces is searched piece by piece: the key is found in any piece, also where it
// straddles two, and only there.
TEST(PartialCatalogueTest, TheKeyIsFoundInEveryPieceOfALargeText) {
    std::string products;
    for (int i = 0; i < 400; ++i) {
        products += std::string(i ? "," : "") + R"({"ProductId":"p)" + std::to_string(i) + R"(","ProductName":"n"})";
    }
    const std::string text = R"({"Products":[)" + products + "]}";
    auto read = [](const std::string& t, bool& partial) {
        platform::PaddedBuffer buffer(t.size());
        std::memcpy(buffer.data(), t.data(), t.size());
        // Pieces of 256 cut this text of about 15500 characters into some sixty, so there are
        // plenty of borders for the key to cross.
        return ReadCatalogueText(buffer, &partial, 256);
    };
    // Starts as true, so a reader that left the flag alone when the key is absent would fail.
    bool partial = true;
    auto whole = read(text, partial);
    ASSERT_TRUE(whole) << whole.error().message;
    EXPECT_FALSE(partial);
    EXPECT_EQ(whole.value()->Products.size(), 400u);

    // Products are 37 to 39 characters long, so a step of 97 moves on by two or three of them and
    // puts the key at changing distances from the piece borders.
    for (size_t at = 10; at + 20 < text.size(); at += 97) {
        // Into each product's name in turn: "n" becomes "Partial".
        size_t name = text.find(R"("n")", at);
        // No name is left behind this point, so the remaining steps have nothing to mark.
        if (name == std::string::npos) break;
        std::string marked = text;
        marked.replace(name, 3, R"("Partial")");
        auto data = read(marked, partial);
        ASSERT_TRUE(data) << data.error().message;
        EXPECT_TRUE(partial) << "at " << name;
        EXPECT_EQ(data.value()->Products.size(), 400u);
    }
}

}  // namespace

namespace {

// What the text search matched before the texts were prepared: each text upper-cased and searched again.
std::vector<size_t> MatchingByScan(const std::vector<ProductPtr>& products, const std::vector<std::string>& words) {
    std::vector<size_t> out;
    for (size_t i = 0; i < products.size(); ++i) {
        std::string text = products[i]->SearchString;
        // A product without search text matches nothing, not even the empty word, which is found
        // in any other text.
        if (text.empty()) continue;
        // Only the letters a to z are raised. The bytes of "ö" stay as they are, so a search for
        // "Ö" does not find it.
        for (auto& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        bool all = true;
        // Words are searched as given, so they must be in upper case already. They may overlap:
        // SOFAS and SOFA can both match in one place.
        for (const auto& w : words) all = all && text.find(w) != std::string::npos;
        if (all) out.push_back(i);
    }
    return out;
}

}  // namespace

TEST(ProductIndexSearchTest, MatchesWhatScanningEveryTextMatches) {
    using namespace std::string_literals;
    // "bed SOF" stands right before "A", so a search that ran across the end of a text would
    // wrongly find SOFA there. The text with a zero byte needs the s suffix, or it would end at
    // that byte.
    const std::vector<std::string> texts = {"Sofa Kivo SOFAS",
                                            "",
                                            "Armchair sofa-bed LIVING",
                                            "sofa",
                                            "a\0b sofa"s,
                                            "Lamp Lumo LAMPS",
                                            "sofasofa",
                                            "ö Sofa Ö",
                                            "bed SOF",
                                            "A"};
    ProductIndex index;
    std::vector<ProductPtr> products;
    // Fills up to n entries in total, so the second call adds only the four that are missing.
    auto add = [&](size_t n) {
        for (size_t i = products.size(); i < n; ++i) {
            auto p = std::make_shared<ProductModel>();
            p->ProductId = "p" + std::to_string(i);
            p->SearchString = texts[i];
            products.push_back(p);
            ASSERT_TRUE(index.TryAdd(p));
        }
    };
    add(6);
    index.PrepareSearch();
    add(texts.size());  // entries added after preparing are prepared on the next query
    // Zero bytes are ordinary characters in a word: "A\0B" must be found inside the fifth text,
    // whatever marks the ends of texts in the prepared block.
    const std::vector<std::vector<std::string>> queries = {
        {"SOFA"},       {"SOFA", "KIVO"}, {""},     {"", ""}, {"SOFA", ""}, {"A"}, {"SOFAS", "SOFA"},
        {"BED", "SOF"}, {"NOPE"},         {"\0B"s}, {"A\0"s}, {"A\0B"s},    {"Ö"}, {"SOFA ", "LIVING"},
        {"SOF", "A"},   {"LAMPSA"}};
    for (const auto& words : queries) {
        EXPECT_EQ(index.MatchingAllWords(words), MatchingByScan(products, words))
            << "query of " << words.size() << " words, first \"" << (words.empty() ? "" : words[0]) << "\"";
    }
    // Clearing must drop the prepared texts as well, or old positions would still be reported.
    index.Clear();
    EXPECT_TRUE(index.MatchingAllWords({"SOFA"}).empty());
}

// Many texts of few letters (so that candidates are common and words cross the ends of texts), words
// longer than the sixteen bytes compared at once, and texts near the end of the prepared block.
TEST(ProductIndexSearchTest, MatchesScanningOnAGeneratedCatalogue) {
    using namespace std::string_literals;
    // A fixed seed makes a failure repeatable. mt19937's sequence is set by the standard, and
    // pick() takes a remainder because the library's distributions may differ between platforms.
    std::mt19937 rng(7);
    // The last two characters are the bytes of "Ö", drawn one at a time, so broken UTF-8 turns up
    // and the search has to compare bytes. The space is listed twice and comes up twice as often.
    const std::string letters = "ABab  -\0\xC3\x96"s;
    auto pick = [&](size_t below) { return static_cast<size_t>(rng() % below); };
    auto randomText = [&](size_t longest) {
        // The length runs from 0 to `longest`, so some products have no search text and must be
        // passed over.
        std::string text(pick(longest + 1), ' ');
        for (auto& c : text) c = letters[pick(letters.size())];
        return text;
    };
    ProductIndex index;
    std::vector<ProductPtr> products;
    // Adds n more products, and numbers the ids on from those already there.
    auto add = [&](size_t n) {
        for (size_t i = 0; i < n; ++i) {
            auto p = std::make_shared<ProductModel>();
            p->ProductId = "p" + std::to_string(products.size());
            p->SearchString = randomText(70);
            products.push_back(p);
            ASSERT_TRUE(index.TryAdd(p));
        }
    };
    auto upper = [](std::string w) {
        for (auto& c : w)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return w;
    };
    // A word taken from a text, possibly running over its end into the next one, and sometimes a near miss
    // of one: one byte changed, often its last.
    auto wordFromTexts = [&](size_t longest) {
        std::string joined;
        // A zero byte follows each text, so `joined` holds at least one character even if the
        // chosen texts are empty, and the pick() below never divides by zero.
        for (size_t k = pick(products.size()); joined.size() < longest + 1 && k < products.size(); ++k)
            joined += products[k]->SearchString + "\0"s;
        size_t at = pick(joined.size());
        // substr stops at the end of `joined`, so the word may come out shorter than asked but has
        // at least one character, which back() below relies on.
        std::string word = upper(joined.substr(at, 1 + pick(longest)));
        if (pick(3) == 0) {
            char& c = pick(2) ? word.back() : word[pick(word.size())];
            // 'A' becomes 'B' and anything else becomes 'A', so the byte really changes.
            c = c == 'A' ? 'B' : 'A';
        }
        return word;
    };
    add(1500);
    index.PrepareSearch();
    // The first round asks 1500 texts prepared in advance; the second asks 1537, the last 37 of
    // which its first query has to prepare.
    for (int round = 0; round < 2; ++round) {
        for (int q = 0; q < 500; ++q) {
            std::vector<std::string> words(1 + pick(3));
            // One word in five is random and may be empty. The rest come from the texts, half of
            // them up to 4 bytes for many hits and half up to 20, to pass the sixteen-byte step.
            for (auto& w : words) w = pick(5) == 0 ? upper(randomText(20)) : wordFromTexts(pick(2) ? 4 : 20);
            ASSERT_EQ(index.MatchingAllWords(words), MatchingByScan(products, words)) << "query " << q;
        }
        add(37);  // prepared on the next query
    }
}
