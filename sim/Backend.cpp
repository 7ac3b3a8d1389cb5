/*
 * Runs a local HTTP server that answers the app's requests from demo data. Start derives the
 * cipher, loads the data and listens before it builds the settings, services and catalogue
 * answers, because their addresses contain the port; ready_ is set last. Serve passes a request by
 * the shared world and the faults to Route, which picks a handler by path. Settings and
 * Authenticate check an enciphered cookie, and Authenticate issues the token that Document asks
 * for. mutex_ guards versions, faults, tokens, tickets and the callback, and staticMutex_ guards
 * the static files.
 */
#include "sim/Backend.h"

#include "platform/Cipher.h"
#include "platform/SupportService.h"
#include "platform/TextEncoding.h"
#include "sim/BackendRetail.h"
#include "sim/BackendFurnishing.h"
#include "sim/BackendSalesOrder.h"
#include "sim/Hub.h"
#include "sim/HttpServer.h"
#include "sim/SharedWorld.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <random>

namespace sim {
namespace {

using engine::ErrorKind;
using engine::MakeError;

// Route builds the settings paths from these numbers and LocaleOf refuses any other, so a new
// platform has to be added here to be served at all.
constexpr int kPlatforms[] = {1, 2, 3};  // IOS, ANDROID, IOS_2017_3_0
constexpr std::string_view kNamespaceRoot = "www.ruvo.example";

// The alphabet must not be empty, since alphabet.size() - 1 would wrap round. Each character is
// drawn from the random device itself, so there is no seed to repeat a run with.
std::string RandomText(size_t length, std::string_view alphabet) {
    std::random_device device;
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string out(length, ' ');
    for (char& c : out) c = alphabet[pick(device)];
    return out;
}

std::string RandomHex(size_t length) {
    return RandomText(length, "0123456789abcdef");
}

// Reads exactly count characters as a number within low to high. The size check comes first
// because it keeps the pointers inside the text, and the end check refuses a partly read field:
// "7:" with count 2 stops after one character and fails.
bool Digits(std::string_view text, size_t from, size_t count, int low, int high) {
    if (from + count > text.size()) return false;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data() + from, text.data() + from + count, value);
    return ec == std::errc() && end == text.data() + from + count && value >= low && value <= high;
}

// "MM/dd/yy H:mm:ss zzz", as 05/07/19 9:03:07 +02:00. How fresh the time is does not matter: the phone's
// clock is its own.
bool IsCookieTime(std::string_view t) {
    // Enough to make the fixed indexes below valid; the exact length is enforced later by the 13
    // characters required from the hour's colon onwards.
    if (t.size() < 20) return false;
    if (!Digits(t, 0, 2, 1, 12) || t[2] != '/' || !Digits(t, 3, 2, 1, 31) || t[5] != '/' || !Digits(t, 6, 2, 0, 99) ||
        t[8] != ' ') {
        return false;
    }
    // The hour has one or two digits, so everything after it is placed relative to its colon. In
    // "05/07/19 9:03:07 +02:00" the colon is at 10, the hour is 10 - 9 = 1 digit long, and the
    // rest, ":03:07 +02:00", has 13 characters.
    size_t colon = t.find(':', 9);
    if (colon == std::string_view::npos || colon - 9 < 1 || colon - 9 > 2 || !Digits(t, 9, colon - 9, 0, 23)) {
        return false;
    }
    std::string_view rest = t.substr(colon);  // ":mm:ss +hh:mm"
    return rest.size() == 13 && Digits(rest, 1, 2, 0, 59) && rest[3] == ':' && Digits(rest, 4, 2, 0, 59) &&
           rest[6] == ' ' && (rest[7] == '+' || rest[7] == '-') && Digits(rest, 8, 2, 0, 14) && rest[10] == ':' &&
           Digits(rest, 11, 2, 0, 59);
}

// Accepts only the 8-4-4-4-12 form with lower-case hex digits. The casts to unsigned char are
// needed because the cctype functions are undefined for negative values.
bool IsGuid(std::string_view g) {
    if (g.size() != 36) return false;
    for (size_t i = 0; i < g.size(); ++i) {
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen
                ? g[i] != '-'
                : !std::isxdigit(static_cast<unsigned char>(g[i])) || std::isupper(static_cast<unsigned char>(g[i]))) {
            return false;
        }
    }
    return true;
}

