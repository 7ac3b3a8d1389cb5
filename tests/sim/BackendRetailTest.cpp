/*
 * Starts the simulated back end and plays the app against it, checking that the retail, visual
 * search and vendor token clients can use what it serves. The fixture gives the server a fresh key
 * pair, writes the matching resources into a stepped scene, then fetches and decrypts the settings
 * and obtains a session token before a test body runs. Tests either call the app's clients and
 * step the scene until their callbacks fire, or send raw requests through Send to check statuses
 * and bodies. The server's request log, guarded by a mutex, shows which endpoint a client really
 * used.
 */
#include "sim/Backend.h"

#include "catalogue/AllDataBase.h"
#include "catalogue/ApiDownloadChunk.h"
#include "catalogue/ApiEcommerce.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductStore.h"
#include "catalogue/RetailItemRecords.h"
#include "catalogue/RijndaelManagedEncryption.h"
#include "catalogue/WebAPI.h"
#include "engine/Texture2D.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using platform::HttpMethod;
using platform::HttpRequest;
using zelto::ApiEcommerce;
using zelto::RijndaelManagedEncryption;
using RetailItemComm = ApiEcommerce::RetailItemComm;

const std::filesystem::path kDemoData = std::filesystem::path(ZELTO_SIM_DIR) / "data";
constexpr const char* kAcceptV2 = "application/vnd.ruvo.qorb+xml; version=2.0";
constexpr const char* kAcceptV1 = "application/vnd.ruvo.qorb+xml; version=1.0";

// Gives the string held by a top-level member, or an empty string if the member is absent or not a
// string. Callers use the empty result as the sign of a bad answer, which is why the parse status
// is dropped. The text is copied into out inside the callback, while the parsed value is still at
// hand.
std::string Member(const std::string& json, std::string_view name) {
    std::string out;
    (void)platform::ParseJson(json, [&](platform::JsonValue v, platform::JsonReadError&) {
        platform::JsonValue member = v;
        std::string_view text;
        if (v.FindMember(name, member) && member.GetString(text)) out = std::string(text);
        return true;
    });
    return out;
}

// The back end and an app beside it: the run's resources, the market settings fetched and deciphered as
// the app does at start, a session token, and the demo catalogue in the product store.
class BackendRetailTest : public ::testing::Test {
protected:
    // The steps depend on each other: the server runs before its resources are asked for, the
    // resources are written before the hub is created and the scene loaded, and the settings are
    // fetched before the token, since the token request carries a key from them.
    void SetUp() override {
        auto pair = sim::Backend::MakeKeyPair();
        sim::BackendOptions options;
        options.dataFolder = kDemoData;
        options.password = pair.password;
        options.salt = pair.salt;
        backend.emplace(options);
        // Registered before Start so that no request goes unrecorded. The lock pairs with the one
        // in Seen, so the log can be written and read from different threads.
        backend->OnRequest([this](const std::string& method, const std::string& path, int status) {
            std::lock_guard lock(seenMutex);
            seen.emplace_back(method, path, status);
        });
        auto started = backend->Start();
        ASSERT_TRUE(started) << started.error().message;

        scene.WriteResource("kp.txt", sim::Backend::KeyPairResource(pair));
        scene.WriteResource("retailservice.json", backend->RetailServiceResource());
        scene.WriteResource("vstokenhost.txt", backend->VisualSearchTokenHostResource());
        // The encryption calls take no key argument, so the pair lives in static state. Each test
        // makes a new pair, and one kept from an earlier test would not match this server.
        RijndaelManagedEncryption::ResetKeyPair();
        hub = &scene.CreateHub();
        scene.Load();

        // One encrypted time text serves as the X-Cookie of both start-up requests. It has to be
        // made after the reset above, so that it is encrypted with this run's pair.
        std::string cookie =
            RijndaelManagedEncryption::EncryptRijndael(RijndaelManagedEncryption::CookieTimeTextNow()).value();
        auto answer = Send(HttpMethod::Get, "/prod/2", {{"X-Cookie", cookie}});
        ASSERT_TRUE(answer && answer->statusCode == 200);
        auto settings = platform::FromJson<zelto::RuvoSettings>(
            RijndaelManagedEncryption::DecryptRijndael(answer->BodyText()).value());
        ASSERT_TRUE(settings);
        Api().SetSettings(std::make_shared<zelto::RuvoSettings>(settings.value()));
        // The member names carry no quotes, so this is not strict JSON, and the server has to
        // accept it in this form once it is decrypted.
        std::string body =
            "{\n\tAddress: \"0f8fad5b-d9cb-469f-a165-70867728950e\",\n\tKey: \"" + settings->APIKey + "\"\n}";
        auto auth =
            Send(HttpMethod::Post, "/api/authenticate", {{"X-Cookie", cookie}, {"Content-Type", "application/json"}},
                 RijndaelManagedEncryption::EncryptRijndael(body).value());
        ASSERT_TRUE(auth && auth->statusCode == 200);
        sessionToken = Member(RijndaelManagedEncryption::DecryptRijndael(auth->BodyText()).value(), "Token");
        ASSERT_FALSE(sessionToken.empty());

        auto all = std::make_shared<zelto::AllDataBase>();
        for (const auto& p : backend->data().catalogue().Products) {
            auto product = std::make_shared<zelto::ProductModel>();
            product->ProductId = p.Id;
            product->GlobalProductId = p.Gid;
            // Kind and number are joined without a separator, giving for example ART30412286,
            // whereas the retail paths put a comma between them.
            product->ProductKeyId = p.Kind + p.Gid;
            product->ProductType = p.Kind;
            all->Products.push_back(product);
        }
        Api().PublishStore(zelto::BuildProductStore(all, false));
        retailKeys = backend->RetailServiceResource();
    }
    void TearDown() override {
        // The token and the key pair are static and outlive the fixture, so they are cleared here
        // to keep one test's session out of the next.
        zelto::ApiV2::CurrToken.clear();
        RijndaelManagedEncryption::ResetKeyPair();
    }

