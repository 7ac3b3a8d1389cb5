/*
 * Tests fetching product details from request to stored record, with a loaded catalogue and a
 * local server. A market leads to one of two routes: the retail service, which answers in XML, or
 * the Turkey product service, whose JSON is converted into the same RetailItemComm. On success the
 * record reaches the callback and is kept on the catalogue's product, so item calls depend on the
 * global ids that Catalogue() serves. Market addresses and served files must be in place before
 * Start, and the client works out its address when a call is made. Product groups take the XML
 * route but are not kept.
 */
#include "catalogue/ApiEcommerce.h"

#include "catalogue/ProductModel.h"
#include "catalogue/RetailItemRecords.h"
#include "engine/MainThread.h"
#include "tests/catalogue/LoadFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using zelto::ApiEcommerce;
using zelto::test::ScriptedAnswer;
using RetailItemComm = ApiEcommerce::RetailItemComm;

// Tests search the log for this token and for the two values below, so each has to be text that
// nothing else would log.
constexpr const char* kTurkeyToken = "turkey-token-not-for-logs";
constexpr const char* kConsumer = "WXYZ";
constexpr const char* kContract = "90210";
// The version at the end goes with the version in the accept header: 2.0 for items here, 1.0 for
// product groups below.
const std::string kItemNs = "example.org/cem/qorb/RetailItemCommunicationService/2.0/";
const std::string kGenericNs = "example.org/cem/qorb/GenericProductCommunicationService/1.0/";

// Wraps fields in a root the reader accepts. The XML declaration is required: the "no declaration"
// case further down sends the same root without it and gets no record. The root carries the ns2
// prefix while the fields inside are written without one.
std::string ItemXml(const std::string& content) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<ns2:RetailItemComm xmlns:ns2=\"" + kItemNs +
           "\">" + content + "</ns2:RetailItemComm>";
}

// Products with the global ids the tests ask for, one of them needing escapes in a path.
std::string Catalogue() {
    std::string json =
        R"({"CatalogueType":"FULL","Categories":[{"CategoryId":1,"CategoryName":"Living"}],"Products":[)";
    // Each pair is ProductId and GlobalProductId; calls and lookups use the second. An item
    // missing here cannot be requested, so "7/8 ?" has to be listed for the escaping test to send
    // anything.
    const char* ids[][2] = {{"p1", "12345"}, {"p2", "67890"}, {"p3", "7/8 ?"}};
    for (size_t i = 0; i < std::size(ids); ++i) {
        if (i > 0) json += ",";
        json += std::string(R"({"ProductId":")") + ids[i][0] + R"(","GlobalProductId":")" + ids[i][1] +
                R"(","ProductType":"ART","ProductName":"Sofa","CategoryIdList":[1]})";
    }
    return json + "]}";
}

// Records each callback, including one that delivers a null record. An empty list therefore means
// that no callback ran, while a list holding null means the call ended without a record; the
// failure tests rely on that difference. The callback points back at this object, which must
// outlive it.
struct Calls {
    std::vector<std::shared_ptr<RetailItemComm>> items;
    bool onMainThread = true;
    ApiEcommerce::ResultCallback<RetailItemComm> Item() {
        return [this](std::shared_ptr<RetailItemComm> r) {
            onMainThread = onMainThread && engine::MainThread::IsMainThread();
            items.push_back(std::move(r));
        };
    }
};

class ApiEcommerceTest : public zelto::test::LoadFixture {
protected:
    void SetUp() override {
        Market("en-us").BaseUrl = server.Url("/markets/en-us");
        // Written "tr-TR" here and "tr-tr" in the Turkey tests' calls, so those tests also depend
        // on both spellings finding the same market.
        auto& turkey = Market("tr-TR");
        turkey.ServiceType = zelto::ServiceType::TURKEY;
        turkey.BaseUrl = server.Url("/markets/tr-tr");  // no closing "/"
        settings.TurkeyAPIToken = kTurkeyToken;
        ServeCatalogue("en-us", Catalogue());
        // Supplies the heading "Care" that the Turkey conversion puts on the first care
        // instruction.
        ServeTranslation("en-us", zelto::test::TranslationFile({{"extra_details_care", "Care"}}));
        Start();
        // A failed assertion here keeps the test body from running, so no test works on a
        // half-loaded catalogue; the log is printed to show how far loading got.
        ASSERT_TRUE(RunUntilEvent("second")) << logs.Dump();
    }