// The authentication body: "{", line break, tab, Address: "guid", comma, line break, tab, Key: "key",
// line break, "}". Phones that write "\r\n" for a line break are served too. Returns the key.
std::optional<std::string> AuthKey(std::string_view body) {
    // Consumes the expected text from the front of body, and leaves body untouched when it does
    // not match, so that lineBreak can try its second form at the same place.
    auto take = [&](std::string_view expected) {
        if (!body.starts_with(expected)) return false;
        body.remove_prefix(expected.size());
        return true;
    };
    auto lineBreak = [&] { return take("\r\n") || take("\n"); };
    // Reads up to the next quotation mark and knows no escapes, so a quoted value cannot itself
    // contain one. An empty value is accepted here; IsGuid and the key comparison in Authenticate
    // judge the content.
    auto quoted = [&](std::string& out) {
        if (!take("\"")) return false;
        auto end = body.find('"');
        if (end == std::string_view::npos) return false;
        out = std::string(body.substr(0, end));
        body.remove_prefix(end + 1);
        return true;
    };
    std::string guid, key;
    // The && chain is the grammar: each step starts where the last one stopped, so the order must
    // not change. body.empty() refuses anything after the closing brace. The guid is checked for
    // its form only and then dropped.
    bool ok = take("{") && lineBreak() && take("\tAddress: ") && quoted(guid) && take(",") && lineBreak() &&
              take("\tKey: ") && quoted(key) && lineBreak() && take("}") && body.empty() && IsGuid(guid);
    if (!ok) return std::nullopt;
    return key;
}

// Uses gmtime_r because HTTP dates are in GMT and the result goes to a local buffer rather than a
// shared one. Static later compares a request's date with this text character for character.
std::string HttpDate(std::time_t when) {
    std::tm tm{};
    gmtime_r(&when, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return text;
}

// The tag is the checksum and the size in hex, inside the quotation marks that HTTP requires, so a
// file of 4096 bytes gets a tag ending in "-1000". Equal bytes give equal tags across runs.
std::string ETag(const std::vector<uint8_t>& bytes) {
    char text[40];
    std::snprintf(text, sizeof text, "\"%08x-%zx\"", platform::Cipher::Crc32(bytes), bytes.size());
    return text;
}

HttpServerReply Plain(int status, std::string text) {
    return HttpServerReply::Text(status, std::move(text));
}

// Splits "rest/platform" or "rest/platform/0" after a prefix: the locale, or "" when the shape is wrong.
std::string LocaleOf(std::string_view path, std::string_view prefix, bool trailingZero) {
    // For "en-us/2/0" after the prefix, the trailing "/0" goes, the last slash is at 5, the number
    // is 2, which is known, and "en-us" is returned with its case unchanged; Document lowers it.
    if (!path.starts_with(prefix)) return {};
    path.remove_prefix(prefix.size());
    if (trailingZero) {
        if (!path.ends_with("/0")) return {};
        path.remove_suffix(2);
    }
    auto slash = path.rfind('/');
    // A slash at 0 would mean an empty locale, which callers could not tell from the error value.
    if (slash == std::string_view::npos || slash == 0) return {};
    int platform = 0;
    auto number = path.substr(slash + 1);
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), platform);
    // The whole last segment has to be the number, so "2x" and an empty segment are both refused.
    if (ec != std::errc() || end != number.data() + number.size()) return {};
    bool known = false;
    for (int p : kPlatforms) known = known || p == platform;
    return known ? std::string(path.substr(0, slash)) : std::string();
}

}  // namespace

