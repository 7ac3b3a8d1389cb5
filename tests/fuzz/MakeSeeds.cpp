// Writes the fuzz targets' seed corpus from the demo back end's own answers: the settings (enciphered
// with the fuzz runs' key pair), every market's catalogue and front page, the translation files, the
// bundles and privacy archives it serves, retail-item records, a rooms file holding demo products, and
// the session scripts. Usage: zelto_fuzz_seeds SIM_FOLDER OUT_FOLDER; one folder per target below OUT.

#include "ar/Room.h"
#include "ar/RoomsContainer.h"
#include "catalogue/ProductStore.h"
#include "catalogue/RijndaelManagedEncryption.h"
#include "engagement/ChatController.h"
#include "engine/Texture2D.h"
#include "placement/ProductObject.h"
#include "platform/Json.h"
#include "sim/BackendData.h"
#include "sim/BackendFurnishing.h"
#include "sim/BackendRetail.h"
#include "sim/BackendSalesOrder.h"
#include "sim/BackendWire.h"
#include "tests/fuzz/FuzzWorld.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Writes each seed to OUT/target/name and counts the writes. The target folder is made on demand,
// so a target that gets no seed gets no folder.
class Seeds {
public:
    explicit Seeds(fs::path out) : out_(std::move(out)) {}

