#pragma once

// The local back end that `zelto demo` and the tests run the app against: the settings service (three
// bases, one per entry of the app's back-end list), authentication, catalogue and front page per market,
// translations, bundles, pictures and privacy archives, all on 127.0.0.1 at a free port. Every answer is
// made from the demo data when the server starts, or on its first request for the pictures and bundles,
// so serving is fast. Settings and authentication answer only requests whose "X-Cookie" deciphers with
// the run's password and salt; catalogue and front page only a "Token" that authentication issued.
// Faults (a status, a dropped connection, garbage, a cut answer, a delay) can be put on any path.
//
// Start and Stop belong to the owning thread; the other calls may come from any thread. Requests are
// served on the server's threads, and OnRequest's callback runs there too. The back end writes no log:
// the keys it holds are never printed.

#include "engine/Result.h"
#include "sim/BackendData.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

class HttpServer;
struct HttpServerRequest;
struct HttpServerReply;
class RetailService;
class VisualSearchService;
class FurnishingService;
class SalesOrderService;
class Hub;
class SharedWorldService;

struct BackendFault {
    enum class Kind { Status, Drop, Garbage, Truncate, Delay };
    Kind kind = Kind::Status;
    int status = 500;
    std::chrono::milliseconds delay{0};  // Delay: wait, then answer as usual
    int times = -1;                      // how many answers it spoils; -1: until cleared

    static BackendFault Status(int status, int times = -1) { return {Kind::Status, status, {}, times}; }
    static BackendFault Dropped(int times = -1) { return {Kind::Drop, 0, {}, times}; }
    static BackendFault Garbage(int times = -1) { return {Kind::Garbage, 200, {}, times}; }
    // The usual answer with its body cut in half.
    static BackendFault Truncated(int times = -1) { return {Kind::Truncate, 200, {}, times}; }
    static BackendFault Delayed(std::chrono::milliseconds delay, int times = -1) {
        return {Kind::Delay, 0, delay, times};
    }
};

struct BackendKeyPair {
    std::string password;
    std::string salt;
};

struct BackendOptions {
    std::filesystem::path dataFolder;  // sim/data
    std::string password;              // the run's payload cipher password and salt
    std::string salt;
    int port = 0;                    // the port to listen on when free; another free one otherwise
    std::optional<int> dataVersion;  // every market's catalogue version instead of the data's
    std::optional<int> appVersion;   // the lowest app build accepted instead of the data's
    bool maintenance = false;        // the settings carry the data's maintenance window
    // Every market's catalogue (the plain JSON, made from the back end's base address) instead of the
    // data's: a large catalogue for the benchmarks. The front page stays the data's.
    std::function<std::string(const std::string& baseUrl)> catalogue;
    // With it, every picture under this path (say "/generated/") is a tile, as the catalogue's addresses
    // name pictures the data does not have.
    std::string cataloguePictures;
    // By path; a path ending in "*" covers every path that starts with the rest.
    std::vector<std::pair<std::string, BackendFault>> faults;
};

class Backend {
public:
    using RequestCallback = std::function<void(const std::string& method, const std::string& path, int status)>;

    explicit Backend(BackendOptions options);
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // Reads the data, listens and makes the answers. An error for unreadable data or no free port.
    engine::Result<void> Start();
    void Stop();
    bool running() const;

    std::string BaseUrl() const;  // "http://127.0.0.1:port"
    int port() const;
    std::vector<std::string> SettingsBaseUrls() const;  // TRUNK, STAGING, PROD
    // The app's built-in resource "backendurls": Base64 of SettingsBaseUrls joined by ";".
    std::string BackendUrlsResource() const;
    // A fresh random password and salt, and the app's built-in resource "kp" made of them.
    static BackendKeyPair MakeKeyPair();
    static std::string KeyPairResource(const BackendKeyPair& pair);
    // The app's built-in resource "retailservice" (the retail services' addresses, namespace root, consumer
    // and contract of this run) and "vstokenhost" (the visual-search vendor's token host), after Start.
    std::string RetailServiceResource() const;
    std::string VisualSearchTokenHostResource() const;
    // The app's built-in resource "reachability": the probe page's address and the probe's time-out.
    std::string ReachabilityResource() const;
    // The app's built-in resource "zendeskauth": Base64 of the support service's address, application id
    // and client id of this run, joined by ";". Tickets are taken only with those two ids as headers.
    std::string SupportAuthResource() const;
    // The map-places stand-in: its address and the one key it answers.
    std::string PlacesAddressResource() const;
    static constexpr const char* kPlacesKey = "demo-places-key";
    // The support tickets taken so far (their JSON bodies), oldest first.
    std::vector<std::string> SupportRequests() const;