// The back end's side of the payload cipher: one key and IV for every message, drawn from the run's
// password and salt exactly as the app draws them.
struct Backend::PayloadCipher {
    std::vector<uint8_t> key, iv;

    // Draws one PBKDF2 stream long enough for both parts: the first kAesKeySize bytes are the key
    // and the rest is the IV. The salt length, the 1000 rounds and this order all shape the
    // result, so changing one side alone makes every message unreadable to the other.
    static engine::Result<std::unique_ptr<PayloadCipher>> Make(const std::string& password, const std::string& salt) {
        std::string asciiSalt = platform::ToAsciiLossy(salt);
        auto stream = platform::Cipher::Pbkdf2HmacSha1(platform::AsBytes(password), platform::AsBytes(asciiSalt), 1000,
                                                       platform::Cipher::kAesKeySize + platform::Cipher::kAesBlockSize);
        if (!stream) return stream.error();
        auto c = std::make_unique<PayloadCipher>();
        c->key.assign(stream->begin(), stream->begin() + platform::Cipher::kAesKeySize);
        c->iv.assign(stream->begin() + platform::Cipher::kAesKeySize, stream->end());
        return c;
    }

    // Gives Base64 text ready to be a reply body, or an empty string when the encryption fails.
    std::string Encrypt(std::string_view text) const {
        auto sealed = platform::Cipher::AesCbcEncrypt(key, iv, platform::AsBytes(text));
        return sealed ? platform::Cipher::Base64Encode(sealed.value()) : std::string();
    }

    // Nothing is returned for text that is not Base64, for an empty message or for a failed
    // decryption. CookieIsValid turns that into a 401 and Authenticate into a 400 for its body.
    std::optional<std::string> Decrypt(std::string_view base64) const {
        auto bytes = platform::Cipher::Base64Decode(base64);
        if (!bytes || bytes->empty()) return std::nullopt;
        auto plain = platform::Cipher::AesCbcDecrypt(key, iv, bytes.value());
        if (!plain) return std::nullopt;
        return platform::DecodeText(plain.value());
    }
};

// The faults are copied out of the options because TakeFault counts them down and ClearFaults
// empties them. No lock is needed yet, as the server has not been started.
Backend::Backend(BackendOptions options) : options_(std::move(options)), server_(std::make_unique<HttpServer>()) {
    for (const auto& [path, fault] : options_.faults) faults_.emplace_back(path, fault);
}

// Members are destroyed in reverse order, so the services declared after server_ would go before
// it. Stopping first keeps the request handler, which holds this, from reaching them during
// destruction.
Backend::~Backend() {
    Stop();
}

bool Backend::running() const {
    return ready_ && server_->running();
}

std::string Backend::BaseUrl() const {
    return server_->BaseUrl();
}

int Backend::port() const {
    return server_->port();
}

std::vector<std::string> Backend::SettingsBaseUrls() const {
    std::vector<std::string> urls;
    for (auto base : paths::kSettingsBases) urls.push_back(BaseUrl() + std::string(base));
    return urls;
}

// The addresses contain the port, so this is useful only once Start has settled it. The order of
// the list is that of kSettingsBases.
std::string Backend::BackendUrlsResource() const {
    std::string list;
    for (const auto& url : SettingsBaseUrls()) list += (list.empty() ? "" : ";") + url;
    return platform::Cipher::Base64Encode(platform::AsBytes(list));
}

// Letters and digits only: the ";" that KeyPairResource puts between the two cannot occur in
// either, and the ASCII conversion of the salt in PayloadCipher::Make changes nothing.
BackendKeyPair Backend::MakeKeyPair() {
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    return {RandomText(32, kAlphabet), RandomText(16, kAlphabet)};
}

std::string Backend::KeyPairResource(const BackendKeyPair& pair) {
    return platform::Cipher::Base64Encode(platform::AsBytes(pair.password + ";" + pair.salt));
}