    zelto::ApiV2& Api() { return *zelto::WebAPI::Instance().api; }
    bool Run(const std::function<bool()>& done) { return scene.RunUntilReal(done, 20); }

    // Turns the asynchronous request into a blocking call by stepping the scene until the finished
    // callback sets done. The result is empty when no response came, so callers test it before
    // reading the status. A failed wait is recorded with EXPECT because the function returns a
    // value.
    std::optional<platform::HttpResponse> Send(HttpMethod method, const std::string& path,
                                               platform::HttpHeaders headers = {}, std::string body = {}) {
        auto request = HttpRequest::Create(method, backend->BaseUrl() + path);
        for (auto& [name, value] : headers) request->SetHeader(name, value);
        if (!body.empty()) request->SetRawBody(std::string_view(body));
        bool done = false;
        request->SetOnFinished([&](HttpRequest&) { done = true; });
        request->Send();
        EXPECT_TRUE(Run([&] { return done; })) << path;
        return request->Response();
    }
    // The order of the entries counts: the refusal test overwrites index 1 as the consumer and
    // removes the last entry as the contract.
    platform::HttpHeaders RetailHeaders(const char* accept) {
        return {{"accept", accept},
                {"consumer", Member(retailKeys, "ConsumerId")},
                {"contract", Member(retailKeys, "ContractId")}};
    }
    bool Seen(const std::string& method, const std::string& path, int status) {
        std::lock_guard lock(seenMutex);
        return std::find(seen.begin(), seen.end(), std::tuple{method, path, status}) != seen.end();
    }
    // The server's pictures are fetched as they are, decoded, and encoded again as JPEG at quality
    // 90, so the uploaded bytes differ from the stored file and the search cannot rely on an exact
    // match of bytes.
    std::vector<uint8_t> PictureAsJpeg(const std::string& path) {
        auto png = Send(HttpMethod::Get, path);
        engine::Texture2D picture;
        EXPECT_TRUE(png && picture.LoadImage(png->body));
        return picture.EncodeToJPG(90).value();
    }

    std::optional<sim::Backend> backend;
    zelto::test::SteppedScene scene;
    // Points at the hub that scene created, so it is set in SetUp before a test can change the
    // locale through it.
    zelto::TilkController* hub = nullptr;
    std::string sessionToken;
    std::string retailKeys;
    std::mutex seenMutex;
    std::vector<std::tuple<std::string, std::string, int>> seen;
};

