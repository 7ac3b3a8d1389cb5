/*
 * Plays the back end for the start-up load and runs that load in an engine. The constructor resets
 * shared static state, writes the resource files and registers default answers, which the Serve
 * functions can replace one by one. Start registers the settings as they then stand, builds the
 * scene, records the load's events as strings and begins the load, which RunUntil and Settle step
 * along. EndRun takes the engine down and comes before another is made.
 */
#include "tests/catalogue/LoadFixture.h"

#include "catalogue/LanguageController.h"
#include "catalogue/RijndaelManagedEncryption.h"
#include "catalogue/WebAPI.h"
#include "engagement/GAManager.h"
#include "engagement/iOSNativePopUp.h"
#include "engine/NetworkReachability.h"
#include "engine/PlayerPrefs.h"
#include "engine/Texture2D.h"
#include "placement/ExternalAssetController.h"
#include "platform/Archive.h"
#include "platform/Cipher.h"
#include "platform/Json.h"
#include "platform/TextEncoding.h"
#include "sim/BundleWriter.h"

#include "tests/support/SteppedScene.h"
#include <chrono>
#include <cstdio>
#include <thread>

namespace zelto::test {
namespace {

std::string Base64(std::string_view text) {
    return platform::Cipher::Base64Encode(platform::AsBytes(text));
}

// %g drops trailing zeros, so 0.5 is recorded as "progress 0.5" and 1 as "progress 1", where
// std::to_string would write 0.500000. The longest forms, such as -1.17549e-38, fit the 16
// characters.
std::string Number(float value) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

std::string CatalogueJson(int products, const std::string& extraProductName) {
    std::string json = R"({"CatalogueType":"FULL","Categories":[)"
                       R"({"CategoryId":1,"CategoryName":"Living","ThumbnailUrl":"l.png","CatalogueId":"living"},)"
                       R"({"CategoryId":2,"ParentCategoryId":1,"CategoryName":"Sofas","ThumbnailUrl":"s.png"}],)"
                       R"("Products":[)";
    for (int i = 1; i <= products; ++i) {
        std::string n = std::to_string(i);
        // The extra name replaces that of the last product and adds none: 3 and "X" give Product
        // 1, Product 2 and X. It goes into the JSON unescaped.
        std::string name = i == products && !extraProductName.empty() ? extraProductName : "Product " + n;
        if (i > 1) json += ",";
        json += R"({"ProductId":"p)" + n + R"(","ProductKeyId":"k)" + n + R"(","GlobalProductId":"g)" + n +
                R"(","ProductName":")" + name + R"(","ProductTypeName":"Sofa","CategoryIdList":[2],)" +
                R"("LatestAsset":{"Version":1,"Url":"p)" + n + R"(.glb"}})";
    }
    return json + "]}";
}

std::string FrontPageJson() {
    return R"({"RootCategories":[{"CategoryId":1,"CategoryName":"Living"}],)"
           R"("Top5Products":[{"ProductId":"p1","GlobalProductId":"g1"}],"StartProducts":[]})";
}

std::string CatalogueAnswer(const std::string& json) {
    auto gz = platform::Archive::Gzip(platform::AsBytes(json));
    return "\"" + platform::Cipher::Base64Encode(gz.value()) + "\"";
}

std::string EscapeXml(const std::string& text) {
    std::string out;
    // One pass over the input, so the ampersand of an entity just written is not escaped again.
    // Quotes stay as they are, which suits element content but not attribute values.
    for (char c : text) {
        if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '&') {
            out += "&amp;";
        } else {
            out += c;
        }
    }
    return out;
}

std::string TranslationFile(const std::vector<std::pair<std::string, std::string>>& texts) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<ArrayOfTextObject "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
    for (const auto& [key, text] : texts)
        xml += "<TextObject Name=\"" + key + "\">" + EscapeXml(text) + "</TextObject>";
    xml += "</ArrayOfTextObject>";
    // The bytes include a zero for each ASCII character, so the string is built from the range and
    // its size has to be carried along; read as a C string it would end early.
    auto bytes = platform::Utf8ToUtf16(xml, false, true);
    return std::string(bytes.begin(), bytes.end());
}

