/*
 * Checks the simulated back end from the client's side with plain HTTP requests: settings,
 * authentication, catalogue, translations, bundles, static files, faults and support tickets.
 * StartWith builds a back end on the demo data with a new key pair, logs the requests it reports
 * and enciphers a time as the cookie. That cookie opens the settings, their APIKey is exchanged
 * for a token, and the token opens the catalogue and the front page, so these steps depend on each
 * other in that order. Answers are deciphered or unpacked by the helpers ahead of the fixture,
 * which also pick members out of the JSON.
 */
#include "sim/Backend.h"

#include "engine/MainThread.h"
#include "engine/Texture2D.h"
#include "platform/Archive.h"
#include "platform/Cipher.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/TextEncoding.h"
#include "platform/Xml.h"
#include "placement/Checker.h"
#include "sim/BundleWriter.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::Cipher;
using platform::HttpMethod;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::JsonValue;
using sim::Backend;
using sim::BackendFault;

const std::filesystem::path kDemoData = std::filesystem::path(ZELTO_SIM_DIR) / "data";

// The app's side of the payload cipher, done here with the raw primitives so the test does not lean on
// the back end's own code: PBKDF2-HMAC-SHA1 (1000 rounds) gives the key and then the IV.
struct ClientCipher {
    // 32 bytes of key and 16 bytes of IV, as AES-256 in CBC mode needs them.
    std::vector<uint8_t> key, iv;

    ClientCipher(const std::string& password, const std::string& salt) {
        // One stream of 48 bytes is cut in two: bytes 0 to 31 are the key and 32 to 47 the IV.
        // Deriving them in two separate calls would restart the stream and make the IV repeat the
        // start of the key.
        auto stream = Cipher::Pbkdf2HmacSha1(platform::AsBytes(password), platform::AsBytes(salt), 1000, 48).value();
        key.assign(stream.begin(), stream.begin() + 32);
        iv.assign(stream.begin() + 32, stream.end());
    }
    std::string Encrypt(std::string_view text) const {
        return Cipher::Base64Encode(Cipher::AesCbcEncrypt(key, iv, platform::AsBytes(text)).value());
    }
    // Bad Base64 and a failed decryption both give an empty string, so a test can detect a wrong
    // key by checking for empty text.
    std::string Decrypt(std::string_view base64) const {
        auto bytes = Cipher::Base64Decode(base64);
        if (!bytes) return {};
        auto plain = Cipher::AesCbcDecrypt(key, iv, bytes.value());
        return plain ? platform::AsText(plain.value()) : std::string();
    }
};

// The unquoted names, tabs and newlines are deliberate, as the back end expects this form: the
// same data as strict JSON on one line is answered with 400. Don't tidy it up.
std::string AuthBody(const std::string& key) {
    return "{\n\tAddress: \"0f8fad5b-d9cb-469f-a165-70867728950e\",\n\tKey: \"" + key + "\"\n}";
}

// The text of a JSON member found by a path of names ("FlagsAsset.Url"), or "" when missing.
std::string Member(const std::string& json, std::string_view path) {
    std::string out;
    (void)platform::ParseJson(json, [&](JsonValue v, platform::JsonReadError&) {
        // Walks one name per turn. For "FlagsAsset.Url" the first turn takes characters 0 to 9 and
        // the second 11 to 13; start is then 15, beyond the length of 14, and the loop ends.
        size_t start = 0;
        while (start <= path.size()) {
            // The last name has no dot after it, so the search result is cut down to the end of
            // the path.
            size_t end = std::min(path.find('.', start), path.size());
            JsonValue next = v;
            if (v.type() != JsonValue::Type::Object || !v.FindMember(path.substr(start, end - start), next))
                return true;
            v = next;
            start = end + 1;
        }
        std::string_view s;
        // A text member comes back without its quotes, any other value as its JSON text, so the
        // number 9 reads as "9".
        out = v.GetString(s) ? std::string(s) : v.ToString();
        return true;
    });
    return out;
}