TEST_F(BackendRetailTest, TheAppReadsADemoProductsItemRecordAndItsVariants) {
    ApiEcommerce client;  // the run's resource "retailservice"
    // The optional tells "no answer yet" from "answered with null": the wait ends on either kind
    // of answer, and the next assertion then rejects null.
    std::optional<std::shared_ptr<RetailItemComm>> answer;
    client.GetExtraData("en-us", "ART", "30412286", [&](std::shared_ptr<RetailItemComm> r) { answer = r; });
    ASSERT_TRUE(Run([&] { return answer.has_value(); }));
    ASSERT_TRUE(*answer);
    const auto& item = *answer;
    // The locale's parts change places in the path: en-us is language then country, while the path
    // has us before en.
    EXPECT_TRUE(Seen("GET", "/retail/qorb/us/en/catalog/items/ART,30412286", 200));

    EXPECT_EQ(item->ItemNo, "30412286");
    EXPECT_EQ(item->ProductName, "Lundra");
    EXPECT_EQ(item->ProductTypeName, "Three-seat sofa");
    EXPECT_EQ(item->ValidDesignText, "Vessla light grey");
    EXPECT_TRUE(item->OnlineSellable);
    EXPECT_TRUE(item->DesignerNameComm);
    EXPECT_EQ(item->RetailItemCommPriceList->RetailItemCommPrice->Price, "599.00");
    const auto& measures = item->RetailItemCommMeasureList->RetailItemCommMeasure;
    ASSERT_EQ(measures.size(), 3u);
    EXPECT_EQ(measures[0].ItemMeasureTypeName, "Width");
    EXPECT_EQ(measures[0].ItemMeasureTextMetric, "204 cm");
    EXPECT_EQ(measures[2].ItemMeasureTextMetric, "89 cm");
    const auto& parts = item->RetailItemCustomerMaterialList->RetailItemCustomerMaterial.at(0)
                            .RetailItemPartMaterialList->RetailItemPartMaterial;
    EXPECT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts.at(2).MaterialText, "62% polyester, 38% cotton");
    const auto& care = item->RetailItemCareInstructionList->RetailItemCareInstruction.at(0);
    EXPECT_EQ(care.CareInstructionHeader, "Care instructions");
    EXPECT_FALSE(care.RetailItemCareInstructionTextList->RetailItemCareInstructionText.empty());
    EXPECT_EQ(item->RetailItemCommAttachmentList->RetailItemCommAttachment.at(0).AttachmentType,
              "ASSEMBLY_INSTRUCTION");
    EXPECT_EQ(item->RetailItemImageList->RetailItemImage.size(), 2u);
    std::vector<std::string> related;
    for (const auto& r : item->CatalogElementRelationList->CatalogElementRelation)
        related.push_back(*r.CatalogElementId);
    EXPECT_EQ(related, (std::vector<std::string>{"50412291", "90412304", "70412315"})) << "the rest of its series";

    // Here a null pointer stands for "no answer yet", so a null answer would leave the wait
    // unfinished and fail the assertion.
    std::shared_ptr<ApiEcommerce::GenericProductCommunication> group;
    client.GetGenericProductGroup("de-de", "LUNDRA-3", [&](auto g) { group = g; });
    ASSERT_TRUE(Run([&] { return group != nullptr; }));
    EXPECT_TRUE(Seen("GET", "/retail/qorb/de/de/catalog/genericproducts/LUNDRA-3", 200));
    const auto& criteria = group->GPRCommSelectionCriteriaList->GPRCommSelectionCriteria.at(0);
    EXPECT_EQ(criteria.SelectionCriteriaName, "Farbe");
    const auto& values = criteria.GPRCommSelectionCriteriaValueList->GPRCommSelectionCriteraValue;
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1].SelectionCriteriaValue, "Vessla dark blue");
    // The variant points to the item number that the sofa's record above lists first among its
    // related products, so the two services have to agree.
    EXPECT_EQ(values[1].ItemRefList->ItemRef->ItemNo, "50412291");
}

