#pragma once

// The back end's retailer services: the retail-item information service (XML item and generic-product
// records per market, under "/retail/qorb/" and under each market's own base address), the alternative
// JSON product service of the TURKEY market, and the visual-search service (the vendor's token, find with
// a colour matcher over the products' pictures, and result tracking). All answers are made from the demo
// data (catalogue.json and retail.json). Read-only after Load except the visual search's query memory,
// which is locked; any thread.

#include "engine/Result.h"
#include "sim/BackendData.h"
#include "sim/HttpServer.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sim {

namespace paths {
inline constexpr std::string_view kRetail = "/retail/qorb/";
inline constexpr std::string_view kMarkets = "/markets/";
inline constexpr std::string_view kTurkeyProduct = "/api/v0.11/catalog/product";  // below a market's base
inline constexpr std::string_view kVisualSearchToken = "/api/v1/token";
}  // namespace paths

// The per-run values the app must be given as deployment settings, and the keys the settings carry.
struct RetailKeys {
    std::string namespaceRoot;  // the retailer's XML namespace root
    std::string consumer;       // the retail-item client's "consumer" and "contract"
    std::string contract;
    std::string turkeyToken;   // RuvoSettings.TurkeyAPIToken
    std::string clientId;      // RuvoSettings.VisualSearchClientId
    std::string clientSecret;  // RuvoSettings.VisualSearchClientSecret
};

struct RetailTexts;

class RetailService {
public:
    // Reads retail.json and checks that every product type and material has its texts.
    static engine::Result<std::unique_ptr<RetailService>> Load(const std::filesystem::path& dataFolder,
                                                               const BackendData& data, std::string baseUrl,
                                                               RetailKeys keys);
    ~RetailService();

    // The answer for a path of these services, or none for another path.
    std::optional<HttpServerReply> Route(const HttpServerRequest& request) const;

    // The item record of a product for a market, as the service sends it (tests compare with it).
    std::optional<std::string> ItemXml(const ProductSource& product, const MarketSource& market) const;

private:
    RetailService(const BackendData& data, std::string baseUrl, RetailKeys keys, std::unique_ptr<RetailTexts> texts);
    HttpServerReply Retail(const HttpServerRequest& request, std::string_view rest) const;
    HttpServerReply Item(const MarketSource& market, std::string_view id) const;
    HttpServerReply GenericProduct(const MarketSource& market, std::string_view key) const;
    HttpServerReply TurkeyProduct(const HttpServerRequest& request) const;
    std::string TurkeyJson(const ProductSource& product, const MarketSource& market, const std::string& language) const;

    const BackendData& data_;
    std::string baseUrl_;
    RetailKeys keys_;
    std::unique_ptr<RetailTexts> texts_;
};

class VisualSearchService {
public:
    // `sessionToken` tells whether a "Token" was issued by the back end's authentication.
    VisualSearchService(const BackendData& data, std::string baseUrl, RetailKeys keys,
                        std::function<bool(const std::string&)> sessionToken);
    ~VisualSearchService();

    std::optional<HttpServerReply> Route(const HttpServerRequest& request);

    // The corpora the service searches: the markets with visual search, as "en-US".
    const std::set<std::string>& Corpora() const { return corpora_; }

    struct Match {
        const ProductSource* product = nullptr;
        float score = 0;
    };
    // The products ranked by how well their pictures' colours match the crop of `picture`; an error when the
    // picture does not decode or the box is empty.
    engine::Result<std::vector<Match>> Rank(const std::vector<uint8_t>& picture, float x0, float y0, float x1,
                                            float y1);

private:
    struct Histogram;
    HttpServerReply Token(const HttpServerRequest& request) const;
    HttpServerReply Find(const HttpServerRequest& request);
    HttpServerReply Track(const HttpServerRequest& request);
    const std::vector<std::pair<const ProductSource*, std::shared_ptr<Histogram>>>& Thumbnails();

    const BackendData& data_;
    std::string baseUrl_;
    RetailKeys keys_;
    std::function<bool(const std::string&)> sessionToken_;
    std::set<std::string> corpora_;

    std::mutex mutex_;
    std::vector<std::pair<const ProductSource*, std::shared_ptr<Histogram>>> thumbnails_;  // made on first use
    std::map<std::string, std::set<std::string>> queries_;  // query id to the result ids it gave
};

}  // namespace sim
