/*
 * Reads catalogue records from XML and JSON text and checks which fields end up set, which stay
 * empty and which texts make the read fail. A test builds its document as a string, passes it
 * through the Read helper to ApiEcommerceBase::Deserialize and then walks the nested optionals of
 * the record. One test goes the other way first: it fills a record, writes it with platform::ToXml
 * and reads the result back. The tests share the namespace constants and the two helpers but no
 * changing state, so their order does not matter.
 */
#include "catalogue/RetailItemRecords.h"

#include "catalogue/ApiEcommerceBase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace epi = zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo;
using zelto::ApiEcommerceBase;

// Both namespaces below begin with this text. Deserialize is handed only this root and accepts a
// document whose root element lies in the record's namespace beneath it, so a change here has to
// be made in the two constants as well.
constexpr const char* kRoot = "example.org";
const std::string kItemNs = "example.org/cem/qorb/RetailItemCommunicationService/2.0/";
const std::string kGenericNs = "example.org/cem/qorb/GenericProductCommunicationService/1.0/";

// Only the root element carries the ns2 prefix. By the XML namespace rules a prefixed declaration
// does not cover unprefixed children, so the elements in content are in no namespace, and the
// tests expect them to be matched all the same.
std::string ItemDoc(const std::string& content) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ns2:RetailItemComm xmlns:ns2=\"" + kItemNs + "\">" + content +
           "</ns2:RetailItemComm>";
}

// The result has two levels that can fail: the Result itself, and the shared_ptr inside a
// successful Result, which may be null. That is why the tests assert on both before they
// dereference.
template <class T>
engine::Result<std::shared_ptr<T>> Read(const std::string& text) {
    return ApiEcommerceBase::Deserialize<T>(text, kRoot);
}

TEST(RetailItemRecordsTest, AnItemWithOnlyItsNumberLeavesEverythingElseAtItsInitialValue) {
    auto item = Read<epi::RetailItemComm>(ItemDoc("<ItemNo>30412286</ItemNo>"));
    // A null pointer inside a successful Result also fails this assertion, and there is no error
    // to print then. The conditional in the message keeps error() from being called on a success.
    ASSERT_TRUE(item && item.value()) << (item ? "" : item.error().message);
    const epi::RetailItemComm& r = *item.value();
    EXPECT_EQ(r.ItemNo, "30412286");
    EXPECT_FALSE(r.ProductName);
    EXPECT_FALSE(r.OnlineSellable);
    EXPECT_FALSE(r.RetailItemImageList);
    EXPECT_FALSE(r.RetailItemCommPriceList);
    EXPECT_FALSE(r.ProductUnits);
    EXPECT_EQ(r.Ns2, kItemNs);  // the root's own declaration
}

TEST(RetailItemRecordsTest, ListsKeepDocumentOrderAndNamesAreMatchedExactly) {
    // The document mixes several rules: SortNo values against document order, an element name in
    // two spellings, wrappers that hold a single item, and an ItemNo inside an element the record
    // does not know.
    auto item = Read<epi::RetailItemComm>(
        ItemDoc("<ProductName>Lundra</ProductName><OnlineSellable>1</OnlineSellable>"
                "<RetailItemImageList>"
                "<RetailItemImage><ImageUrl>/a.png</ImageUrl><SortNo>2</SortNo></RetailItemImage>"
                "<RetailItemImage><ImageUrl>/b.png</ImageUrl><SortNo>1</SortNo></RetailItemImage>"
                "<RetailItemImage><ImageUrl>/c.png</ImageUrl></RetailItemImage>"
                "</RetailItemImageList>"
                "<CatalogRefList><CatalogRef><Catalog><CatalogId>functional</CatalogId></Catalog><CatalogElementList>"
                "<CatalogElement><CatalogElementId>a</CatalogElementId><PreferredImageType>X</PreferredImageType>"
                "</CatalogElement>"
                "<CatalogElement><CatalogElementId>b</CatalogElementId><preferredImageType>Y</preferredImageType>"
                "</CatalogElement>"
                "</CatalogElementList></CatalogRef></CatalogRefList>"
                "<RetailItemCustomerEnvironmentList><RetailItemCustomerEnvironment><RetailItemEnvironmentTextList>"
                "<RetailItemEnvironmentText><EnvironmentText>Renewable</EnvironmentText></RetailItemEnvironmentText>"
                "</RetailItemEnvironmentTextList></RetailItemCustomerEnvironment></RetailItemCustomerEnvironmentList>"
                "<Unknown><ItemNo>not mine</ItemNo></Unknown>"));
    ASSERT_TRUE(item && item.value()) << (item ? "" : item.error().message);
    const auto& r = *item.value();
    EXPECT_EQ(r.ProductName, "Lundra");
    EXPECT_TRUE(r.OnlineSellable);
    // The document's one ItemNo sits inside Unknown. A reader that searched all descendants
    // instead of the direct children would wrongly pick up "not mine" here.
    EXPECT_FALSE(r.ItemNo);
    ASSERT_TRUE(r.RetailItemImageList);
    // The SortNo values are 2, 1 and none. Sorted by them, /c.png or /b.png would come first, so
    // finding a, b, c shows that the reader keeps document order and leaves sorting to its
    // callers.
    const auto& images = r.RetailItemImageList->RetailItemImage;
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].ImageUrl, "/a.png");
    EXPECT_EQ(images[1].ImageUrl, "/b.png");
    EXPECT_EQ(images[2].ImageUrl, "/c.png");
    // The third image has no SortNo element, and its number then reads as 0, which a caller cannot
    // tell from a written 0.
    EXPECT_EQ(images[2].SortNo, 0);

    const auto& elements = r.CatalogRefList->CatalogRef.at(0).CatalogElementList->CatalogElement;
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_FALSE(elements[0].PreferredImageType);  // "PreferredImageType" is not its element
    EXPECT_EQ(elements[1].PreferredImageType, "Y");

    // These wrappers are called lists in the XML, yet the record keeps one item in each, so the
    // path goes through pointers and not through an index as with CatalogRef above.
    const auto& environment = r.RetailItemCustomerEnvironmentList->RetailItemCustomerEnvironment;
    EXPECT_EQ(environment->RetailItemEnvironmentTextList->RetailItemEnvironmentText->EnvironmentText, "Renewable");
}