// Counts the elements of a top-level list. A missing member gives 0, the same as an empty list.
size_t Count(const std::string& json, std::string_view member) {
    size_t n = 0;
    (void)platform::ParseJson(json, [&](JsonValue v, platform::JsonReadError&) {
        JsonValue list = v;
        if (v.FindMember(member, list)) list.ForEachElement([&](JsonValue) { return ++n, true; });
        return true;
    });
    return n;
}

// One member of every market of the settings, by locale name, as compact JSON text.
std::map<std::string, std::string> ByLocale(const std::string& settings, std::string_view member) {
    std::map<std::string, std::string> out;
    (void)platform::ParseJson(settings, [&](JsonValue v, platform::JsonReadError&) {
        JsonValue locales = v;
        if (!v.FindMember("Locales", locales)) return true;
        locales.ForEachElement([&](JsonValue market) {
            JsonValue name = market, value = market;
            std::string_view text;
            if (market.FindMember("LocaleName", name) && name.GetString(text) && market.FindMember(member, value)) {
                // Text values keep their JSON quotes here, unlike in Member, so a caller who wants
                // the bare text has to strip them. A market lacking its name or the member is left
                // out of the map.
                out[std::string(text)] = value.ToString();
            }
            return true;
        });
        return true;
    });
    return out;
}

// The catalogue and front-page answer form: quotes, Base64, gzip, UTF-8 JSON.
std::optional<std::string> DecodeDocument(std::string text) {
    // The length is checked first, because a single quote character would count as both the
    // opening and the closing one and the subtraction below would wrap around.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
    auto gz = Cipher::Base64Decode(std::string_view(text).substr(1, text.size() - 2));
    if (!gz) return std::nullopt;
    auto json = platform::Archive::Gunzip(gz.value());
    if (!json) return std::nullopt;
    return platform::AsText(json.value());
}

class BackendTest : public ::testing::Test {
protected:
    // The empty function means the default options; a test that needs others calls StartWith
    // again.
    void SetUp() override { StartWith({}); }

    // A back end of the demo data with options of the test's own; the one before is stopped.
    void StartWith(const std::function<void(sim::BackendOptions&)>& adjust) {
        backend.reset();
        auto pair = Backend::MakeKeyPair();
        cipher.emplace(pair.password, pair.salt);
        sim::BackendOptions options;
        options.dataFolder = kDemoData;
        options.password = pair.password;
        options.salt = pair.salt;
        // Runs after the defaults are filled in, so a test can override any of them.
        if (adjust) adjust(options);
        backend.emplace(options);
        // Registered before Start, so that the first request is logged too. The lock is the one a
        // test takes when it reads the log.
        backend->OnRequest([this](const std::string& method, const std::string& path, int status) {
            std::lock_guard lock(seenMutex);
            seen.emplace_back(method, path, status);
        });
        auto started = backend->Start();
        ASSERT_TRUE(started) << started.error().message;
        // Enciphered with the pair made above, so a restart needs a new cookie as well. The text
        // is month/day/year, time and offset.
        cookie = cipher->Encrypt("05/07/19 9:03:07 +02:00");
    }

    // Real time, bounded: drains the context as the main loop would until the request ends.
    std::optional<HttpResponse> Send(HttpMethod method, const std::string& path, platform::HttpHeaders headers = {},
                                     std::string body = {}) {
        auto request = HttpRequest::Create(method, backend->BaseUrl() + path);
        for (auto& [name, value] : headers) request->SetHeader(name, value);
        if (!body.empty()) request->SetRawBody(std::string_view(body));
        // With a retry, a dropped connection could be hidden by a second request, and a fault set
        // for a number of requests could be used up early.
        request->SetRetryOnDrop(false);
        bool done = false;
        request->SetOnFinished([&](HttpRequest&) { done = true; });
        request->Send(context, client);
        // The loop gives up after 5 seconds, so a request that never ends fails the test instead
        // of hanging it.
        auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done && std::chrono::steady_clock::now() < deadline) {
            context->Drain();
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(done) << path;
        return request->Response();
    }
    std::optional<HttpResponse> Get(const std::string& path, platform::HttpHeaders headers = {}) {
        return Send(HttpMethod::Get, path, std::move(headers));
    }
    // Turns a missing answer into 0, which is also the status the request log shows for a dropped
    // request.
    int Status(const std::optional<HttpResponse>& r) { return r ? r->statusCode : 0; }