    // "/test" is the second address in the client's settings, used for the test back end, and
    // "en-us" becomes "us/en", country first. For "12345" the path is
    // /test/retail/qorb/us/en/catalog/items/ART,12345.
    std::string ItemPath(const std::string& id) { return "/test/retail/qorb/us/en/catalog/items/ART," + id; }
    zelto::ProductPtr Product(const std::string& globalId) { return Api().GetProductByGlobalProductId(globalId); }

    // Built before SetUp runs, which works because the server belongs to the base fixture and
    // already has its address. Market addresses set later still take effect, as the client reads
    // them when asked.
    ApiEcommerce client{
        zelto::RetailServiceSettings{server.Url("/prod"), server.Url("/test"), "example.org", kConsumer, kContract}};
};

TEST_F(ApiEcommerceTest, AnItemIsFetchedWithTheRetailHeadersAndKeptOnTheProduct) {
    server.Answer(ItemPath("12345"),
                  ScriptedAnswer::Status(200, ItemXml("<ItemNo>12345</ItemNo><ProductName>Lundra</ProductName>"
                                                      "<RetailItemCommMeasureList><RetailItemCommMeasure>"
                                                      "<ItemMeasureTypeName>Width</ItemMeasureTypeName>"
                                                      "<SortNo>1</SortNo></RetailItemCommMeasure>"
                                                      "</RetailItemCommMeasureList>")));
    Calls calls;
    client.GetExtraData("en-us", "ART", "12345", calls.Item());
    ASSERT_TRUE(RunUntil([&] { return !calls.items.empty(); }));

    ASSERT_TRUE(calls.items[0]);
    EXPECT_EQ(calls.items[0]->ProductName, "Lundra");
    EXPECT_EQ(calls.items[0]->RetailItemCommMeasureList->RetailItemCommMeasure.at(0).ItemMeasureTypeName, "Width");
    EXPECT_TRUE(calls.onMainThread);
    // Compares pointers: the product and the caller share one record, not two equal ones.
    EXPECT_EQ(Product("12345")->ExtraData, calls.items[0]);
    auto request = server.Requests(ItemPath("12345")).at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.Header("accept"), "application/vnd.ruvo.qorb+xml; version=2.0");
    EXPECT_EQ(request.Header("consumer"), kConsumer);
    EXPECT_EQ(request.Header("contract"), kContract);
    EXPECT_FALSE(request.HasHeader("Cookie"));

    // Kept: the next call answers at once, without a request.
    client.GetExtraData("en-us", "ART", "12345", calls.Item());
    // No frame runs between the call and this check, so a kept record must reach the callback
    // inside GetExtraData itself. Callers have to expect the callback before the call returns.
    ASSERT_EQ(calls.items.size(), 2u);
    EXPECT_EQ(calls.items[1], calls.items[0]);
    EXPECT_EQ(server.Requests(ItemPath("12345")).size(), 1u);
    for (const char* secret : {kConsumer, kContract}) EXPECT_FALSE(logs.Contains(secret)) << secret;
}

TEST_F(ApiEcommerceTest, TheServiceAddressFollowsTheBackEndAndTheCatalogueMarket) {
    using Backend = zelto::TilkController::RuvoBackend;
    // Production prefers the market's own address and falls back to the first settings address
    // when the market has none. The test back end uses the second settings address even when the
    // market has its own.
    struct Case {
        Backend backend;
        std::string marketBase;
        std::string expected;
    } cases[] = {
        {Backend::PROD, server.Url("/markets/en-us"), server.Url("/markets/en-us/retail/qorb/")},
        {Backend::PROD, "", server.Url("/prod/retail/qorb/")},
        {Backend::TEST, server.Url("/markets/en-us"), server.Url("/test/retail/qorb/")},
    };
    for (const auto& c : cases) {
        Hub()->ruvoBackend = c.backend;
        // Must be a reference: the loop edits the loaded settings that BaseUrl() reads, and a copy
        // would leave the client with the previous address.
        for (auto& market : *Api().Settings()->Locales) {
            if (market.LocaleName == "en-us") market.BaseUrl = c.marketBase;
        }
        EXPECT_EQ(client.BaseUrl(), c.expected) << c.marketBase;
    }
}