    // Called once per answered request with its method, path (no query) and status; 0 for a dropped one.
    void OnRequest(RequestCallback callback);
    void SetFault(std::string path, BackendFault fault);
    void ClearFaults();
    // One market's catalogue version from now on, as a back end that has published a new catalogue.
    void SetDataVersion(std::string_view locale, int version);
    // Every market's catalogue version changes to one tied to this run's port: the catalogue's addresses
    // changed with it, so a catalogue cached from another port is not current.
    void NewCatalogueVersions();

    // The demo data, after Start.
    const BackendData& data() const { return *data_; }

    // The furnishing service's switches (warning, error, escaped answer), after Start.
    FurnishingService& furnishing() { return *furnishing_; }
    // The sales-order service with its sessions and carts, after Start.
    SalesOrderService& salesOrders() { return *salesOrder_; }
    // The signalling hub beside the back end, which the settings name as the signalling address; after
    // Start.
    Hub& hub() const { return *hub_; }
    // The nearby radio and cloud anchors that the phones of every process share ("/nearby/...",
    // "/cloudanchors/..."), after Start.
    SharedWorldService& sharedWorld() const { return *sharedWorld_; }

private:
    struct PayloadCipher;
    struct Served {
        std::string contentType;
        std::vector<uint8_t> bytes;
        std::string etag;
    };
    struct StaticEntry {
        StaticFile recipe;
        std::shared_ptr<const Served> served;  // once made
    };
    struct MarketAnswers {
        std::string catalogue;
        std::string frontPage;
    };

    HttpServerReply Serve(const HttpServerRequest& request);
    HttpServerReply Route(const HttpServerRequest& request);
    HttpServerReply Settings(const HttpServerRequest& request);
    HttpServerReply Authenticate(const HttpServerRequest& request);
    HttpServerReply Document(const HttpServerRequest& request, bool catalogue);
    HttpServerReply Static(const HttpServerRequest& request);
    bool CookieIsValid(const HttpServerRequest& request) const;
    std::optional<BackendFault> TakeFault(const std::string& path);

    BackendOptions options_;
    std::unique_ptr<PayloadCipher> cipher_;
    std::unique_ptr<HttpServer> server_;
    std::optional<BackendData> data_;
    std::atomic<bool> ready_{false};
    std::string lastModified_;

    // Made at start, read-only afterwards.
    wire::RuvoSettings settings_;
    std::map<std::string, MarketAnswers> answers_;  // by lower-case locale

    mutable std::mutex mutex_;
    std::map<std::string, int> dataVersions_;  // by lower-case locale
    std::vector<std::pair<std::string, BackendFault>> faults_;
    std::set<std::string> tokens_;
    RequestCallback onRequest_;

    // The retailer's services (BackendRetail.cpp, BackendVisualSearch.cpp), made at start.
    std::unique_ptr<RetailService> retail_;
    std::unique_ptr<VisualSearchService> visualSearch_;

    std::unique_ptr<Hub> hub_;
    std::unique_ptr<SharedWorldService> sharedWorld_;
    std::string retailConsumer_, retailContract_;
    std::unique_ptr<FurnishingService> furnishing_;  // BackendFurnishing.cpp
    std::unique_ptr<SalesOrderService> salesOrder_;  // BackendSalesOrder.cpp
    std::string supportAppId_, supportClientId_;
    std::vector<std::string> supportRequests_;  // under mutex_
    HttpServerReply Support(const HttpServerRequest& request);
    HttpServerReply PlacesAutocomplete(const HttpServerRequest& request) const;
    // The checkout's address suggestions ("types=address") and a suggestion's place details.
    HttpServerReply PlacesAddresses(const HttpServerRequest& request) const;
    HttpServerReply PlacesDetails(const HttpServerRequest& request) const;

    std::mutex staticMutex_;
    std::map<std::string, StaticEntry> static_;
};

}  // namespace sim