    // Fetches the settings anew on each call, so a change made on the back end in between is
    // visible.
    std::string SettingsJson() {
        auto r = Get("/prod/2", {{"X-Cookie", cookie}});
        EXPECT_EQ(Status(r), 200);
        return r ? cipher->Decrypt(r->BodyText()) : std::string();
    }
    // Goes through the whole exchange: settings, APIKey, enciphered body, enciphered answer. Each
    // call authenticates again and so returns a different token.
    std::string Token() {
        std::string key = Member(SettingsJson(), "APIKey");
        auto r = Send(HttpMethod::Post, "/api/authenticate",
                      {{"X-Cookie", cookie}, {"Content-Type", "application/json"}}, cipher->Encrypt(AuthBody(key)));
        EXPECT_EQ(Status(r), 200);
        return r ? Member(cipher->Decrypt(r->BodyText()), "Token") : std::string();
    }

    std::optional<ClientCipher> cipher;
    std::optional<Backend> backend;
    std::string cookie;
    std::shared_ptr<engine::SyncContext> context = std::make_shared<engine::SyncContext>();
    platform::HttpClient client;
    std::mutex seenMutex;
    // Method, path and status of each reported request in order of arrival; guarded by seenMutex.
    std::vector<std::tuple<std::string, std::string, int>> seen;
};

TEST_F(BackendTest, EverySettingsBaseAnswersTheEncipheredMarketSettings) {
    auto bases = backend->SettingsBaseUrls();
    ASSERT_EQ(bases.size(), 3u);
    std::string urls = platform::AsText(Cipher::Base64Decode(backend->BackendUrlsResource()).value());
    EXPECT_EQ(urls, bases[0] + ";" + bases[1] + ";" + bases[2]);

    for (const auto& base : bases) {
        // Get puts the base address in front itself, so it is cut off here and only the path part
        // is passed on.
        auto r = Get(base.substr(backend->BaseUrl().size()) + "/2", {{"X-Cookie", cookie}});
        ASSERT_EQ(Status(r), 200) << base;
        std::string json = cipher->Decrypt(r->BodyText());
        ASSERT_FALSE(json.empty()) << "does not decipher with the run's key";
        EXPECT_EQ(Member(json, "AuthenticateUrl"), backend->BaseUrl() + "/api/authenticate");
        EXPECT_EQ(Member(json, "FlagsAsset.Url"), backend->BaseUrl() + "/bundles/flags.glb");
        EXPECT_EQ(Count(json, "Locales"), backend->data().markets().Markets.size());
        EXPECT_EQ(Member(json, "APIKey").size(), 32u);
    }
}

TEST_F(BackendTest, SettingsAndAuthenticationRefuseABadCookie) {
    ClientCipher other("another password", "another salt");
    // Each row fails one step later than the one before: no header, no Base64, the wrong key, text
    // that is no time, and a time with a month out of range.
    const std::pair<const char*, platform::HttpHeaders> cases[] = {
        {"no cookie", {}},
        {"not Base64", {{"X-Cookie", "not base64!"}}},
        {"another key", {{"X-Cookie", other.Encrypt("05/07/19 9:03:07 +02:00")}}},
        {"not a time", {{"X-Cookie", cipher->Encrypt("hello")}}},
        {"month 13", {{"X-Cookie", cipher->Encrypt("13/07/19 9:03:07 +02:00")}}},
    };
    for (const auto& [what, headers] : cases) {
        EXPECT_EQ(Status(Get("/prod/2", headers)), 401) << what;
        EXPECT_EQ(Status(Send(HttpMethod::Post, "/api/authenticate", headers, cipher->Encrypt(AuthBody("x")))), 401)
            << what;
    }
    // The counterpart to the refusals: the last month, day, hour, minute and second are still
    // valid, and so is a negative offset.
    EXPECT_EQ(Status(Get("/prod/2", {{"X-Cookie", cipher->Encrypt("12/31/99 23:59:59 -05:00")}})), 200);
}