TEST_F(ApiEcommerceTest, ValuesFromDataAreEscapedInThePath) {
    Calls calls;
    client.GetExtraData("en-us", "A/B", "7/8 ?", calls.Item());
    // The address can be read right after the call, so this test waits for no answer.
    ASSERT_TRUE(client.extraDataRequest);
    // Type and id are escaped one by one and then joined, so the comma between them stays while a
    // "/" inside a value becomes %2F and cannot add a path segment.
    EXPECT_EQ(client.extraDataRequest->Url(), server.Url("/test/retail/qorb/us/en/catalog/items/A%2FB,7%2F8%20%3F"));
    // An unescaped ".." would mean one level up in a path. Dots are normally left alone by
    // escaping, so this value needs treatment of its own. The null callback shows that a group can
    // be requested without one.
    client.GetGenericProductGroup("en-us", "..", nullptr);
    EXPECT_EQ(client.productDropdownRequest->Url(),
              server.Url("/test/retail/qorb/us/en/catalog/genericproducts/%2E%2E"));
    client.GetGenericProductGroup("en-us", "LUNDRA 3&4", nullptr);
    EXPECT_EQ(client.productDropdownRequest->Url(),
              server.Url("/test/retail/qorb/us/en/catalog/genericproducts/LUNDRA%203%264"));
}

TEST_F(ApiEcommerceTest, AFailedOrUnreadableItemGivesNoRecordAndIsAskedForAgain) {
    // Every case must leave the product without a record. The "cut short" answer ends at 120
    // characters, which is still inside the namespace of the root tag (it runs from 87 to 143), so
    // no field is reached at all.
    struct Case {
        const char* what;
        ScriptedAnswer answer;
        // True when the call must end with one null record; false when it must end without any
        // callback, as for a connection that drops before an answer.
        bool callsBack;
    } cases[] = {
        {"not found", ScriptedAnswer::Status(404, "no such item"), true},
        {"no declaration",
         ScriptedAnswer::Status(
             200, "<ns2:RetailItemComm xmlns:ns2=\"" + kItemNs + "\"><ItemNo>12345</ItemNo></ns2:RetailItemComm>"),
         true},
        {"bad number",
         ScriptedAnswer::Status(200, ItemXml("<RetailItemImageList><RetailItemImage><SortNo>first"
                                             "</SortNo></RetailItemImage></RetailItemImageList>")),
         true},
        {"cut short", ScriptedAnswer::Status(200, ItemXml("<ItemNo>12345</ItemNo>").substr(0, 120)), true},
        {"JSON for an XML record", ScriptedAnswer::Status(200, R"({"ItemNo":"12345"})"), true},
        {"dropped", ScriptedAnswer::Dropped(), false},
    };
    for (const auto& c : cases) {
        server.Answer(ItemPath("12345"), c.answer);
        // Requests from earlier cases stay on the server's list for this path, so arrival is
        // measured against the count before the call.
        size_t before = server.Requests(ItemPath("12345")).size();
        Calls calls;
        client.GetExtraData("en-us", "ART", "12345", calls.Item());
        // Arrival is the one sign that each case gives, including the dropped one, which has no
        // callback to wait for.
        ASSERT_TRUE(RunUntil([&] { return server.Requests(ItemPath("12345")).size() > before; })) << c.what;
        if (c.callsBack) {
            ASSERT_TRUE(RunUntil([&] { return !calls.items.empty(); })) << c.what;
        }
        // Gives a second callback, or an unwanted one in the dropped case, time to appear before
        // counting.
        Settle(0.3);
        EXPECT_EQ(calls.items.size(), c.callsBack ? 1u : 0u) << c.what;
        if (!calls.items.empty()) {
            EXPECT_FALSE(calls.items[0]) << c.what;
        }
        // Also what keeps the loop going: a stored record would answer the next case from the
        // product, and its request would never be sent.
        EXPECT_FALSE(Product("12345")->ExtraData) << c.what;
    }
}

// The item is looked up in the catalogue before anything is sent. An unknown id ends the call
// without a request and without a callback, so a caller gets no sign of it.
TEST_F(ApiEcommerceTest, AProductTheCatalogueLacksSendsNothing) {
    Calls calls;
    client.GetExtraData("en-us", "ART", "99999", calls.Item());
    Settle(0.3);
    EXPECT_TRUE(calls.items.empty());
    EXPECT_FALSE(client.extraDataRequest);
    // Loading the catalogue has already used this server, so the check looks for retail paths
    // rather than for an empty list.
    for (const auto& r : server.Requests()) EXPECT_EQ(r.path.find("/retail/"), std::string::npos) << r.path;
}

