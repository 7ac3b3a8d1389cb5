// Writes the fuzz targets' seed corpus from the demo back end's own answers: the settings (enciphered
// with the fuzz runs' key pair), every market's catalogue and front page, the translation files, the
// bundles and privacy archives it serves, retail-item records, a rooms file holding demo products, and
// the session scripts. Usage: zelto_fuzz_seeds SIM_FOLDER OUT_FOLDER; one folder per target below OUT.

#include "ar/Room.h"
#include "ar/RoomsContainer.h"
#include "catalogue/ProductStore.h"
#include "catalogue/RijndaelManagedEncryption.h"
#include "placement/ProductObject.h"
#include "platform/Json.h"
#include "sim/BackendData.h"
#include "sim/BackendFurnishing.h"
#include "sim/BackendRetail.h"
#include "sim/BackendSalesOrder.h"
#include "sim/BackendWire.h"
#include "tests/fuzz/FuzzWorld.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class Seeds {
public:
    explicit Seeds(fs::path out) : out_(std::move(out)) {}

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
    int count_ = 0;
};

int Fail(const std::string& why) {
    std::fprintf(stderr, "zelto_fuzz_seeds: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage: zelto_fuzz_seeds SIM_FOLDER OUT_FOLDER");
    fs::path sim = argv[1];
    Seeds seeds(argv[2]);
    zelto::fuzz::FuzzWorld::Get();  // the key pair the settings are enciphered with
    auto data = sim::BackendData::Load(sim / "data");
    if (!data) return Fail("demo data: " + data.error().message);
    const std::string base = "http://127.0.0.1:8080";

    auto settings = data->Settings(base, true);
    std::string settingsJson = platform::ToJson(settings);
    auto sealed = zelto::RijndaelManagedEncryption::EncryptRijndael(settingsJson);
    if (!sealed) return Fail("settings: " + sealed.error().message);
    seeds.Add("settings_answer", "answer", sealed.value());
    seeds.Add("settings_answer", "plain.json", settingsJson);

    std::shared_ptr<zelto::AllDataBase> demoCatalogue;
    for (const auto& market : data->markets().Markets) {
        std::string catalogue = data->CatalogueJson(market, base);
        std::string front = data->FrontPageJson(market, base);
        seeds.Add("catalogue_answer", market.Key() + ".answer", "A" + sim::wire::EncodeCatalogueAnswer(catalogue));
        seeds.Add("catalogue_answer", market.Key() + ".json", "J" + catalogue);
        seeds.Add("catalogue_answer", market.Key() + ".front", "F" + front);
        if (!demoCatalogue)
            if (auto parsed = zelto::ParseCatalogue(catalogue)) demoCatalogue = parsed.value();
        if (auto file = data->TranslationFile(market.Key())) seeds.Add("translation_xml", market.Key(), file.value());
    }

    for (const auto& [path, file] : data->StaticFiles()) {
        std::string target = file.contentType == "model/gltf-binary" ? "model_bundle"
                             : file.contentType == "application/zip" ? "privacy_archive"
                                                                     : "";
        if (target.empty()) continue;
        auto bytes = file.make();
        if (!bytes) return Fail(path + ": " + bytes.error().message);
        seeds.Add(target, path, bytes.value());
    }

    sim::RetailKeys keys{std::string(zelto::fuzz::kNamespaceRoot), "ABCD", "12345", "t", "c", "s"};
    auto retail = sim::RetailService::Load(sim / "data", *data, base, keys);
    if (!retail) return Fail("retail: " + retail.error().message);
    for (const auto& market : data->markets().Markets) {
        for (const auto& product : data->catalogue().Products) {
            if (auto xml = retail.value()->ItemXml(product, market))
                seeds.Add("retail_item_xml", market.Key() + "-" + product.Id, std::string(1, '\0') + *xml);
        }
    }

    // The sales-order answers as the back end writes them, and a stored bag session.
    {
        sim::SalesOrderService orders(*data, base, std::string(zelto::fuzz::kNamespaceRoot), "C", "K");
        sim::HttpServerRequest request;
        request.method = "GET";
        request.path = "/us/en/retail/qorb/customer/kyv/sessioncontext";
        request.headers = {
            {"accept", "application/vnd.ruvo.qorb+xml; version=1.0"}, {"consumer", "C"}, {"contract", "K"}};
        auto session = orders.Route(request);
        seeds.Add("sales_order_xml", "session", std::string(1, '\1') + session->body);
        request.path = "/us/en/retail/qorb/customer/kyv/U000001/orders/@cart";
        request.headers[0].second = "application/vnd.ruvo.qorb+xml; version=2.0";
        const std::string& sid = session->headers.at(0).second;
        request.headers.emplace_back("Cookie", sid.substr(0, sid.find(';')));
        seeds.Add("sales_order_xml", "order", std::string(1, '\0') + orders.Route(request)->body);
        request.headers.pop_back();
        seeds.Add("sales_order_xml", "error", std::string(1, '\3') + orders.Route(request)->body);
        seeds.Add("sales_order_xml", "stored", std::string(1, '\5') + "AwIBAA==|abc");
    }

    zelto::RoomsContainer rooms;
    for (int id = 0; id < 2; ++id) {
        auto room = std::make_shared<zelto::Room>(id);
        room->_locale = "en-us";
        room->Name = "Living room " + std::to_string(id);
        room->_worldMapStatus = std::string(zelto::Room::kNotAvailable);
        if (demoCatalogue) {
            for (size_t i = 0; i < demoCatalogue->Products.size() && i < 2; ++i) {
                auto placed = std::make_shared<zelto::ProductObject>();
                placed->ProductInformation = demoCatalogue->Products[i];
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
    // The furnishing service's answers to a dining room, plain and with every quote escaped.
    {
        sim::FurnishingService furnishing(*data, "", "");
        std::string request =
            R"({"jsonrpc":"2.0","method":"HomeStaging.furnish","params":{"furniture":[{"type":"dining_table",)"
            R"("targetCount":1,"rotation":0},{"type":"dining_chair","targetCount":4,"rotation":0}],"room":{)"
            R"("boundary":{"shape":{"type":"polygon-extrusion","points":[[0,0],[3,0],[3,4],[0,4],[0,0]],"h":2.4}}},)"
            R"("maxResults":2},"id":"seed"})";
        std::string answer = furnishing.Furnish(request);
        seeds.Add("furnish_reply", "dining.json", answer);
        std::string escaped;
        for (char c : answer) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
        seeds.Add("furnish_reply", "dining-escaped.json", escaped);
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
    std::printf("zelto_fuzz_seeds: %d seeds\n", seeds.count());
    return 0;
}