TEST_F(BackendTest, AuthenticationChecksTheBodyAndIssuesTokensTheCatalogueNeeds) {
    std::string key = Member(SettingsJson(), "APIKey");
    // The cookie and the encryption are right in each call, so only the plain text of the body
    // decides the outcome.
    auto post = [&](const std::string& plain) {
        return Status(Send(HttpMethod::Post, "/api/authenticate", {{"X-Cookie", cookie}}, cipher->Encrypt(plain)));
    };
    EXPECT_EQ(post(AuthBody("wrong key")), 401);
    // The key is correct in both of these, so the 400 comes from the form: first the quoted names
    // without line breaks, then the address in upper case. A wrong key in the right form gives 401
    // instead.
    EXPECT_EQ(post("{\"Address\":\"0f8fad5b-d9cb-469f-a165-70867728950e\",\"Key\":\"" + key + "\"}"), 400);
    EXPECT_EQ(post("{\n\tAddress: \"0F8FAD5B-D9CB-469F-A165-70867728950E\",\n\tKey: \"" + key + "\"\n}"), 400);

    const std::string catalogue = "/api/catalogue/en-us/2/0";
    EXPECT_EQ(Status(Get(catalogue)), 401);
    EXPECT_EQ(Status(Get(catalogue, {{"Token", "made-up"}})), 401);
    std::string token = Token();
    ASSERT_EQ(token.size(), 40u);
    // The first token is used again below after this second authentication, so a new token must
    // not end an earlier one.
    EXPECT_NE(Token(), token) << "a fresh token for every authentication";

    auto r = Get(catalogue, {{"Token", token}, {"Content-Type", "application/json"}});
    ASSERT_EQ(Status(r), 200);
    auto json = DecodeDocument(r->BodyText());
    ASSERT_TRUE(json) << "not a quoted Base64 text of gzip";
    size_t products = Count(*json, "Products");
    EXPECT_EQ(products, backend->data().catalogue().Products.size());
    // Matching the data's own count would also pass with an empty catalogue, hence a lower bound.
    EXPECT_GE(products, 50u);
    EXPECT_EQ(Member(*json, "CatalogueType"), "FULL");

    auto front = Get("/api/frontpage/en-us/2", {{"Token", token}});
    ASSERT_EQ(Status(front), 200);
    auto page = DecodeDocument(front->BodyText());
    ASSERT_TRUE(page);
    EXPECT_GT(Count(*page, "RootCategories"), 0u);
    EXPECT_EQ(Count(*page, "Top5Products"), 5u);

    // The token is good here, so 404 speaks for the path alone: first an unknown locale, then 7
    // where the demo data has 2.
    EXPECT_EQ(Status(Get("/api/catalogue/xx-yy/2/0", {{"Token", token}})), 404);
    EXPECT_EQ(Status(Get("/api/catalogue/en-us/7/0", {{"Token", token}})), 404);
}

TEST_F(BackendTest, AGivenCatalogueIsEveryMarketsAndThePicturesItNamesAreTiles) {
    // This replaces the back end made by SetUp along with its cipher and cookie, so the token must
    // be fetched afterwards.
    StartWith([](sim::BackendOptions& options) {
        // The catalogue is made by a function of the base address because its picture links have
        // to lead back to this very back end.
        options.catalogue = [](const std::string& base) {
            return "{\"CatalogueType\":\"FULL\",\"Products\":[{\"ProductId\":\"7\",\"ThumbnailUrl\":\"" + base +
                   "/generated/images/7.jpg\"}]}";
        };
        options.cataloguePictures = "/generated/";
    });
    std::string token = Token();
    const std::string given = "{\"CatalogueType\":\"FULL\",\"Products\":[{\"ProductId\":\"7\",\"ThumbnailUrl\":\"" +
                              backend->BaseUrl() + "/generated/images/7.jpg\"}]}";
    ASSERT_GE(backend->data().markets().Markets.size(), 2u);
    for (const auto& market : backend->data().markets().Markets) {
        auto r = Get("/api/catalogue/" + market.Key() + "/2/0", {{"Token", token}});
        ASSERT_EQ(Status(r), 200) << market.Key();
        EXPECT_EQ(DecodeDocument(r->BodyText()), given) << market.Key();
    }
    // The front page stays the data's.
    auto front = Get("/api/frontpage/en-us/2", {{"Token", token}});
    ASSERT_EQ(Status(front), 200);
    EXPECT_EQ(Count(DecodeDocument(front->BodyText()).value_or(""), "Top5Products"), 5u);

    auto picture = Get("/generated/images/7.jpg");
    ASSERT_EQ(Status(picture), 200);
    // The name ends in .jpg but the answer is a PNG tile, so the content type follows the bytes
    // and not the name.
    EXPECT_EQ(picture->FirstHeader("content-type").value_or(""), "image/png");
    engine::Texture2D tile(2, 2);
    EXPECT_TRUE(static_cast<bool>(tile.LoadImage(picture->body)));
    // The texture starts out as 2 x 2, so a width of 256 shows that the picture was really loaded.
    EXPECT_EQ(tile.width(), 256);
    // Both conditions are needed for a tile: this path has the prefix but names no picture, the
    // next names a picture outside the prefix.
    EXPECT_EQ(Status(Get("/generated/notes.txt")), 404);
    EXPECT_EQ(Status(Get("/elsewhere/images/7.jpg")), 404);
}