TEST_F(ApiEcommerceTest, ANewItemRequestAbortsTheOneStillRunning) {
    auto late = ScriptedAnswer::Status(200, ItemXml("<ItemNo>12345</ItemNo>"));
    // Keeps the first answer back long enough for the second call to find that request still
    // running.
    late.delay = 3s;
    server.Answer(ItemPath("12345"), late);
    server.Answer(ItemPath("67890"), ScriptedAnswer::Status(200, ItemXml("<ItemNo>67890</ItemNo>")));
    // Separate collectors show whose callback ran; with a shared one, a late first answer could
    // pass for the second.
    Calls first, second;
    size_t before = server.Count();
    client.GetExtraData("en-us", "ART", "12345", first.Item());
    // The first request must have reached the server before the next call, so that the abort meets
    // a request under way and not one still waiting to be sent.
    ASSERT_TRUE(server.WaitForRequests(before + 1));
    client.GetExtraData("en-us", "ART", "67890", second.Item());
    ASSERT_TRUE(RunUntil([&] { return !second.items.empty(); }));
    Settle(0.5);

    EXPECT_TRUE(first.items.empty()) << "the aborted request ends silently";
    ASSERT_TRUE(second.items.at(0));
    EXPECT_EQ(second.items[0]->ItemNo, "67890");
    // An aborted request must not store its record either, so this product can still be asked for
    // again.
    EXPECT_FALSE(Product("12345")->ExtraData);
    client.CancelGetExtraData();  // ended: left alone
    // Cancelling a request that has ended does not clear the pointer to it.
    EXPECT_TRUE(client.extraDataRequest);
}

// Unlike items, groups are not stored and a second call does not abort the first: two calls in a
// row give two requests and two callbacks.
TEST_F(ApiEcommerceTest, AGenericProductGroupIsAskedWithVersionOneAndNotKept) {
    const std::string path = "/test/retail/qorb/us/en/catalog/genericproducts/LUNDRA-3";
    server.Answer(path, ScriptedAnswer::Status(
                            200, "<?xml version=\"1.0\"?><ns2:GenericProductCommunication xmlns:ns2=\"" + kGenericNs +
                                     "\"><GenericProductNo>701</GenericProductNo><GPRCommItemRefList><ItemRef>"
                                     "<ItemNo>12345</ItemNo></ItemRef><ItemRef><ItemNo>67890</ItemNo></ItemRef>"
                                     "</GPRCommItemRefList></ns2:GenericProductCommunication>"));
    std::vector<std::shared_ptr<ApiEcommerce::GenericProductCommunication>> groups;
    // Shared by both calls, so the order of the entries says nothing about which call ended first;
    // the checks below hold either way since both get the same answer.
    auto callback = [&](std::shared_ptr<ApiEcommerce::GenericProductCommunication> g) { groups.push_back(g); };
    client.GetGenericProductGroup("en-us", "LUNDRA-3", callback);
    client.GetGenericProductGroup("en-us", "LUNDRA-3", callback);
    ASSERT_TRUE(RunUntil([&] { return groups.size() == 2; }));

    ASSERT_TRUE(groups[0]);
    EXPECT_EQ(groups[0]->GenericProductNo, "701");
    EXPECT_EQ(groups[0]->GPRCommItemRefList->ItemRef.size(), 2u);
    auto requests = server.Requests(path);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("accept"), "application/vnd.ruvo.qorb+xml; version=1.0");
    EXPECT_EQ(requests[0].Header("consumer"), kConsumer);
}

// Mixes paragraphs the conversion keeps with some it must leave out: one with a line break,
// materials with no colon or with two, and a measure without a colon. The \n sits in a raw string,
// so it reaches the client as a JSON escape and turns into a line break when parsed. Units appear
// both inside and beside the product, with different texts, to show which are used.
constexpr const char* kTurkeyAnswer = R"({
  "product": {
    "sprCode": "67890", "isSellable": true, "family": "Lundra", "function": "Üçlü kanepe",
    "color": "Vessla açık gri", "size": "204 x 89 cm",
    "detail": "<p>Soft seat.</p><p>Washable\ncover.</p><p>Covers to change.</p>",
    "materialDetail": "<p>Frame: Solid pine</p><p>Cover made of cotton</p><p>Seat: Foam: 35 kg</p><p>Legs: Beech</p>",
    "manualDetail": "<p>Vacuum clean.</p><p>Wash at 40°C.</p>",
    "goodToKnowDetail": "<p>Legs included.</p><p>Frame and cover packed together.</p>",
    "dimensionsDetail": "<p>Width: 204 cm</p><p>made to order</p><p>Height:83 cm</p>",
    "assemblies": [{"url": "https://docs.example/a/67890.pdf"}, {"url": "https://docs.example/b/67890.pdf"}],
    "productUnits": {"colors": [{"text": "inside the product"}]}
  },
  "productUnits": {"colors": [{"text": "Vessla açık gri", "value": 1, "sprCode": "67890"}], "sizes": []}
})";

