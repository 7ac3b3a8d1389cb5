// The alternative product service of the TURKEY market: the product as JSON, with its texts as
// paragraphs, written as that service writes them.

#include "sim/BackendRetail.h"

#include "platform/Json.h"
#include "sim/BackendRetailTexts.h"

#include <algorithm>
#include <functional>

namespace sim {
namespace {

using retail::Amount;
using retail::Centimetres;
using retail::Decoded;
using retail::Lower;

constexpr std::string_view kDocs = "https://shop.ruvo.example/docs/";

HttpServerReply Text(int status, std::string body) {
    return HttpServerReply::Text(status, std::move(body));
}

}  // namespace

// The checks run in a fixed order: token, content type, then the product, so a wrong token gives
// 401 whatever else is wrong with the request. The two early refusals are plain text, while an
// unknown product is answered as JSON.
HttpServerReply RetailService::TurkeyProduct(const HttpServerRequest& request) const {
    if (request.Header("token") != keys_.turkeyToken) return Text(401, "Unauthorized");
    // A substring search, so a value that goes on with a charset passes too.
    if (request.Header("Content-Type").find("application/json") == std::string::npos) {
        return Text(415, "Unsupported Media Type");
    }
    std::string spr;
    constexpr std::string_view kParam = "sprCode=";
    std::string_view query = request.query;
    // The parameter counts only when it comes first in the query; otherwise spr stays empty. For
    // "sprCode=123&x=1" the '&' is at 11, and 11 - 8 leaves the three characters "123". Without an
    // '&' the count is npos - 8, which substr cuts to the end of the query.
    if (query.starts_with(kParam)) spr = std::string(query.substr(kParam.size(), query.find('&') - kParam.size()));
    const MarketSource* market = data_.FindMarket("tr-tr");
    for (const auto& p : data_.catalogue().Products) {
        // A missing market ends in the same 404 as an unknown code.
        if (p.Gid == spr && market) {
            return HttpServerReply::Text(200, TurkeyJson(p, *market, Lower(request.Header("lang"))),
                                         "application/json; charset=utf-8");
        }
    }
    return HttpServerReply::Text(404, "{\"message\":\"Product not found\"}", "application/json; charset=utf-8");
}

// Gathers the text lists first, then writes the document from top to bottom: the calls on j set
// the order of the keys. The product's material and type must have entries in their tables, as
// at() throws std::out_of_range for a missing key.
std::string RetailService::TurkeyJson(const ProductSource& p, const MarketSource& market,
                                      const std::string& requested) const {
    const std::string lang = requested.empty() ? market.Language : requested;
    const FamilySource* family = texts_->FamilyOf(p);
    wire::Product w = data_.WireProduct(p, market, baseUrl_);
    // An empty list gives an empty string rather than an empty paragraph.
    auto paragraphs = [](const std::vector<std::string>& items) {
        std::string out;
        for (const auto& item : items) out += "<p>" + item + "</p>";
        return out;
    };
    std::vector<std::string> benefits, materials, care;
    for (const auto& b : family->Benefits) benefits.push_back(b.Get(lang));
    for (const auto& m : texts_->Materials.at(texts_->MaterialOf(p))) {
        materials.push_back(m.Part.Get(lang) + ": " + m.Material.Get(lang));
    }
    for (const auto& c : texts_->Care.at(texts_->MaterialOf(p))) care.push_back(c.Get(lang));
    std::vector<std::string> dimensions = {
        texts_->Measure("Width", lang) + ": " + Centimetres(p.Size[0]),
        texts_->Measure("Height", lang) + ": " + Centimetres(p.Size[1]),
        texts_->Measure("Depth", lang) + ": " + Centimetres(p.Size[2]),
    };
    std::string image = w.ImageUrls.empty() ? std::string() : w.ImageUrls.front().Url;

    platform::JsonWriter j;
    // The helpers below write a key together with its value, so a key is not left without one;
    // objects, arrays and nulls are written on j directly.
    auto text = [&](std::string_view key, const std::string& value) {
        j.Key(key);
        j.String(value);
    };
    auto number = [&](std::string_view key, int64_t value) {
        j.Key(key);
        j.Int(value);
    };
    auto flag = [&](std::string_view key, bool value) {
        j.Key(key);
        j.Bool(value);
    };
    auto variant = [&](const ProductSource& other, int value) {
        j.BeginObject();
        text("text", other.Design.Get(lang));
        number("value", value);
        text("sprCode", other.Gid);
        text("thumbnailPicture", baseUrl_ + std::string(paths::kImages) + "products/" + other.Id + ".png");
        j.EndObject();
    };
    // Lists the colours of every group that holds this product, the product itself included. The
    // order is that of the catalogue, not of the group, and value counts on from one group to the
    // next: two groups of three products give 1 to 6.
    auto units = [&] {
        j.BeginObject();
        j.Key("colors");
        j.BeginArray();
        int value = 1;
        bool grouped = false;
        for (const auto& g : data_.catalogue().Groups) {
            if (std::find(g.Products.begin(), g.Products.end(), p.Id) == g.Products.end()) continue;
            grouped = true;
            for (const auto& other : data_.catalogue().Products) {
                if (std::find(g.Products.begin(), g.Products.end(), other.Id) != g.Products.end()) {
                    variant(other, value++);
                }
            }
        }
        // A product of no group is its own single colour, with value 1.
        if (!grouped) variant(p, value);
        j.EndArray();
        j.Key("sizes");
        j.BeginArray();
        j.BeginObject();
        // A size is width by depth; the height appears only in dimensionsDetail.
        text("text", Centimetres(p.Size[0]) + " x " + Centimetres(p.Size[2]));
        number("value", 1);
        text("sprCode", p.Gid);
        j.EndObject();
        j.EndArray();
        j.Key("quantities");
        j.BeginArray();
        j.EndArray();
        j.EndObject();
    };

    j.BeginObject();
    j.Key("product");
    j.BeginObject();
    number("productCampaignStatus", 0);
    // The id has to start with digits, since stoll throws std::invalid_argument when it finds no
    // number.
    number("id", std::stoll(p.Id));
    text("sprCode", p.Gid);
    flag("isNew", false);
    flag("isELP", false);
    flag("isUTG", false);
    flag("isAssembled", family->NoAssembly);
    flag("isSellable", p.Active);
    flag("isSpr", p.Kind == "SPR");
    number("isLogo", 0);
    flag("isSeries", false);
    text("image1", image);
    for (const char* key : {"image2", "image3", "image4", "image5"}) {
        j.Key(key);
        j.Null();
    }
    text("detail", paragraphs(benefits));
    text("materialDetail", paragraphs(materials));
    text("manualDetail", paragraphs(care));
    text("goodToKnowDetail", "<p>" + family->GoodToKnow.Get(lang) + "</p>");
    text("dimensionsDetail", paragraphs(dimensions));
    number("guarantee", family->Name == "sofas" ? 10 : 0);
    text("firstPrice", Amount(w.Price, market.Decimals));
    text("lastPrice", Amount(w.Price, market.Decimals));
    number("stockCount", p.Active ? 12 : 0);
    // Dropping the last digit gives ids that differ only there the same family: 1234 and 1237 both
    // become 123.
    number("familyId", std::stoll(p.Id) / 10);
    text("family", Decoded(p.Name));
    // A number from 0 to 999 taken from the type's name. Equal types agree within a run, but
    // std::hash promises no equal values between library implementations, so nothing should store
    // it.
    number("functionId", static_cast<int64_t>(std::hash<std::string>{}(p.Type) % 1000));
    text("function", data_.catalogue().Types.at(p.Type).Get(lang));
    number("colorId", 1);
    text("color", p.Design.Get(lang));
    number("sizeId", 1);
    text("size", Centimetres(p.Size[0]) + " x " + Centimetres(p.Size[2]));
    number("styleId", 0);
    j.Key("style");
    j.Null();
    text("energyTypeName", "");
    text("energyClass", "");
    text("energyConsumption", "");
    flag("isCrossPriceVisible", false);
    number("stock", p.Active ? 12 : 0);
    j.Key("storeStocks");
    j.BeginArray();
    // std::pair turns both literals into const char*, which gives the two elements the one type
    // that the braced list needs.
    for (const auto& [code, title] : {std::pair{"IST01", "İstanbul Ümraniye"}, std::pair{"ANK01", "Ankara Çankaya"}}) {
        j.BeginObject();
        text("storeCode", code);
        text("storeTitle", title);
        number("status", p.Active ? 1 : 0);
        j.EndObject();
    }
    j.EndArray();
    j.Key("assemblies");
    if (family->NoAssembly) {
        j.Null();
    } else {
        j.BeginArray();
        j.BeginObject();
        text("url", std::string(kDocs) + "assembly/" + p.Gid + ".pdf");
        j.EndObject();
        j.EndArray();
    }
    // Null inside the product; the colours and sizes go under the same key one level up, beside
    // "product".
    j.Key("productUnits");
    j.Null();
    j.EndObject();
    j.Key("productUnits");
    units();
    j.EndObject();
    return j.Dump();
}

}  // namespace sim