TEST_F(BackendTest, TranslationsAreUtf16WithAByteOrderMarkAndMissingLocalesAre404) {
    auto r = Get("/languages/en-us");
    ASSERT_EQ(Status(r), 200);
    ASSERT_GE(r->body.size(), 2u);
    // FF FE is the byte order mark of little-endian UTF-16. The size check above keeps these two
    // reads within the body.
    EXPECT_EQ(r->body[0], 0xFF);
    EXPECT_EQ(r->body[1], 0xFE);
    std::string text = platform::DecodeText(r->body);
    EXPECT_NE(text.find("utf-16"), std::string::npos);

    // Parses the raw bytes, mark included, into texts by name. A parse error is reported and gives
    // an empty map; an entry without a Name is skipped.
    auto texts = [&](const std::vector<uint8_t>& bytes) {
        std::map<std::string, std::string> out;
        auto doc = platform::XmlDocument::ParseBytes(bytes);
        EXPECT_TRUE(doc) << (doc ? "" : doc.error().message);
        if (!doc) return out;
        EXPECT_EQ(doc->Root().Name(), "ArrayOfTextObject");
        doc->Root().ForEachChild([&](platform::XmlNode item) {
            std::string name;
            EXPECT_EQ(item.Name(), "TextObject");
            if (item.Attribute("Name", name)) out[name] = item.Text();
            return true;
        });
        return out;
    };
    auto english = texts(r->body);
    EXPECT_EQ(english["generic_ok"], "OK");
    EXPECT_EQ(english["popup_message_9"], "Something went wrong while loading.<br>Tap to try again.");
    EXPECT_EQ(english["gallery_delete_message"], "Delete this room?\nThis can't be undone.");
    // Uses count because the square brackets would insert the missing name and spoil the size
    // comparison with the German texts below.
    EXPECT_FALSE(english.count("generic_yesterday")) << "left out of the data on purpose";

    // de-ch takes every text of de-de and overrides a few.
    auto swiss = Get("/languages/de-ch");
    ASSERT_EQ(Status(swiss), 200);
    auto german = texts(swiss->body);
    EXPECT_EQ(german.size(), english.size());
    EXPECT_EQ(german["feedback_menu_yes"], "Ja");
    EXPECT_EQ(german["popup_message_11"], "Das dauert länger als sonst. Einen Moment bitte...");

    EXPECT_EQ(Status(Get("/languages/nl-nl")), 404) << "a market without a translation file";
    EXPECT_EQ(Status(Get("/languages/xx-yy")), 404);
}