    // Names may be served paths or links, so separators and colons become underscores: "a/b.png"
    // is stored as "a_b.png", directly in the target's folder. Two names that end up equal share
    // one file, and the later write replaces the earlier one.
    void Add(const std::string& target, const std::string& name, std::string_view bytes) {
        fs::create_directories(out_ / target);
        std::string file = name;
        for (char& c : file)
            if (c == '/' || c == '\\' || c == ':') c = '_';
        std::ofstream(out_ / target / file, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ++count_;
    }
    void Add(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
        Add(target, name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    int count() const { return count_; }

private:
    fs::path out_;
    // Counts calls to Add rather than distinct files; main also uses the running value to name the
    // popup texts.
    int count_ = 0;
};

int Fail(const std::string& why) {
    std::fprintf(stderr, "zelto_fuzz_seeds: %s\n", why.c_str());
    return 1;
}

}  // namespace

// Runs the demo services in this process and stores what they answer. Bad usage or a failed load,
// encryption or file build ends it with 1, leaving the seeds written so far in place. Several
// targets take their first byte as a selector, so those seeds get that byte in front of the
// answer.
int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage: zelto_fuzz_seeds SIM_FOLDER OUT_FOLDER");
    fs::path sim = argv[1];
    Seeds seeds(argv[2]);
    zelto::fuzz::FuzzWorld::Get();  // the key pair the settings are enciphered with
    auto data = sim::BackendData::Load(sim / "data");
    if (!data) return Fail("demo data: " + data.error().message);
    // The address the demo data and services are given to build their answers with; main starts no
    // server and calls the services directly.
    const std::string base = "http://127.0.0.1:8080";

    int pictures = 0;
    auto settings = data->Settings(base, true);
    std::string settingsJson = platform::ToJson(settings);
    auto sealed = zelto::RijndaelManagedEncryption::EncryptRijndael(settingsJson);
    if (!sealed) return Fail("settings: " + sealed.error().message);
    seeds.Add("settings_answer", "answer", sealed.value());
    // The plain form begins with '{', which makes the settings target encipher it itself, so
    // mutations of this seed still reach the JSON mapping. The sealed form covers deciphering of
    // the text as it arrives.
    seeds.Add("settings_answer", "plain.json", settingsJson);

    // The first market catalogue that parses, kept for the rooms file further down. If none
    // parses, the rooms are written without products.
    std::shared_ptr<zelto::AllDataBase> demoCatalogue;
    for (const auto& market : data->markets().Markets) {
        std::string catalogue = data->CatalogueJson(market, base);
        std::string front = data->FrontPageJson(market, base);
        // A leading letter tells the three forms apart: A for the encoded catalogue, J for the
        // same catalogue as plain JSON, F for the front page.
        seeds.Add("catalogue_answer", market.Key() + ".answer", "A" + sim::wire::EncodeCatalogueAnswer(catalogue));
        seeds.Add("catalogue_answer", market.Key() + ".json", "J" + catalogue);
        seeds.Add("catalogue_answer", market.Key() + ".front", "F" + front);
        if (!demoCatalogue)
            if (auto parsed = zelto::ParseCatalogue(catalogue)) demoCatalogue = parsed.value();
        if (auto file = data->TranslationFile(market.Key())) seeds.Add("translation_xml", market.Key(), file.value());
    }

    for (const auto& [path, file] : data->StaticFiles()) {
        // The content type decides first; the path is looked at just for files of another type, to
        // find the manifest. An empty target means the file is no seed.
        std::string target = file.contentType == "model/gltf-binary" ? "model_bundle"
                             : file.contentType == "application/zip" ? "privacy_archive"
                             : file.contentType == "image/png"       ? "picture"
                             : path.ends_with("manifest.json")       ? "showroom_manifest"
                                                                     : "";
        // A few pictures are enough: they differ in little but their colour.
        if (target == "picture" && ++pictures > 4) continue;
        if (target.empty()) continue;
        // The content is built after both skips, so a picture past the fourth or a file without a
        // target is not generated at all.
        auto bytes = file.make();
        if (!bytes) return Fail(path + ": " + bytes.error().message);
        seeds.Add(target, path, bytes.value());
    }

    // The token header of the JSON product request below is taken from these same keys, so the
    // service and the request agree.
    sim::RetailKeys keys{std::string(zelto::fuzz::kNamespaceRoot), "ABCD", "12345", "t", "c", "s"};
    auto retail = sim::RetailService::Load(sim / "data", *data, base, keys);
    if (!retail) return Fail("retail: " + retail.error().message);
    for (const auto& market : data->markets().Markets) {
        for (const auto& product : data->catalogue().Products) {
            // The zero byte is even, which makes the target read the rest as a retail item rather
            // than a product group. It is built with a count because a "\0" literal would convert
            // to an empty string. Products without an item record in this market are passed over.
            if (auto xml = retail.value()->ItemXml(product, market))
                seeds.Add("retail_item_xml", market.Key() + "-" + product.Id, std::string(1, '\0') + *xml);
        }
    }

    // The sales-order answers as the back end writes them, and a stored bag session.
    {
        // "C" and "K" are repeated in the consumer and contract headers below and must be changed
        // together with them.
        sim::SalesOrderService orders(*data, base, std::string(zelto::fuzz::kNamespaceRoot), "C", "K");
        sim::HttpServerRequest request;
        request.method = "GET";
        request.path = "/us/en/retail/qorb/customer/kyv/sessioncontext";
        request.headers = {
            {"accept", "application/vnd.ruvo.qorb+xml; version=1.0"}, {"consumer", "C"}, {"contract", "K"}};
        // This call has to come first: the cookie for the order request is taken from the headers
        // of its answer.
        auto session = orders.Route(request);
        // The leading byte is the sales-order target's case number, taken modulo 6: 1 reads a
        // session context, 0 an order, 3 an error list, and 5 falls to the default, the stored
        // string array.
        seeds.Add("sales_order_xml", "session", std::string(1, '\1') + session->body);
        request.path = "/us/en/retail/qorb/customer/kyv/U000001/orders/@cart";
        // Index 0 is the accept header, so it must stay first in the list; the order is asked for
        // in version 2.0, the session in 1.0.
        request.headers[0].second = "application/vnd.ruvo.qorb+xml; version=2.0";
        const std::string& sid = session->headers.at(0).second;
        // Keeps the cookie's name and value and drops its attributes: "SID=f4b7; Path=/" becomes
        // "SID=f4b7". Without a semicolon the whole value is kept.
        request.headers.emplace_back("Cookie", sid.substr(0, sid.find(';')));
        seeds.Add("sales_order_xml", "order", std::string(1, '\0') + orders.Route(request)->body);
        // The cookie was appended last, so this removes exactly it. The same order request then
        // goes out without a session, and its answer becomes the seed for the error list.
        request.headers.pop_back();
        seeds.Add("sales_order_xml", "error", std::string(1, '\3') + orders.Route(request)->body);
        seeds.Add("sales_order_xml", "stored", std::string(1, '\5') + "AwIBAA==|abc");
    }

    zelto::RoomsContainer rooms;
    // Two rooms, ids 0 and 1, each with up to two products placed half a metre-unit apart: x is 0
    // for the first and 0.5 for the second, with z at 1.
    for (int id = 0; id < 2; ++id) {
        auto room = std::make_shared<zelto::Room>(id);
        room->_locale = "en-us";
        room->Name = "Living room " + std::to_string(id);
        room->_worldMapStatus = std::string(zelto::Room::kNotAvailable);
        if (demoCatalogue) {
            for (size_t i = 0; i < demoCatalogue->Products.size() && i < 2; ++i) {
                auto placed = std::make_shared<zelto::ProductObject>();
                placed->ProductInformation = demoCatalogue->Products[i];
                // The id is copied from the catalogue entry, so a placed product and its
                // information agree; an empty entry leaves the id at its default.
                if (placed->ProductInformation) placed->_productID = placed->ProductInformation->ProductId;
                placed->Pos = {0.5f * static_cast<float>(i), 0, 1};
                room->productObjects.push_back(placed);
            }
        }
        rooms.AddRoom(room);
    }
    seeds.Add("rooms_file", "rooms.xml", rooms.ToXml());

    for (const auto& entry : fs::directory_iterator(sim / "scripts")) {
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.Add("session_script", entry.path().filename().string(),
                  std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // Room design's deployment resources as the demo ships them.
    for (const char* name : {"roomdesign.json", "smartsuggestions.txt"}) {
        std::ifstream in(sim / "data" / name, std::ios::binary);
        seeds.Add("deployment_tables", name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // The furnishing service's answers to a dining room, plain and with every quote escaped.
    {
        sim::FurnishingService furnishing(*data, "", "");
        // The adjacent raw strings join into one JSON request: a table and four chairs in a room
        // of 3 by 4. The outline is closed by repeating its first point.
        std::string request =
            R"({"jsonrpc":"2.0","method":"HomeStaging.furnish","params":{"furniture":[{"type":"dining_table",)"
            R"("targetCount":1,"rotation":0},{"type":"dining_chair","targetCount":4,"rotation":0}],"room":{)"
            R"("boundary":{"shape":{"type":"polygon-extrusion","points":[[0,0],[3,0],[3,4],[0,4],[0,0]],"h":2.4}}},)"
            R"("maxResults":2},"id":"seed"})";
        std::string answer = furnishing.Furnish(request);
        seeds.Add("furnish_reply", "dining.json", answer);
        std::string escaped;
        // Turns {"id":1} into {\"id\":1}. That is not valid JSON as it stands, so this seed leads
        // the client's reader to its second attempt, the one without backslashes.
        for (char c : answer) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
        seeds.Add("furnish_reply", "dining-escaped.json", escaped);
        // The plain answer was taken before either setter is called, so neither the warning nor
        // the error can show up in the first two seeds.
        furnishing.SetWarning(1);
        seeds.Add("furnish_reply", "warning.json", furnishing.Furnish(request));
        furnishing.SetError(6);
        seeds.Add("furnish_reply", "error.json", furnishing.Furnish(request));
    }
    // A lookup answer after the typed text "SW1A 1AA" (its length first).
    seeds.Add("postcode_lookup_answer", "one-prediction.json",
              std::string(1, '\x08') + "SW1A 1AA" +
                  R"({"status":"OK","predictions":[{"structured_formatting":{"main_text":"SW1A 1AA",)"
                  R"("secondary_text":"London, UK"}}]})");
    // The retail items of the market that asks the alternative JSON service.
    for (size_t i = 0; i < data->catalogue().Products.size() && i < 4; ++i) {
        const auto& product = data->catalogue().Products[i];
        sim::HttpServerRequest request;
        request.method = "POST";
        // The path is put together from the service's own constants, so it follows them if they
        // change. The product is named by its Gid in the query, while the seed file is named by
        // its Id.
        request.path = std::string(sim::paths::kMarkets) + "tr-tr" + std::string(sim::paths::kTurkeyProduct);
        request.query = "sprCode=" + product.Gid;
        request.headers = {{"token", keys.turkeyToken}, {"Content-Type", "application/json"}, {"lang", "tr"}};
        // Answers with another status are left out, since their body need not hold a product.
        if (auto answer = retail.value()->Route(request); answer && answer->status == 200)
            seeds.Add("retail_item_json", product.Id, answer->body);
    }
    {
        // 24 by 16 is not square, so the target's scaling to 16 by 16 changes the width. Encoding
        // as JPEG complements the PNG pictures taken from the static files.
        engine::Texture2D picture(24, 16);
        picture.Fill({200, 120, 40, 255});
        if (auto jpeg = picture.EncodeToJPG(); jpeg) seeds.Add("picture", "camera.jpg", jpeg.value());
    }
    // The stored settings as a session leaves them.
    seeds.Add("stored_settings", "playerprefs.txt",
              "i\tAskedForPermission\t1\ni\tFIRSTTIMECHAT\t1\ns\tLanguage\ten-gb\n"
              "s\tSalesOrderUserIdTEST\tAwcTKQ==|U0000012026-03-11 10:30:00SID=f4b7;LB=1\n"
              "s\tdate_time\t" +
                  zelto::ChatController::DateTimeToBinary(std::chrono::sys_days(std::chrono::year(2026) / 3 / 11)) +
                  "\ni\tunits_cm\t80\ni\tunits_m\t1\ni\tunits_metric\t1\ns\tus_favorites\t30412286;20297731\n");
    // The link is both content and name; the colon is replaced in the file name alone. The
    // variants cover blanks after the colon and around the whole link.
    for (const char* link : {"openproduct: 100.101", "openhighlight:living-room", "  openproduct:ART 702.1  "})
        seeds.Add("deep_link", link, link);
    // The first byte sets the bubble's width, 40 plus four times its value, and its low bit the
    // direction: \x20 gives 168 left to right, \x41 gives 300 right to left, \x03 gives 52 right
    // to left. The texts pass as C strings, so a first byte of zero would end them at once.
    for (const char* text : {"\x20Hello <b>Ada</b>, the <link='policy'>privacy policy</link> is here.:TIMED",
                             "\x41<color=#11A1D0>Tap + to add</color> a product\nto your room",
                             "\x03\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"})
        seeds.Add("popup_text", std::to_string(seeds.count()), text);
    // An even first byte sends the text to the address reader, an odd one to the room's values.
    seeds.Add("hub_address_room_keys", "hub", std::string(1, '\0') + base + "/hub?room=1");
    // The product value is JSON inside a JSON string, hence the escaped quotes, and its key is a
    // GUID so that the target reads it. The map keys are pieces 0 and 1 of 2, which meets the
    // check that the index lies below the count.
    seeds.Add("hub_address_room_keys", "room",
              std::string(1, '\1') +
                  R"({"0f8fad5b-d9cb-469f-a165-70867728950e":"{\"uid\":\"0f8fad5b-d9cb-469f-a165-70867728950e\",)"
                  R"(\"gid\":\"70502236\",\"pra\":{\"x\":0.5,\"y\":0,\"z\":1},\"rra\":{\"x\":0,\"y\":90,)"
                  R"(\"z\":0},\"idx\":0}","armap_0_2":"AAEC","armap_1_2":"AwQF"})");
    seeds.Add("token_answer", "token.json",
              R"({"access_token":"0123456789abcdef0123456789abcdef01234567","token_type":"Bearer","expires_in":3600})");

    std::printf("zelto_fuzz_seeds: %d seeds\n", seeds.count());
    return 0;
}