// The consumer and contract are drawn in Start and are empty before it. Both addresses name this
// server, so the app reaches it whichever one it picks.
std::string Backend::RetailServiceResource() const {
    platform::JsonWriter w;
    w.BeginObject();
    for (const auto& [name, value] : {std::pair<const char*, std::string>{"ProductionUrl", BaseUrl()},
                                      {"TestUrl", BaseUrl()},
                                      {"NamespaceRoot", std::string(kNamespaceRoot)},
                                      {"ConsumerId", retailConsumer_},
                                      {"ContractId", retailContract_}}) {
        w.Key(name);
        w.String(value);
    }
    w.EndObject();
    return w.Dump(2);
}

std::string Backend::ReachabilityResource() const {
    platform::JsonWriter w;
    w.BeginObject();
    w.Key("ProbeUrl");
    w.String(BaseUrl() + std::string(paths::kProbe));
    w.Key("TimeoutSeconds");
    w.Double(5);
    w.EndObject();
    return w.Dump(2);
}

std::string Backend::VisualSearchTokenHostResource() const {
    return BaseUrl();
}

engine::Result<void> Backend::Start() {
    if (ready_) return {};
    // Checked, like the cipher and the data below, before the server listens, so these errors can
    // return without anything to stop.
    if (options_.password.empty() || options_.salt.empty()) {
        return MakeError(ErrorKind::Invalid, "back end: the run's password and salt are needed");
    }
    auto cipher = PayloadCipher::Make(options_.password, options_.salt);
    if (!cipher) return cipher.error();
    cipher_ = std::move(cipher.value());
    auto data = BackendData::Load(options_.dataFolder);
    if (!data) return data.error();
    data_.emplace(std::move(data.value()));

    // The handler is in place before the port opens. Requests that arrive while the rest of Start
    // runs get a 503 from Serve, because ready_ is still false.
    server_->SetFallback([this](const HttpServerRequest& request) { return Serve(request); });
    auto port = server_->Start("127.0.0.1", options_.port);
    // A wanted port that is taken is not an error: the server then picks one itself. With port 0
    // the first call already asked for that, so there is no second try.
    if (!port && options_.port != 0) port = server_->Start();
    if (!port) return port.error();

    const std::string base = BaseUrl();
    settings_ = data_->Settings(base, options_.maintenance);
    // The hub and the shared world outlive Stop, so a second Start keeps them and what they hold,
    // while the settings, keys and answers are made anew.
    if (!hub_) hub_ = std::make_unique<Hub>();
    if (!sharedWorld_) sharedWorld_ = std::make_unique<SharedWorldService>();
    settings_.MultizeltoSignalingServer = hub_->BaseUrl();
    if (options_.appVersion) settings_.AppVersion = *options_.appVersion;
    // Keys are made afresh for every run and live only in this process.
    settings_.APIKey = RandomHex(32);
    settings_.VisualSearchClientId = RandomHex(16);
    settings_.VisualSearchClientSecret = RandomHex(32);
    settings_.TurkeyAPIToken = RandomHex(32);
    settings_.ArchilogicAPIKey = RandomHex(24);
    settings_.ArchilogicAPISecret = RandomHex(32);
    settings_.RuvoAPIConsumerId = RandomHex(16);
    settings_.RuvoAPIContractId = RandomHex(16);
    settings_.NearbyId = RandomHex(12);
    for (auto& locale : settings_.Locales) locale.NyrisAPIKey = RandomHex(24);
    retailConsumer_ = RandomText(4, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    supportAppId_ = RandomHex(24);
    supportClientId_ = "mobile_sdk_client_" + RandomHex(20);
    retailContract_ = RandomText(5, "0123456789");
    // Has to follow the draws above, since it takes their current values. The settings sent to the
    // app and the services that check them must carry the same keys.
    RetailKeys keys{std::string(kNamespaceRoot),
                    retailConsumer_,
                    retailContract_,
                    settings_.TurkeyAPIToken,
                    settings_.VisualSearchClientId,
                    settings_.VisualSearchClientSecret};
    auto retail = RetailService::Load(options_.dataFolder, *data_, base, keys);
    if (!retail) {
        // The server is already listening at this point, so this error path, unlike the earlier
        // ones, must stop it.
        server_->Stop();
        return retail.error();
    }
    retail_ = std::move(retail.value());
    // Lets visual search accept the tokens that Authenticate issued. The callback takes mutex_,
    // which is not recursive, so it must not be called by code that already holds it; Serve and
    // Route call the services without it.
    visualSearch_ = std::make_unique<VisualSearchService>(*data_, base, keys, [this](const std::string& token) {
        std::lock_guard lock(mutex_);
        return tokens_.count(token) > 0;
    });

    furnishing_ =
        std::make_unique<FurnishingService>(*data_, settings_.ArchilogicAPIKey, settings_.ArchilogicAPISecret);
    salesOrder_ = std::make_unique<SalesOrderService>(*data_, base, std::string(kNamespaceRoot),
                                                      settings_.RuvoAPIConsumerId, settings_.RuvoAPIContractId);

    // One time stands for all static files, so their Last-Modified changes with every Start even
    // when the bytes do not.
    lastModified_ = HttpDate(std::time(nullptr));
    // A catalogue given in the options is encoded once and shared by every market.
    std::string given = options_.catalogue ? wire::EncodeCatalogueAnswer(options_.catalogue(base)) : std::string();
    for (const auto& market : data_->markets().Markets) {
        std::string key = market.Key();
        answers_[key] = {options_.catalogue ? given : wire::EncodeCatalogueAnswer(data_->CatalogueJson(market, base)),
                         wire::EncodeCatalogueAnswer(data_->FrontPageJson(market, base))};
        // The versions need the lock because SetDataVersion may run on another thread; answers_
        // needs none, as requests read it only after ready_ is set. A new Start overwrites
        // versions set earlier.
        std::lock_guard lock(mutex_);
        dataVersions_[key] = options_.dataVersion.value_or(market.DataVersion);
    }
    {
        std::lock_guard lock(staticMutex_);
        // Only the recipe is stored; the null pointer marks a file not made yet, and Static makes
        // it on the first request.
        for (auto& [path, recipe] : data_->StaticFiles()) static_[path] = {std::move(recipe), nullptr};
        for (const auto& market : data_->markets().Markets) {
            auto file = data_->TranslationFile(market.Key());
            if (!file) continue;  // a market without translations answers 404
            // The translation is already in memory, so this recipe just hands back a copy of the
            // captured bytes.
            static_[std::string(paths::kLanguages) + market.Key()] = {
                {"text/xml; charset=utf-16", [bytes = std::move(file.value())] { return engine::Result(bytes); }},
                nullptr};
        }
    }
    // Must stay last. The atomic store publishes the unlocked members written above to any server
    // thread that reads true, so whatever a handler needs has to be set before it.
    ready_ = true;
    return {};
}

void Backend::Stop() {
    // Cleared first, so requests that arrive while the server is stopping get a 503 instead of
    // being routed.
    ready_ = false;
    server_->Stop();
}

void Backend::OnRequest(RequestCallback callback) {
    std::lock_guard lock(mutex_);
    onRequest_ = std::move(callback);
}

void Backend::SetFault(std::string path, BackendFault fault) {
    std::lock_guard lock(mutex_);
    faults_.emplace_back(std::move(path), fault);
}

void Backend::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

// The locale is lowered because dataVersions_ is keyed that way. Settings reads the map on each
// request, so the next answer carries the new version.
void Backend::SetDataVersion(std::string_view locale, int version) {
    std::string key(locale);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::lock_guard lock(mutex_);
    dataVersions_[key] = version;
}

// Adds the port to the present version, so 7 on port 50000 becomes 50007. A second call adds it
// again.
void Backend::NewCatalogueVersions() {
    std::lock_guard lock(mutex_);
    for (auto& [locale, version] : dataVersions_) version += port();
}

// The earliest fault that matches wins, even over a more exact one added later. A pattern "/a*"
// covers "/a" as well as "/abc", since only the part before the star is compared.
std::optional<BackendFault> Backend::TakeFault(const std::string& path) {
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        const std::string& pattern = it->first;
        bool matches = pattern.ends_with('*')
                           ? path.starts_with(std::string_view(pattern).substr(0, pattern.size() - 1))
                           : path == pattern;
        if (!matches) continue;
        BackendFault fault = it->second;
        // The copy above is taken first because erase destroys the entry. With times = 2 the first
        // match leaves 1 and the second reaches 0 and removes it; zero or negative counts are not
        // counted down and last until ClearFaults.
        if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
        return fault;
    }
    return std::nullopt;
}