TEST_F(BackendRetailTest, EveryDemoProductsRecordReadsInEveryMarket) {
    std::string root = Member(retailKeys, "NamespaceRoot");
    for (const auto& market : backend->data().markets().Markets) {
        std::string key = market.Key();
        // Needs a key of two letters, a dash and the country: en-us gives substr(3) = us and
        // substr(0, 2) = en, so the prefix becomes /retail/qorb/us/en/catalog/items/.
        std::string prefix = "/retail/qorb/" + key.substr(3) + "/" + key.substr(0, 2) + "/catalog/items/";
        for (const auto& p : backend->data().catalogue().Products) {
            auto answer = Send(HttpMethod::Get, prefix + p.Kind + "," + p.Gid, RetailHeaders(kAcceptV2));
            ASSERT_TRUE(answer && answer->statusCode == 200) << key << " " << p.Id;
            auto record = zelto::ApiEcommerceBase::Deserialize<RetailItemComm>(answer->BodyText(), root);
            // Two failures are told apart: a parse error, which carries a message, and a parse
            // that worked but gave a null record. error() is read just in the first case.
            ASSERT_TRUE(record && record.value())
                << key << " " << p.Id << ": " << (record ? "no record" : record.error().message);
            EXPECT_EQ(record.value()->ItemNo, p.Gid);
            // A child list must be present for kind SPR and absent for other kinds, so both
            // directions are checked.
            EXPECT_EQ(record.value()->RetailItemCommChildList.has_value(), p.Kind == "SPR") << p.Id;
        }
    }
}

TEST_F(BackendRetailTest, TheServicesRefuseWhatTheAppWouldNotSend) {
    auto headers = RetailHeaders(kAcceptV2);
    auto wrongConsumer = headers;
    wrongConsumer[1].second = "NONE";
    auto noContract = headers;
    noContract.pop_back();
    const std::string item = "/retail/qorb/us/en/catalog/items/ART,30412286";
    const std::string group = "/retail/qorb/us/en/catalog/genericproducts/LUNDRA-3";
    const std::string turkey = "/markets/tr-tr/api/v0.11/catalog/product?sprCode=30412286";
    // The wrong token is used for both market requests. tr-tr answers 401 and en-us 404, so a
    // market that lacks this service is reported as not found even when the token is bad too.
    platform::HttpHeaders json = {{"Content-Type", "application/json"}, {"token", "wrong"}, {"lang", "TR"}};
    // Items are served for version 2.0 and groups for version 1.0, so sending either one the
    // other's accept header gives 406. Unknown items, groups and markets give 404, bad or absent
    // credentials 401, and a POST to an item 405.
    struct Case {
        HttpMethod method;
        std::string path;
        platform::HttpHeaders headers;
        int status;
    } cases[] = {
        {HttpMethod::Get, item, RetailHeaders(kAcceptV1), 406},
        {HttpMethod::Get, item, wrongConsumer, 401},
        {HttpMethod::Get, item, noContract, 401},
        {HttpMethod::Get, "/retail/qorb/us/en/catalog/items/ART,99999999", headers, 404},
        {HttpMethod::Get, "/retail/qorb/xx/yy/catalog/items/ART,30412286", headers, 404},
        {HttpMethod::Get, group, headers, 406},
        {HttpMethod::Get, "/retail/qorb/us/en/catalog/genericproducts/NO-GROUP", RetailHeaders(kAcceptV1), 404},
        {HttpMethod::Post, item, headers, 405},
        {HttpMethod::Post, turkey, json, 401},
        {HttpMethod::Post, "/markets/en-us/api/v0.11/catalog/product?sprCode=30412286", json, 404},
    };
    for (const auto& c : cases) {
        auto answer = Send(c.method, c.path, c.headers, c.method == HttpMethod::Post ? "{}" : "");
        // A request without a response counts as status 0, which matches no row and so fails with
        // its path shown.
        EXPECT_EQ(answer ? answer->statusCode : 0, c.status) << c.path;
    }
    // The counterpart to the 406 row for the same group: just the accept version differs, which
    // shows that the version caused the refusal.
    EXPECT_EQ(Send(HttpMethod::Get, group, RetailHeaders(kAcceptV1))->statusCode, 200);
}