TEST(RetailItemRecordsTest, ARepeatedSingleItemKeepsTheFirst) {
    // Two prices stand where the record has room for one. The second has no currency, so if it
    // replaced the first, Price would be 1.00 and CurrencyCode empty; if the two were merged, 1.00
    // would stand beside USD. Only keeping the first gives 599.00 and USD.
    auto item = Read<epi::RetailItemComm>(
        ItemDoc("<RetailItemCommPriceList>"
                "<RetailItemCommPrice><Price>599.00</Price><CurrencyCode>USD</CurrencyCode></RetailItemCommPrice>"
                "<RetailItemCommPrice><Price>1.00</Price></RetailItemCommPrice>"
                "</RetailItemCommPriceList>"));
    ASSERT_TRUE(item && item.value());
    const auto& price = item.value()->RetailItemCommPriceList->RetailItemCommPrice;
    ASSERT_TRUE(price);
    // The price is compared as text. It is not turned into a number, so the two decimals survive
    // as written.
    EXPECT_EQ(price->Price, "599.00");
    EXPECT_EQ(price->CurrencyCode, "USD");

    auto group = Read<epi::GenericProductCommunication>(
        "<?xml version=\"1.0\"?><ns2:GenericProductCommunication xmlns:ns2=\"" + kGenericNs +
        "\"><GPRCommSelectionCriteriaList><GPRCommSelectionCriteria><SelectionCriteriaCode>COLOUR"
        "</SelectionCriteriaCode><GPRCommSelectionCriteriaValueList>"
        "<GPRCommSelectionCriteraValue><SelectionCriteriaValue>Grey</SelectionCriteriaValue><ItemRefList>"
        "<ItemRef><ItemNo>1</ItemNo></ItemRef><ItemRef><ItemNo>2</ItemNo></ItemRef></ItemRefList>"
        "</GPRCommSelectionCriteraValue>"
        "<GPRCommSelectionCriteriaValue><SelectionCriteriaValue>misspelt the other way</SelectionCriteriaValue>"
        "</GPRCommSelectionCriteriaValue>"
        "</GPRCommSelectionCriteriaValueList></GPRCommSelectionCriteria></GPRCommSelectionCriteriaList>"
        "<GPRCommItemRefList><ItemRef><ItemNo>1</ItemNo></ItemRef><ItemRef><ItemNo>2</ItemNo></ItemRef>"
        "</GPRCommItemRefList></ns2:GenericProductCommunication>");
    ASSERT_TRUE(group && group.value()) << (group ? "" : group.error().message);
    const auto& criteria = group.value()->GPRCommSelectionCriteriaList->GPRCommSelectionCriteria.at(0);
    // The element the record matches is spelt GPRCommSelectionCriteraValue. The document also
    // holds one with the regular spelling, and that one must be passed over, which leaves a single
    // value. Correcting the spelling in the record would lose the values of such documents.
    const auto& values = criteria.GPRCommSelectionCriteriaValueList->GPRCommSelectionCriteraValue;
    ASSERT_EQ(values.size(), 1u);
    // The same ItemRef elements, 1 and 2, appear under two wrappers. Within a criteria value the
    // record holds a single ItemRef and keeps the first, while GPRCommItemRefList holds a vector
    // and keeps both.
    EXPECT_EQ(values[0].ItemRefList->ItemRef->ItemNo, "1");
    EXPECT_EQ(group.value()->GPRCommItemRefList->ItemRef.size(), 2u);
}