HttpServerReply Backend::Serve(const HttpServerRequest& request) {
    HttpServerReply reply;
    // The phones' shared world is the simulation's, not the app's back end: it is no request of the trace.
    if (ready_ && sharedWorld_) {
        // Returns at once, so neither faults nor the request callback apply to the shared world.
        if (auto shared = sharedWorld_->Route(request)) return std::move(*shared);
    }
    // Tested before TakeFault, so a request during start-up does not use up a fault that has a
    // limited count.
    if (!ready_) {
        reply = Plain(503, "starting");
    } else if (auto fault = TakeFault(request.path)) {
        switch (fault->kind) {
            case BackendFault::Kind::Status:
                reply = Plain(fault->status, "fault");
                break;
            case BackendFault::Kind::Drop:
                reply.drop = true;
                break;
            case BackendFault::Kind::Garbage:
                // The text is 17 characters and three raw bytes follow, hence 20. The bytes 0xfe
                // and 0xff never occur in UTF-8, so the body fails as text as well as JSON.
                reply = Plain(200, std::string("<<not an answer>>\x01\xfe\xff", 20));
                break;
            case BackendFault::Kind::Truncate:
                reply = Route(request);
                // Status and headers stay as they were; only the body shrinks, rounded down, so
                // 101 bytes become 50.
                reply.body.resize(reply.body.size() / 2);
                break;
            case BackendFault::Kind::Delay:
                // A false result means the wait was cut short by the server stopping. This return
                // skips the callback below.
                if (!server_->SleepFor(fault->delay)) return Plain(503, "stopping");
                reply = Route(request);
                break;
        }
    } else {
        reply = Route(request);
    }
    // The callback is copied under the lock and called after its release, so it may itself call
    // SetFault or OnRequest without a deadlock.
    RequestCallback callback;
    {
        std::lock_guard lock(mutex_);
        callback = onRequest_;
    }
    if (callback) callback(request.method, request.path, reply.drop ? 0 : reply.status);
    return reply;
}