TEST_F(BackendRetailTest, TheTurkeyMarketsProductServiceConvertsIntoTheRecord) {
    hub->SetLocale("tr-tr");
    ApiEcommerce client;
    std::shared_ptr<RetailItemComm> item;
    // The same client call as for the other markets, but for tr-tr it has to post to the market's
    // product service and convert the answer into the common record.
    client.GetExtraData("tr-tr", "ART", "30412286", [&](std::shared_ptr<RetailItemComm> r) { item = r; });
    ASSERT_TRUE(Run([&] { return item != nullptr; }));
    EXPECT_TRUE(Seen("POST", "/markets/tr-tr/api/v0.11/catalog/product", 200));

    EXPECT_EQ(item->ItemNo, "30412286");
    EXPECT_EQ(item->ProductName, "Lundra");
    EXPECT_EQ(item->ProductTypeName, "Üçlü kanepe");
    const auto& parts = item->RetailItemCustomerMaterialList->RetailItemCustomerMaterial.at(0)
                            .RetailItemPartMaterialList->RetailItemPartMaterial;
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].PartText, "İskelet");
    // The leading space is part of the expected text, here and in the measure below, where the
    // retail record has "204 cm" without one. Trimming it in the conversion would fail this test.
    EXPECT_EQ(parts[0].MaterialText, " Kontrplak, yonga levha, masif çam");
    const auto& measures = item->RetailItemCommMeasureList->RetailItemCommMeasure;
    ASSERT_EQ(measures.size(), 3u);
    EXPECT_EQ(measures[0].ItemMeasureTypeName, "Genişlik");
    EXPECT_EQ(measures[0].ItemMeasureTextMetric, " 204 cm");
    const auto& attachments = item->RetailItemCommAttachmentList->RetailItemCommAttachment;
    ASSERT_EQ(attachments.size(), 1u);
    EXPECT_EQ(attachments[0].AttachmentUrl, "https://shop.ruvo.example/docs/assembly/30412286.pdf");
    EXPECT_FALSE(item->RetailItemCareInstructionList->RetailItemCareInstruction.empty());
    ASSERT_TRUE(item->ProductUnits && item->ProductUnits->Colors);
    EXPECT_EQ(item->ProductUnits->Colors->size(), 2u) << "the two colours of its variant group";
}