TEST_F(ApiEcommerceTest, ATurkeyMarketAsksTheProductServiceAndConvertsItsAnswer) {
    // The market address has no closing "/", so the client has to put in exactly one before "api".
    const std::string path = "/markets/tr-tr/api/v0.11/catalog/product";
    server.Answer(path, ScriptedAnswer::Status(200, kTurkeyAnswer));
    Hub()->SetLocale("tr-tr");
    Calls calls;
    client.GetExtraData("tr-tr", "ART", "67890", calls.Item());
    ASSERT_TRUE(RunUntil([&] { return !calls.items.empty(); }));

    auto request = server.Requests(path).at(0);
    EXPECT_EQ(request.method, "POST");
    // The item number travels in the query, while the posted body is an empty JSON object.
    EXPECT_EQ(request.query, "sprCode=67890");
    EXPECT_EQ(request.body, "{}");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    EXPECT_EQ(request.Header("token"), kTurkeyToken);
    EXPECT_EQ(request.Header("lang"), "TR");
    EXPECT_FALSE(request.HasHeader("consumer"));

    ASSERT_TRUE(calls.items[0]);
    const RetailItemComm& r = *calls.items[0];
    EXPECT_EQ(Product("67890")->ExtraData, calls.items[0]);
    EXPECT_EQ(r.ItemNo, "67890");
    // The answer has one code, and it fills both item numbers.
    EXPECT_EQ(r.ItemNoGlobal, "67890");
    EXPECT_TRUE(r.OnlineSellable);
    EXPECT_EQ(r.ProductName, "Lundra");
    EXPECT_EQ(r.ProductTypeName, "Üçlü kanepe");
    EXPECT_EQ(r.ValidDesignText, "Vessla açık gri");
    EXPECT_EQ(r.ItemMeasureReferenceTextMetric, "204 x 89 cm");

    const auto& benefits = r.RetailItemCustomerBenefitList->RetailItemCustomerBenefit;
    ASSERT_EQ(benefits.size(), 2u) << "a paragraph over two lines is no paragraph";
    EXPECT_EQ(benefits[1].CustomerBenefitText, "Covers to change.");
    // The paragraph with the line break never enters the list, so the next one is numbered 1.
    // Materials differ: their paragraphs are dropped after numbering.
    EXPECT_EQ(benefits[1].SortNo, 1);

    const auto& materials = r.RetailItemCustomerMaterialList->RetailItemCustomerMaterial;
    ASSERT_EQ(materials.size(), 1u);
    const auto& parts = materials[0].RetailItemPartMaterialList->RetailItemPartMaterial;
    // Splitting at ":" gives two pieces for "Frame: Solid pine" and "Legs: Beech", one for "Cover
    // made of cotton" and three for "Seat: Foam: 35 kg". The parts kept are therefore numbers 0
    // and 3.
    ASSERT_EQ(parts.size(), 2u) << "only paragraphs of exactly two pieces";
    EXPECT_EQ(parts[0].PartText, "Frame");
    EXPECT_EQ(parts[0].MaterialText, " Solid pine");
    EXPECT_EQ(parts[0].SortNo, 0);
    EXPECT_EQ(parts[1].PartText, "Legs");
    EXPECT_EQ(parts[1].SortNo, 3) << "skipped paragraphs keep their numbers";

    const auto& care = r.RetailItemCareInstructionList->RetailItemCareInstruction;
    ASSERT_EQ(care.size(), 2u);
    EXPECT_EQ(care[0].CareInstructionHeader, "Care");
    // Each care paragraph becomes an instruction of its own, but the heading goes on the first one
    // alone. The instruction's SortNo stays 0; the paragraph's position is held by the text inside
    // it, here 1.
    EXPECT_FALSE(care[1].CareInstructionHeader);
    EXPECT_EQ(care[1].SortNo, 0);
    EXPECT_EQ(care[1].RetailItemCareInstructionTextList->RetailItemCareInstructionText.at(0).CareInstructionText,
              "Wash at 40°C.");
    EXPECT_EQ(care[1].RetailItemCareInstructionTextList->RetailItemCareInstructionText.at(0).SortNo, 1);

    // These paragraphs are not split into entries: they form one text in which every closing mark
    // has become <br>, the last one included.
    EXPECT_EQ(r.RetailItemGoodToKnowList->RetailItemGoodToKnow.at(0).GoodToKnowText,
              "Legs included.<br>Frame and cover packed together.<br>");

    const auto& measures = r.RetailItemCommMeasureList->RetailItemCommMeasure;
    ASSERT_EQ(measures.size(), 2u);
    EXPECT_EQ(measures[0].ItemMeasureTypeName, "Width");
    EXPECT_EQ(measures[0].ItemMeasureTextMetric, " 204 cm") << "the blank after the colon stays";
    EXPECT_EQ(measures[1].ItemMeasureTextMetric, "83 cm");
    // "made to order" has no colon and is left out, yet it uses up number 1, so the height is
    // number 2.
    EXPECT_EQ(measures[1].SortNo, 2);

    const auto& attachments = r.RetailItemCommAttachmentList->RetailItemCommAttachment;
    ASSERT_EQ(attachments.size(), 2u);
    EXPECT_EQ(attachments[0].AttachmentType, "ASSEMBLY_INSTRUCTION");
    EXPECT_EQ(attachments[0].AttachmentUrl, "https://docs.example/a/67890.pdf");
    EXPECT_EQ(attachments[1].AttachmentUrl, "https://docs.example/b/67890.pdf");
    EXPECT_EQ(attachments[1].SortNo, 1);

    ASSERT_TRUE(r.ProductUnits && r.ProductUnits->Colors);
    EXPECT_EQ(r.ProductUnits->Colors->at(0).Text, "Vessla açık gri") << "the answer's own units, not the product's";
    EXPECT_FALSE(logs.Contains(kTurkeyToken));
}