// The first match wins: fixed paths, then the services in turn, each of which returns nothing for
// a path it does not handle, and the static files last. HEAD is routed as GET, and another method
// that nothing claims gets a 404.
HttpServerReply Backend::Route(const HttpServerRequest& request) {
    const std::string& path = request.path;
    bool get = request.method == "GET" || request.method == "HEAD";
    for (auto base : paths::kSettingsBases) {
        for (int platform : kPlatforms) {
            if (path == std::string(base) + "/" + std::to_string(platform)) {
                return get ? Settings(request) : Plain(405, "GET only");
            }
        }
    }
    if (path == paths::kProbe) {
        // A public web page as the probe expects one: its type named early in the document.
        return get ? HttpServerReply::Text(200,
                                           "<!DOCTYPE html><html itemscope itemtype=\"https://schema.org/WebPage\">"
                                           "<head><title>Ruvo</title></head><body></body></html>",
                                           "text/html; charset=utf-8")
                   : Plain(405, "GET only");
    }
    if (path == paths::kAuthenticate) return request.method == "POST" ? Authenticate(request) : Plain(405, "POST only");
    // Document hands the same prefix to LocaleOf, so the two must change together or every
    // catalogue request becomes a 404.
    if (path.starts_with(paths::kCatalogue)) return get ? Document(request, true) : Plain(405, "GET only");
    if (path.starts_with(std::string(paths::kFrontPage) + "/")) {
        return get ? Document(request, false) : Plain(405, "GET only");
    }
    if (path == paths::kSupportRequests) return request.method == "POST" ? Support(request) : Plain(405, "POST only");
    if (path == "/maps/api/place/autocomplete/json") return get ? PlacesAutocomplete(request) : Plain(405, "GET only");
    if (path == "/maps/api/place/details/json") return get ? PlacesDetails(request) : Plain(405, "GET only");
    if (auto reply = salesOrder_->Route(request)) return std::move(*reply);
    if (auto reply = retail_->Route(request)) return std::move(*reply);
    if (auto reply = visualSearch_->Route(request)) return std::move(*reply);
    if (auto reply = furnishing_->Route(request)) return std::move(*reply);
    return get ? Static(request) : Plain(404, "Not Found");
}