TEST_F(BackendRetailTest, APhotoOfADemoProductFindsItAndItsResultsCanBeTracked) {
    const std::string url = Api().Settings()->VisualSearchURL;
    // Corners are fractions of the picture: (0, 0) to (1, 1) takes all of it, while the room case
    // keeps x from 0.25 to 0.75 and y from 0.52 to 0.8, half the width and 0.28 of the height.
    struct Case {
        const char* picture;
        glm::vec2 leftTop, rightBottom;
    } cases[] = {
        {"/images/products/100103.png", {0, 0}, {1, 1}},
        // The product standing in a room, framed by the crop box.
        {"/images/products/100103-room.png", {0.25f, 0.52f}, {0.75f, 0.8f}},
    };
    std::string queryId, resultId;
    for (const auto& c : cases) {
        zelto::ApiDownloadChunk chunk;
        std::optional<std::string> answer;
        // Both callbacks fill answer, so a refusal ends the wait too and its message shows up in
        // the failure text below.
        chunk.VSPost(
            url + "find", sessionToken, PictureAsJpeg(c.picture), c.leftTop, c.rightBottom,
            [&](const std::string& body) { answer = body; },
            [&](const std::string& message, int) { answer = "error " + message; }, nullptr, "");
        ASSERT_TRUE(Run([&] { return answer.has_value(); }));
        // Reset for each picture, so a hit from the first case cannot hide a miss in the second.
        // It keeps the first product with a GlobalProductId, since the wanted product has to rank
        // at the top.
        std::string first;
        (void)platform::ParseJson(*answer, [&](platform::JsonValue v, platform::JsonReadError&) {
            platform::JsonValue products = v;
            if (!v.FindMember("Products", products)) return true;
            products.ForEachElement([&](platform::JsonValue product) {
                platform::JsonValue gid = product, id = product;
                std::string_view text, idText;
                if (first.empty() && product.FindMember("GlobalProductId", gid) && gid.GetString(text)) {
                    first = std::string(text);
                    if (product.FindMember("id", id) && id.GetString(idText)) resultId = std::string(idText);
                }
                return true;
            });
            return true;
        });
        EXPECT_EQ(first, "70398812") << c.picture << ": " << *answer;
        // Both queryId and resultId are overwritten by each case, so the tracking below uses the
        // pair from the last search, the room picture.
        queryId = Member(*answer, "QueryId");
    }
    ASSERT_FALSE(queryId.empty());

    // VSTrack is given no token, unlike VSPost, so the session token has to be put in the static
    // before tracking. TearDown clears it again.
    zelto::ApiV2::CurrToken = sessionToken;
    std::vector<std::pair<std::string, int>> outcomes;
    auto track = [&](const std::string& product) {
        // The chunk object is a temporary that is gone once this call returns, while the callbacks
        // run later; outcomes is declared outside so that it is still there for them.
        zelto::ApiDownloadChunk().VSTrack(
            url + "track", queryId, product, "V", [&](const std::string&) { outcomes.emplace_back("ok", 200); },
            [&](const std::string& message, int status) { outcomes.emplace_back(message, status); }, 0);
    };
    track(resultId);
    track("vs-00000000");
    ASSERT_TRUE(Run([&] { return outcomes.size() == 2; }));
    // Both requests are under way together and may finish in either order. Sorting puts "Not
    // Found" before "ok", because capital N compares lower than small o.
    std::sort(outcomes.begin(), outcomes.end());
    EXPECT_EQ(outcomes, (std::vector<std::pair<std::string, int>>{{"Not Found", 404}, {"ok", 200}}));
}

TEST_F(BackendRetailTest, AMarketWithoutVisualSearchIsRefusedAndTheFallbackCorpusAnswers) {
    hub->SetLocale("tr-tr");
    // Shared with the client, which adds each market it tries. The expected list shows the order:
    // the hub's own tr-TR is tried first, then en-US.
    auto checked = std::make_shared<std::vector<std::string>>();
    std::optional<std::string> answer;
    zelto::ApiDownloadChunk().VSPost(
        Api().Settings()->VisualSearchURL + "find", sessionToken, PictureAsJpeg("/images/products/100161.png"), {0, 0},
        {1, 1}, [&](const std::string& body) { answer = body; },
        [&](const std::string& message, int) { answer = "error " + message; }, checked, "");
    ASSERT_TRUE(Run([&] { return answer.has_value(); }));
    EXPECT_EQ(*checked, (std::vector<std::string>{"tr-TR", "en-US"}));
    // An error answer is not JSON with a QueryId, so Member gives an empty string and the check
    // fails with the message shown.
    EXPECT_FALSE(Member(*answer, "QueryId").empty()) << *answer;
}

TEST_F(BackendRetailTest, TheVendorsTokenNeedsTheSettingsClientKeys) {
    std::vector<std::pair<std::string, int>> outcomes;
    auto ask = [&] {
        zelto::ApiDownloadChunk().VSAuthenticate(
            "Android OS 14", "device-uuid",
            [&](const std::string& body) {
                // The token's value is not compared, just whether there is one, so the expected
                // outcome can be a fixed word.
                outcomes.emplace_back(Member(body, "access_token").empty() ? "" : "token", 200);
            },
            [&](const std::string& message, int status) { outcomes.emplace_back(message, status); });
    };
    ask();
    ASSERT_TRUE(Run([&] { return outcomes.size() == 1; }));
    // Changed only after the first answer has arrived, so that request cannot pick up the bad
    // secret. SetUp builds a new settings object for each test, which keeps the change inside this
    // one. Waiting for each answer also fixes the order of outcomes, so no sort is needed.
    Api().Settings()->VisualSearchClientSecret = "not the secret";
    ask();
    ASSERT_TRUE(Run([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes, (std::vector<std::pair<std::string, int>>{{"token", 200}, {"Unauthorized", 401}}));
}

}  // namespace