std::string FlagsBundle() {
    sim::BundleWriter writer;
    for (const char* country : {"us", "de"}) {
        engine::Texture2D flag(4, 2);
        auto png = flag.EncodeToPNG();
        writer.AddImage(country, png.value());
    }
    auto glb = writer.ToGlb();
    return std::string(glb.begin(), glb.end());
}

LoadFixture::LoadFixture() {
    RijndaelManagedEncryption::ResetKeyPair();
    engine::Network::SetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    // Must hold the pair that Encipher uses, or the app could not decipher the settings and the
    // token.
    resources_.Write("kp.txt", Base64(std::string(kPassword) + ";" + kSalt));
    resources_.Write("backendurls.txt",
                     Base64(server.Url("/trunk") + ";" + server.Url("/staging") + ";" + server.Url("/prod")));
    resources_.Write("Languages/en-us.xml", TranslationFile({{"builtin_key", "Built in"},
                                                             {"generic_ok", "OK"},
                                                             {"splash_maintenance", "Down <date> <start>-<end>"}}));

    // These addresses have to agree with the paths in the Serve functions: /catalogue/ and /lang/
    // end in the slash that the locale follows, while /fp does not.
    settings.AuthenticateUrl = server.Url("/auth");
    settings.GetCatalogueDataUrl = server.Url("/catalogue/");
    settings.FrontPageURL = server.Url("/fp");
    settings.LanguageUrl = server.Url("/lang/");
    settings.DefaultLocale = "en-us";
    settings.AppId = 42;
    settings.APIKey = kApiKey;
    settings.VisualSearchClientSecret = kClientSecret;
    settings.FlagsAsset = Ruvo::Api::Settings::FlagObject{server.Url("/flags.glb"), 1};
    Ruvo::Api::Settings::Locale us;
    us.LocaleName = "en-us";
    us.Shown = true;
    us.DataVersion = 1;
    us.Ecommerce = true;
    // Has to be set, since Market dereferences the optional.
    settings.Locales = std::vector{us};

    server.Answer("/flags.glb", ScriptedAnswer::Status(200, FlagsBundle()));
    server.Answer("/auth", ScriptedAnswer::Status(200, Encipher(std::string(R"({"Token":")") + kToken + "\"}")));
    ServeCatalogue("en-us", CatalogueJson(3));
    ServeFrontPage("en-us", FrontPageJson());
    ServeTranslation("en-us", TranslationFile({{"hello_title", "Hello"}, {"generic_ok", "OK"}}));
}

LoadFixture::~LoadFixture() {
    // Comes first because it joins the workers, which might still use the static state reset
    // below.
    EndRun();
    RijndaelManagedEncryption::ResetKeyPair();
    engine::Network::SetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    TilkController::LoadProductsWithAssetsOnly = false;
}

std::string LoadFixture::Encipher(const std::string& text) {
    // As the back end does it: key and IV from one PBKDF2 stream over the deployment's password and salt.
    auto stream = platform::Cipher::Pbkdf2HmacSha1(platform::AsBytes(kPassword), platform::AsBytes(kSalt), 1000, 48);
    // The 48 bytes are split into a 32-byte key, which makes this AES-256, and a 16-byte IV. Both
    // follow from password and salt, so the same text enciphers to the same answer each time.
    std::vector<uint8_t> key(stream->begin(), stream->begin() + 32), iv(stream->begin() + 32, stream->end());
    auto sealed = platform::Cipher::AesCbcEncrypt(key, iv, platform::AsBytes(text));
    return platform::Cipher::Base64Encode(sealed.value());
}

void LoadFixture::ServeSettings() {
    // A settingsAnswer goes out as it is, without enciphering, which lets a test send something
    // the app cannot read.
    std::string answer = settingsAnswer ? *settingsAnswer : Encipher(platform::ToJson(settings));
    server.Answer("/prod/2", ScriptedAnswer::Status(200, answer));
}

void LoadFixture::StorePreference(const std::string& key, const std::string& value) {
    // The run in progress is ended before the short-lived engine below, which gives PlayerPrefs
    // the same data folder and goes away on return.
    EndRun();
    engine::EngineConfig config;
    config.dataPath = data_.path();
    config.resourcesPath = resources_.path();
    engine::Engine prefs(config);
    engine::PlayerPrefs::SetString(key, value);
    engine::PlayerPrefs::Save();
}