TEST(RetailItemRecordsTest, ABadNumberBooleanOrRootFailsTheRead) {
    // One bad value fails the whole read, however deep it lies; no half-filled record comes back.
    // The fourth case puts it inside nested single items, which shows that errors are passed up
    // through these as well as through lists. The namespace case has the right local name, so the
    // namespace alone is what rejects it.
    const std::pair<const char*, std::string> cases[] = {
        {"fraction for an int", ItemDoc("<RetailItemImageList><RetailItemImage><SortNo>1.5</SortNo>"
                                        "</RetailItemImage></RetailItemImageList>")},
        {"word for an int", ItemDoc("<RetailItemCommChildList><RetailItemCommChild><Quantity>two</Quantity>"
                                    "</RetailItemCommChild></RetailItemCommChildList>")},
        {"word for a bool", ItemDoc("<OnlineSellable>yes</OnlineSellable>")},
        {"bad int in a single item",
         ItemDoc(
             "<CatalogElementRelationList><CatalogElementRelation><SortRelevanceList><SortRelevance><SortNo>x"
             "</SortNo></SortRelevance></SortRelevanceList></CatalogElementRelation></CatalogElementRelationList>")},
        {"other namespace",
         "<?xml version=\"1.0\"?><ns2:RetailItemComm xmlns:ns2=\"example.org/other/\"></ns2:RetailItemComm>"},
        {"not well formed", ItemDoc("<ItemNo>1</ItemN>")},
    };
    for (const auto& [what, text] : cases) {
        auto item = Read<epi::RetailItemComm>(text);
        EXPECT_FALSE(item) << what;
    }
}

TEST(RetailItemRecordsTest, ARecordWrittenAsXmlReadsBackTheSame) {
    epi::RetailItemComm r;
    r.ItemNo = "30412286";
    r.OnlineRange = true;
    // emplace returns a reference to the value it has just created, so nested optionals can be
    // filled in one expression without naming the types between.
    r.RetailItemCommPriceList.emplace().RetailItemCommPrice.emplace().Price = "599.00";
    // The first image stays completely empty and only the second gets a SortNo. The writer must
    // still put out an element for the empty one, or the 7 would read back at index 0 and at(1)
    // below would throw.
    r.RetailItemImageList.emplace().RetailItemImage = {{}, {}};
    r.RetailItemImageList->RetailItemImage[1].SortNo = 7;
    r.CatalogRefList.emplace()
        .CatalogRef.emplace_back()
        .CatalogElementList.emplace()
        .CatalogElement.emplace_back()
        .PreferredImageType = "FUNCTIONAL";
    // Joins the root with the record's own part of the namespace. The text has to be written with
    // this full name, because the read rejects a root element in another namespace.
    std::string ns = ApiEcommerceBase::DocumentNamespace(kRoot, epi::RetailItemComm::xmlNamespaceBelowRoot);
    std::string text = platform::ToXml(r, {epi::RetailItemComm::xmlRootName, ns});
    auto back = Read<epi::RetailItemComm>(text);
    ASSERT_TRUE(back && back.value()) << text;
    EXPECT_EQ(back.value()->ItemNo, "30412286");
    EXPECT_TRUE(back.value()->OnlineRange);
    EXPECT_EQ(back.value()->RetailItemCommPriceList->RetailItemCommPrice->Price, "599.00");
    EXPECT_EQ(back.value()->RetailItemImageList->RetailItemImage.at(1).SortNo, 7);
    EXPECT_EQ(
        back.value()->CatalogRefList->CatalogRef.at(0).CatalogElementList->CatalogElement.at(0).PreferredImageType,
        "FUNCTIONAL");
    EXPECT_EQ(text.find("<Price />"), std::string::npos) << "absent texts are left out";
}

TEST(RetailItemRecordsTest, ProductJsonMatchesKeysWithoutCaseAndKeepsAnyAssembliesValue) {
    // The keys differ from the field names in case, as sprcode does from SprCode, and "unknown"
    // has no field. The first must match and the second must be skipped without an error.
    auto result = Read<epi::ProductInfoResult>(
        R"({"product":{"sprcode":"30412286","ISSELLABLE":true,"unknown":1,"assemblies":[{"url":"a.pdf"}],)"
        R"("storeStocks":[{"storeCode":"IST01","status":1}]},"productUnits":{"colors":[{"text":"Grey","value":1}]}})");
    ASSERT_TRUE(result && result.value()) << (result ? "" : result.error().message);
    const auto& p = *result.value()->Product;
    EXPECT_EQ(p.SprCode, "30412286");
    EXPECT_TRUE(p.IsSellable);
    EXPECT_EQ(p.StoreStocks->at(0).Status, 1);
    ASSERT_TRUE(p.Assemblies);
    // Assemblies is kept as a generic JSON value and not mapped to a record, so its content can be
    // of any shape. Printing it with indentation shows that the array and the object inside came
    // through whole.
    EXPECT_EQ(p.Assemblies->Indented(), "[\n  {\n    \"url\": \"a.pdf\"\n  }\n]");
    EXPECT_EQ(result.value()->ProductUnits->Colors->at(0).Text, "Grey");
    EXPECT_FALSE(result.value()->ProductUnits->Sizes);

    // The key matches, but a string is not converted to a boolean: the type mismatch fails the
    // read, just as the word "yes" does in XML.
    auto wrongType = Read<epi::ProductInfoResult>(R"({"product":{"IsSellable":"yes"}})");
    EXPECT_FALSE(wrongType);
}

}  // namespace