// The Turkey route stays silent on failure where the XML route would call back with null after an
// error status. The four answers are an error status, an object without a product, a wrongly typed
// value and text that is not JSON.
TEST_F(ApiEcommerceTest, ATurkeyAnswerWithoutAProductEndsWithoutACallback) {
    const std::string path = "/markets/tr-tr/api/v0.11/catalog/product";
    Hub()->SetLocale("tr-tr");
    for (const auto& answer : {ScriptedAnswer::Status(500, "down"), ScriptedAnswer::Status(200, "{}"),
                               ScriptedAnswer::Status(200, R"({"product":{"isSellable":"yes"}})"),
                               ScriptedAnswer::Status(200, "not json")}) {
        server.Answer(path, answer);
        size_t before = server.Requests(path).size();
        Calls calls;
        client.GetExtraData("tr-tr", "ART", "67890", calls.Item());
        // No callback will come, so the test waits for the request to arrive and then lets some
        // time pass for the answer to be handled.
        ASSERT_TRUE(RunUntil([&] { return server.Requests(path).size() > before; })) << answer.body;
        Settle(0.3);
        EXPECT_TRUE(calls.items.empty()) << answer.body;
        EXPECT_FALSE(Product("67890")->ExtraData) << answer.body;
    }
}

TEST(ApiEcommerceParagraphsTest, ParagraphsAreListedOrStrippedAsTheServiceMarksThem) {
    // A match needs at least one character and no line break between its marks. In
    // "<p></p><p>b</p>" the first closing mark comes too early to end a match, so the text runs on
    // to the second and takes "</p><p>b" with it. Empty and absent texts both give an empty list.
    const std::pair<std::optional<std::string>, std::vector<std::string>> lists[] = {
        {"<p>a</p><p>b</p>", {"a", "b"}},
        {"<p>a\nb</p><p>c</p>", {"c"}},
        {"<p></p><p>b</p>", {"</p><p>b"}},  // a paragraph has at least one character
        {"no marks", {}},
        {"", {}},
        {std::nullopt, {}},
    };
    for (const auto& [text, expected] : lists) {
        EXPECT_EQ(ApiEcommerce::StripParamsToList(text), expected) << text.value_or("(absent)");
    }
    EXPECT_EQ(ApiEcommerce::StripParams("<p>a</p>"), "a<br>");
    // Opening marks vanish, closing ones become <br>, and a line break between paragraphs stays
    // where it was.
    EXPECT_EQ(ApiEcommerce::StripParams("<p>a</p>\n<p>b</p>"), "a<br>\nb<br>");
    EXPECT_EQ(ApiEcommerce::StripParams(""), "");
    // Absent stays absent and empty stays empty here, whereas the list form above treats the two
    // alike.
    EXPECT_EQ(ApiEcommerce::StripParams(std::nullopt), std::nullopt);
}

}  // namespace