void LoadFixture::ServeCatalogue(const std::string& locale, const std::string& json) {
    server.Answer("/catalogue/" + locale + "/2/0", ScriptedAnswer::Status(200, CatalogueAnswer(json)));
}

void LoadFixture::ServeFrontPage(const std::string& locale, const std::string& json) {
    server.Answer("/fp/" + locale + "/2", ScriptedAnswer::Status(200, CatalogueAnswer(json)));
}

void LoadFixture::ServeTranslation(const std::string& locale, const std::string& file) {
    server.Answer("/lang/" + locale, ScriptedAnswer::Status(200, file));
}

Ruvo::Api::Settings::Locale& LoadFixture::Market(const std::string& name) {
    for (auto& m : *settings.Locales) {
        if (m.LocaleName == name) return m;
    }
    // A new market has only its name and Shown set here. Growing the vector can move its elements,
    // so a reference from an earlier call must not be used after this.
    auto& added = settings.Locales->emplace_back();
    added.LocaleName = name;
    added.Shown = true;
    return added;
}

void LoadFixture::EndRun() {
    if (!engine_) return;
    // The workers end while the engine is still there, and the handlers are dropped before it
    // goes, so its teardown records no events. The recorded events are kept until the next Start
    // and can still be read.
    Api().JoinWorkers();
    connections_.Clear();
    engine_.reset();
    hub_ = nullptr;
    runner_ = nullptr;
}

void LoadFixture::Start(bool withHub) {
    EndRun();
    ServeSettings();
    events_.clear();
    engine::EngineConfig config;
    config.dataPath = data_.path();
    config.resourcesPath = resources_.path();
    FailOnHoldLimit(config);
    engine_ = std::make_unique<engine::Engine>(config);
    auto& scene = engine_->NewScene("AR");
    if (withHub) hub_ = scene.CreateGameObject("TilkController").AddComponent<TilkController>();
    scene.CreateGameObject("LanguageController").AddComponent<LanguageController>();
    scene.CreateGameObject("ExternalAssetController").AddComponent<ExternalAssetController>();
    scene.CreateGameObject("GAManager").AddComponent<GAManager>();
    scene.CreateGameObject("iOSNativePopUp").AddComponent<iOSNativePopUp>();
    runner_ = scene.CreateGameObject("Splash").AddComponent<LoadRunner>();
    if (extraScene) extraScene(scene);
    engine_->LoadScene();

    // Subscribed after the scene has loaded but before LoadApiData, so the first event of the load
    // is caught and those raised during scene loading are not.
    connections_ += ApiV2::OnProgress.Subscribe([this](float v) { events_.push_back("progress " + Number(v)); });
    connections_ += ApiV2::OnLoadLangCharacterSet.Subscribe(
        [this](bool b) { events_.push_back(std::string("charset ") + (b ? "true" : "false")); });
    connections_ += ApiV2::OnSettingsLoaded.Subscribe([this] { events_.push_back("settings"); });
    connections_ += ApiV2::OnDownloadFinished.Subscribe(
        [this](bool b) { events_.push_back(std::string("finished ") + (b ? "true" : "false")); });
    connections_ += ApiV2::OnFinishedSecondPart.Subscribe([this] { events_.push_back("second"); });
    Api().LoadApiData([this](bool ok) { events_.push_back(std::string("callback ") + (ok ? "true" : "false")); },
                      runner_);
}

ApiV2& LoadFixture::Api() {
    return *WebAPI::Instance().api;
}

bool LoadFixture::RunUntil(const std::function<bool()>& done, double realSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    // The predicate is tested before the clock and before a step: one that already holds costs no
    // step, and one met by the last step still counts after the deadline.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine_->Step();
    }
    return true;
}

bool LoadFixture::RunUntilEvent(const std::string& event, double realSeconds) {
    return RunUntil([&] { return CountEvent(event) > 0; }, realSeconds);
}

void LoadFixture::Settle(double seconds) {
    engine_->Advance(seconds);
    Api().JoinWorkers();
    // Gives the engine time to handle what the workers handed over as they ended.
    engine_->Advance(0.2);
}

size_t LoadFixture::CountEvent(const std::string& event) const {
    return static_cast<size_t>(std::count(events_.begin(), events_.end(), event));
}

}  // namespace zelto::test