TEST_F(BackendTest, BundlesAreGlbFilesWithNamedFlagsAndFonts) {
    auto flags = Get("/bundles/flags.glb");
    ASSERT_EQ(Status(flags), 200);
    auto chunks = sim::ReadGlbChunks(flags->body);
    ASSERT_TRUE(chunks) << chunks.error().message;
    // The quotes are part of each code, so the search matches a whole name and not just the
    // beginning of a longer one.
    for (const char* code : {"\"us\"", "\"de\"", "\"tr\"", "\"ch\"", "\"fr\""}) {
        EXPECT_NE(chunks->json.find(std::string("\"name\":") + code), std::string::npos) << code;
    }

    // A missing market gives an empty string here, which the size check stops before the quotes
    // are cut off.
    std::string charset = ByLocale(SettingsJson(), "CharectorSetUrl")["de-de"];
    ASSERT_GT(charset.size(), 2u);
    charset = charset.substr(1, charset.size() - 2);  // the JSON text's quotes
    auto fonts = Get(charset.substr(backend->BaseUrl().size()));
    ASSERT_EQ(Status(fonts), 200);
    auto fontChunks = sim::ReadGlbChunks(fonts->body);
    ASSERT_TRUE(fontChunks);
    EXPECT_NE(fontChunks->json.find(R"("components":[{"type":"FontAsset","name":"NotoSans-Bold")"), std::string::npos)
        << fontChunks->json;

    auto product = Get("/bundles/products/100101.glb");
    ASSERT_EQ(Status(product), 200);
    EXPECT_TRUE(sim::ReadGlbChunks(product->body));
}

TEST_F(BackendTest, StaticFilesCarryValidatorsAndAnswer304WhenUnchanged) {
    auto first = Get("/images/products/100101.png");
    ASSERT_EQ(Status(first), 200);
    ASSERT_GE(first->body.size(), 8u);
    // The first byte of the PNG signature is not a letter; the name follows in bytes 1 to 3.
    EXPECT_EQ(std::string(first->body.begin() + 1, first->body.begin() + 4), "PNG");
    auto etag = first->FirstHeader("etag");
    auto modified = first->FirstHeader("last-modified");
    ASSERT_TRUE(etag && modified);

    // Each validator is sent by itself, so either one must be enough for a 304. A different tag
    // has to bring the full file again.
    auto again = Get("/images/products/100101.png", {{"If-None-Match", *etag}});
    EXPECT_EQ(Status(again), 304);
    EXPECT_TRUE(again->body.empty());
    EXPECT_EQ(Status(Get("/images/products/100101.png", {{"If-Modified-Since", *modified}})), 304);
    EXPECT_EQ(Status(Get("/images/products/100101.png", {{"If-None-Match", "\"other\""}})), 200);
}

TEST_F(BackendTest, PrivacyArchiveUnpacksToThePage) {
    auto r = Get("/privacy/de-de/pp.zip");
    ASSERT_EQ(Status(r), 200);
    zelto::test::TempDataDir dir("pp");
    auto files = platform::Archive::ExtractZip(r->body, dir.path());
    ASSERT_TRUE(files) << files.error().message;
    std::ifstream page(dir.path() / "pp.html");
    std::string html(std::istreambuf_iterator<char>(page), {});
    EXPECT_NE(html.find("Datenschutzerklärung"), std::string::npos);
}