// A ticket as the support SDK files it: the run's ids as headers, a JSON body with a subject and tags.
HttpServerReply Backend::Support(const HttpServerRequest& request) {
    if (request.Header("X-Support-App-Id") != supportAppId_ ||
        request.Header("X-Support-Client-Id") != supportClientId_)
        return Plain(401, "Unauthorized");
    // Parsing only proves that the body is a ticket; the text is stored just as it came.
    auto ticket = platform::FromJson<platform::SupportTicket>(request.body);
    if (!ticket) return Plain(400, "not a ticket");
    size_t id = 0;
    {
        std::lock_guard lock(mutex_);
        supportRequests_.push_back(request.body);
        // The count after the insertion serves as the id, so the first ticket is 1. It is read
        // under the same lock, so two tickets arriving together cannot share an id.
        id = supportRequests_.size();
    }
    return HttpServerReply::Text(201, "{\"request\":{\"id\":" + std::to_string(id) + "}}", "application/json");
}

std::string Backend::SupportAuthResource() const {
    std::string text = BaseUrl() + std::string(paths::kSupport) + ";" + supportAppId_ + ";" + supportClientId_;
    return platform::Cipher::Base64Encode(platform::AsBytes(text));
}

std::vector<std::string> Backend::SupportRequests() const {
    std::lock_guard lock(mutex_);
    return supportRequests_;
}

// The cookie proves that the sender has the run's password and salt: under another key the result
// will hardly decipher into a time of the right form.
bool Backend::CookieIsValid(const HttpServerRequest& request) const {
    std::string cookie = request.Header("X-Cookie");
    if (cookie.empty()) return false;
    auto time = cipher_->Decrypt(cookie);
    return time && IsCookieTime(*time);
}

HttpServerReply Backend::Settings(const HttpServerRequest& request) {
    if (!CookieIsValid(request)) return Plain(401, "Unauthorized");
    // Works on a copy, because settings_ is shared by the server's threads without a lock and only
    // the versions differ from request to request.
    wire::RuvoSettings settings = settings_;
    {
        std::lock_guard lock(mutex_);
        for (auto& locale : settings.Locales) {
            std::string key = locale.LocaleName;
            for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // at throws for a missing key, so every locale in the settings needs a market whose
            // key is its lower-case name.
            locale.DataVersion = dataVersions_.at(key);
        }
    }
    return Plain(200, cipher_->Encrypt(platform::ToJson(settings)));
}