TEST_F(BackendTest, FaultsSpoilTheirPathForAsLongAsAsked) {
    // The count of 2 covers matching requests only: /prod/2 gives 500, /staging/2 gives 200
    // without using up a turn, then /prod/2 gives 500 once more and 200 after that.
    backend->SetFault("/prod/2", BackendFault::Status(500, 2));
    EXPECT_EQ(Status(Get("/prod/2", {{"X-Cookie", cookie}})), 500);
    EXPECT_EQ(Status(Get("/staging/2", {{"X-Cookie", cookie}})), 200) << "other paths are untouched";
    EXPECT_EQ(Status(Get("/prod/2", {{"X-Cookie", cookie}})), 500);
    EXPECT_EQ(Status(Get("/prod/2", {{"X-Cookie", cookie}})), 200);

    // No count is given and the star covers whatever follows the prefix, so the fault is cleared
    // by hand before the test goes on.
    backend->SetFault("/images/*", BackendFault::Dropped());
    EXPECT_FALSE(Get("/images/products/100101.png")) << "no answer at all";
    backend->ClearFaults();

    std::string token = Token();
    // The status stays 200 for this fault and the next, so a client can notice the damage only
    // while decoding the body.
    backend->SetFault("/api/catalogue/*", BackendFault::Garbage(1));
    auto garbage = Get("/api/catalogue/en-us/2/0", {{"Token", token}});
    ASSERT_EQ(Status(garbage), 200);
    EXPECT_FALSE(DecodeDocument(garbage->BodyText()));
    backend->SetFault("/api/catalogue/*", BackendFault::Truncated(1));
    auto cut = Get("/api/catalogue/en-us/2/0", {{"Token", token}});
    ASSERT_EQ(Status(cut), 200);
    EXPECT_FALSE(DecodeDocument(cut->BodyText()));

    std::lock_guard lock(seenMutex);
    // The log holds the status really sent, the fault's 500 and not the 200 the path would
    // otherwise give; a dropped request is logged with 0.
    EXPECT_EQ(seen.front(), std::make_tuple(std::string("GET"), std::string("/prod/2"), 500));
    EXPECT_NE(std::find(seen.begin(), seen.end(),
                        std::make_tuple(std::string("GET"), std::string("/images/products/100101.png"), 0)),
              seen.end());
}

TEST_F(BackendTest, ANewDataVersionShowsInTheNextSettings) {
    // A lambda and not a value, so that both checks fetch the settings afresh.
    auto version = [&] { return ByLocale(SettingsJson(), "DataVersion")["de-de"]; };
    EXPECT_EQ(version(), "9");
    // The locale is given in upper case while the settings list it in lower case, so the lookup
    // must ignore case.
    backend->SetDataVersion("DE-DE", 10);
    EXPECT_EQ(version(), "10");
}

// The probe page the reachability check asks for, named by the resource the demo writes.
TEST_F(BackendTest, TheProbePageNamedByTheReachabilityResourcePassesTheCheck) {
    zelto::ReachabilitySettings settings;
    ASSERT_TRUE(platform::FromJsonInto(backend->ReachabilityResource(), settings));
    EXPECT_EQ(settings.ProbeUrl, backend->BaseUrl() + "/probe.html");
    // Checked by itself because a zero timeout would leave the probe no time to answer.
    EXPECT_GT(settings.TimeoutSeconds, 0);
    EXPECT_TRUE(zelto::Checker(settings).CheckInternet());
}

}  // namespace

namespace {

TEST_F(BackendTest, SupportTicketsAreTakenOnlyWithTheRunsIdsAndAsTickets) {
    // The resource is Base64 of three parts joined by semicolons: the support address, the app id
    // and the client id.
    auto auth = platform::AsText(Cipher::Base64Decode(backend->SupportAuthResource()).value());
    auto first = auth.find(';'), second = auth.find(';', first + 1);
    // This check covers the first separator too: if that is missing, first + 1 wraps to 0 and the
    // second search also finds nothing.
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(auth.substr(0, first), backend->BaseUrl() + "/support");
    platform::HttpHeaders ids{{"X-Support-App-Id", auth.substr(first + 1, second - first - 1)},
                              {"X-Support-Client-Id", auth.substr(second + 1)},
                              {"Content-Type", "application/json"}};
    const std::string ticket = R"({"subject":"Ada","description":"Hi","email":"ada@example.com","tags":["en-us"]})";

    // A good ticket with wrong ids gives 401, right ids with a broken body give 400, and the wrong
    // method gives 405, so each request fails for one reason.
    EXPECT_EQ(Status(Send(HttpMethod::Post, "/support/requests", {{"X-Support-App-Id", "guess"}}, ticket)), 401);
    EXPECT_EQ(Status(Send(HttpMethod::Post, "/support/requests", ids, "{not json")), 400);
    EXPECT_EQ(Status(Get("/support/requests", ids)), 405);
    auto r = Send(HttpMethod::Post, "/support/requests", ids, ticket);
    ASSERT_EQ(Status(r), 201);
    // Only the accepted ticket is kept, byte for byte as it was sent; the refused requests leave
    // no entry.
    EXPECT_EQ(backend->SupportRequests(), (std::vector<std::string>{ticket}));
}

}  // namespace