// A body that does not decipher or has the wrong layout is a 400, a wrong key a 401. The token is
// stored before the reply is made, so the client can use it at once, and earlier tokens stay
// valid.
HttpServerReply Backend::Authenticate(const HttpServerRequest& request) {
    if (!CookieIsValid(request)) return Plain(401, "Unauthorized");
    auto body = cipher_->Decrypt(request.body);
    if (!body) return Plain(400, "Bad Request");
    auto key = AuthKey(*body);
    if (!key) return Plain(400, "Bad Request");
    if (*key != settings_.APIKey) return Plain(401, "Unauthorized");
    wire::TokenObj token{RandomHex(40)};
    {
        std::lock_guard lock(mutex_);
        tokens_.insert(token.Token);
    }
    return Plain(200, cipher_->Encrypt(platform::ToJson(token)));
}

HttpServerReply Backend::Document(const HttpServerRequest& request, bool catalogue) {
    std::string locale = catalogue ? LocaleOf(request.path, paths::kCatalogue, true)
                                   : LocaleOf(request.path, std::string(paths::kFrontPage) + "/", false);
    // The path is judged before the token, so a malformed one is a 404 even without a token, while
    // an unknown market shows as 404 only to a client with a valid one.
    if (locale.empty()) return Plain(404, "Not Found");
    {
        std::lock_guard lock(mutex_);
        if (!tokens_.count(request.Header("Token"))) return Plain(401, "Unauthorized");
    }
    for (char& c : locale) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = answers_.find(locale);
    if (it == answers_.end()) return Plain(404, "Not Found");
    return HttpServerReply::Text(200, catalogue ? it->second.catalogue : it->second.frontPage,
                                 "application/json; charset=utf-8");
}

// Files are made under staticMutex_, so simultaneous first requests make one only once, though
// other static requests wait meanwhile. The shared pointer lets the body be copied after the lock
// is released.
HttpServerReply Backend::Static(const HttpServerRequest& request) {
    std::shared_ptr<const Served> served;
    {
        std::lock_guard lock(staticMutex_);
        auto it = static_.find(request.path);
        if (it == static_.end() && !options_.cataloguePictures.empty() &&
            request.path.starts_with(options_.cataloguePictures) &&
            (request.path.ends_with(".jpg") || request.path.ends_with(".png")))
            it = static_.emplace(request.path, StaticEntry{BackendData::NamedTile(request.path), nullptr}).first;
        if (it == static_.end()) return Plain(404, "Not Found");
        if (!it->second.served) {
            auto bytes = it->second.recipe.make();
            // served stays null after a failure, so the next request tries the recipe again.
            if (!bytes) return Plain(500, bytes.error().message);
            // Has to come before the Served value below, which moves the bytes away.
            std::string etag = ETag(bytes.value());
            it->second.served = std::make_shared<const Served>(
                Served{it->second.recipe.contentType, std::move(bytes.value()), std::move(etag)});
        }
        served = it->second.served;
    }
    std::string ifNoneMatch = request.Header("If-None-Match");
    // If-None-Match takes precedence, and the date counts only without it, as HTTP prescribes.
    // Searching for the tag inside the header also finds it in a list or behind a "W/" mark. The
    // date must equal lastModified_ exactly; a later one is not fresh.
    bool fresh = !ifNoneMatch.empty() ? ifNoneMatch.find(served->etag) != std::string::npos || ifNoneMatch == "*"
                                      : request.Header("If-Modified-Since") == lastModified_;
    HttpServerReply reply;
    // no-cache lets the app keep the file but makes it ask each time, which is what the 304 below
    // answers without a body.
    reply.headers = {{"ETag", served->etag}, {"Last-Modified", lastModified_}, {"Cache-Control", "no-cache"}};
    if (fresh) {
        reply.status = 304;
        return reply;
    }
    reply.status = 200;
    reply.headers.emplace_back("Content-Type", served->contentType);
    reply.body.assign(served->bytes.begin(), served->bytes.end());
    return reply;
}

}  // namespace sim
