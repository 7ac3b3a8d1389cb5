// The retail-item information service: item and generic-product records per market. The records are
// written by hand from the demo data, element by element, as the retailer's service writes them, so the
// app's readers meet a wire form they did not make themselves.

#include "sim/BackendRetail.h"

#include "platform/Json.h"
#include "platform/Xml.h"
#include "sim/BackendRetailTexts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace sim {
namespace retail {

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// the negative values a plain char can hold in UTF-8 text. The record writers use it to turn the
// country code back into its path form, "US" to "us".
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Writes one code point as one to four bytes: the lead byte holds the top bits, and each further
// byte holds six bits behind the 0x80 mark. For 214 (0xD6) the second branch gives 0xC0 | 3 = 0xC3
// and 0x80 | 0x16 = 0x96. The upper limit is not tested here; Decoded keeps cp below 0x110000.
static void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The catalogue's names may hold decimal character references; this service sends the characters.
std::string Decoded(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        size_t end = name.find(';', i);
        if (name.compare(i, 2, "&#") == 0 && end != std::string::npos && end > i + 2) {
            uint32_t cp = 0;
            // The number must fill the whole span up to the ";". So "&#214;" is replaced, while
            // "&#x41;", "&#12a;", zero and values from 0x110000 up fail the test below and are
            // copied character by character as they stand.
            auto [stop, ec] = std::from_chars(name.data() + i + 2, name.data() + end, cp);
            if (ec == std::errc() && stop == name.data() + end && cp > 0 && cp < 0x110000) {
                AppendUtf8(out, cp);
                // Leaves i on the ";" so that the loop's own ++i goes on with the character after
                // it.
                i = end;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

std::string Centimetres(float mm) {
    char text[32];
    // Rounds to whole millimetres, a tenth of a centimetre: 14.6 gives 1.5. This has to come
    // before the test for a whole number, so that 2039.8 is written "204 cm" and not "204.0 cm".
    double cm = std::round(mm / 10.0 * 10) / 10;
    std::snprintf(text, sizeof text, cm == std::floor(cm) ? "%.0f cm" : "%.1f cm", cm);
    return text;
}

std::string Amount(double value, int decimals) {
    char text[64];
    // std::to_chars ignores the locale, which keeps the "." in every market. 49.9 with 2 decimals
    // gives "49.90" and 1299 with 0 gives "1299". A negative count of decimals is taken as 0, and
    // a value too long for the buffer gives "0".
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, std::max(0, decimals));
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

}  // namespace retail

namespace {

using engine::ErrorKind;
using engine::MakeError;
using platform::XmlOut;
using retail::Amount;
using retail::Centimetres;
using retail::Decoded;
using retail::Lower;

// Appended directly to keys_.namespaceRoot. It begins with a slash, so the root is expected
// without one at its end.
constexpr std::string_view kItemNamespace = "/cem/qorb/RetailItemCommunicationService/2.0/";
constexpr std::string_view kGenericNamespace = "/cem/qorb/GenericProductCommunicationService/1.0/";
// Used on both sides of a request: Retail compares the accept header with it by exact equality,
// and the reply is made with the same string. Generic products use 1.0, items 2.0.
constexpr std::string_view kAcceptV1 = "application/vnd.ruvo.qorb+xml; version=1.0";
constexpr std::string_view kAcceptV2 = "application/vnd.ruvo.qorb+xml; version=2.0";
constexpr std::string_view kDocs = "https://shop.ruvo.example/docs/";

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Inches(float mm) {
    static const char* kQuarters[] = {"", " \xC2\xBC", " \xC2\xBD", " \xC2\xBE"};
    // Rounds to the nearest quarter inch: 600 mm is 94.49 quarters, so 94, which makes 23 whole
    // inches, and the remainder 2 picks the third entry of the table. The measure must not be
    // negative, because the remainder is an index.
    long quarters = std::lround(mm / 25.4 * 4);
    std::string text = std::to_string(quarters / 4) + kQuarters[quarters % 4] + " \"";
    return text;
}

// Appends one leaf element. Elements are added in the order of the calls, so moving a call moves
// the element within the record.
void Elem(XmlOut& parent, std::string_view name, const std::string& text) {
    parent.Child(name).Text(text);
}

// The language and country a record is written for, and the market's unit key.
void MarketContext(XmlOut& root, const std::string& lang, const std::string& country) {
    XmlOut context = root.Child("GlobalisationContext");
    Elem(context, "LanguageCodeIso", lang);
    Elem(context, "CountryCodeIso", country);
    // A sibling of GlobalisationContext, not a child of it. The country is written as given, so
    // callers pass it in upper case.
    XmlOut unit = root.Child("ClassUnitKey");
    Elem(unit, "ClassType", "GR");
    Elem(unit, "ClassUnitType", "RU");
    Elem(unit, "ClassUnitCode", country);
}

// Searches depth first. On success `path` holds the categories from the top level down to the
// match, the match included, so a size of 1 means a top category. On failure each push has been
// undone and `path` is as it was. The pointers lead into `tree` and live no longer than it does.
const CategorySource* FindCategory(const std::vector<CategorySource>& tree, int id,
                                   std::vector<const CategorySource*>& path) {
    for (const auto& c : tree) {
        path.push_back(&c);
        if (c.Id == id) return &c;
        if (const auto* found = FindCategory(c.Children, id, path)) return found;
        path.pop_back();
    }
    return nullptr;
}

// "us/en/catalog/items/ART,30412286" and the like: the market, and what follows the language.
const MarketSource* MarketOfPath(const BackendData& data, std::string_view& rest) {
    // For the example above, first is 2 and second is 5: the country is "us", the language "en",
    // and the market is looked up as "en-us".
    auto first = rest.find('/');
    auto second = first == std::string_view::npos ? first : rest.find('/', first + 1);
    if (second == std::string_view::npos) return nullptr;
    std::string country(rest.substr(0, first)), language(rest.substr(first + 1, second - first - 1));
    // Leaves "catalog/items/ART,30412286" for the caller. This happens before the lookup, so
    // `rest` is shortened even when no market is found; it stays untouched only when a slash is
    // missing.
    rest.remove_prefix(second + 1);
    return data.FindMarket(language + "-" + country);
}

HttpServerReply Text(int status, std::string body) {
    return HttpServerReply::Text(status, std::move(body));
}

HttpServerReply Xml(std::string body, std::string_view version) {
    return HttpServerReply::Text(200, std::move(body), std::string(version));
}

}  // namespace

// An unreadable file gives NotFound; text that does not parse, or that lacks something a product
// needs, gives Parse with the reason. No service exists until all checks have passed.
engine::Result<std::unique_ptr<RetailService>> RetailService::Load(const std::filesystem::path& dataFolder,
                                                                   const BackendData& data, std::string baseUrl,
                                                                   RetailKeys keys) {
    std::ifstream in(dataFolder / "retail.json", std::ios::binary);
    if (!in) return MakeError(ErrorKind::NotFound, "demo data: cannot read retail.json");
    std::string text(std::istreambuf_iterator<char>(in), {});
    auto texts = platform::FromJson<RetailTexts>(text);
    if (!texts) return MakeError(ErrorKind::Parse, "retail.json: " + texts.error().message);
    // Checks the keys that ItemXml later looks up with at(), so a gap in the texts shows up at
    // start and not as an exception while a request is answered. A product without a model is
    // checked under its family's material.
    for (const auto& p : data.catalogue().Products) {
        if (!texts->FamilyOf(p)) return MakeError(ErrorKind::Parse, "retail.json: no family for type " + p.Type);
        std::string material = texts->MaterialOf(p);
        if (!texts->Materials.count(material) || !texts->Care.count(material)) {
            return MakeError(ErrorKind::Parse, "retail.json: no materials or care for " + material);
        }
    }
    // The constructor is private, so std::make_unique cannot reach it and the object is made with
    // new.
    return std::unique_ptr<RetailService>(new RetailService(data, std::move(baseUrl), std::move(keys),
                                                            std::make_unique<RetailTexts>(std::move(texts.value()))));
}

// `data` is kept as a reference, not copied, so it must outlive the service.
RetailService::RetailService(const BackendData& data, std::string baseUrl, RetailKeys keys,
                             std::unique_ptr<RetailTexts> texts)
    : data_(data), baseUrl_(std::move(baseUrl)), keys_(std::move(keys)), texts_(std::move(texts)) {}

// Defined here because the header only declares RetailTexts, and the unique_ptr to it needs the
// complete type to destroy it.
RetailService::~RetailService() = default;

// Accepts the retail path at the root or below "/markets/<segment>". For
// "/markets/us/retail/qorb/us/en/..." both forms hand "us/en/..." to Retail, which takes the
// market from there and not from the segment. An empty result means the path belongs to another
// service, which differs from a 404 reply.
std::optional<HttpServerReply> RetailService::Route(const HttpServerRequest& request) const {
    std::string_view path = request.path;
    if (path.starts_with(paths::kRetail)) return Retail(request, path.substr(paths::kRetail.size()));
    if (!path.starts_with(paths::kMarkets)) return std::nullopt;
    std::string_view rest = path.substr(paths::kMarkets.size());
    auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    // Keeps the slash, since both path constants compared with it begin with one.
    std::string_view below = rest.substr(slash);
    if (below.starts_with(paths::kRetail)) return Retail(request, below.substr(paths::kRetail.size()));
    if (below == paths::kTurkeyProduct) {
        const MarketSource* market = data_.FindMarket(rest.substr(0, slash));
        // Only a market with service type 3 has this product service. The test comes before the
        // method test, so another market gets 404 for a GET as well as for a POST.
        if (!market || market->ServiceType != 3) return Text(404, "Not Found");
        if (request.method != "POST") return Text(405, "POST only");
        return TurkeyProduct(request);
    }
    return std::nullopt;
}

// The order of the checks decides the status: wrong method 405, wrong keys 401 whatever the path,
// unknown market or record kind 404, and wrong accept header 406. The record itself is looked up
// last.
HttpServerReply RetailService::Retail(const HttpServerRequest& request, std::string_view rest) const {
    if (request.method != "GET") return Text(405, "GET only");
    if (request.Header("consumer") != keys_.consumer || request.Header("contract") != keys_.contract) {
        return Text(401, "Unauthorized");
    }
    // Also cuts country and language off `rest`; the prefix tests below rely on that.
    const MarketSource* market = MarketOfPath(data_, rest);
    if (!market) return Text(404, "Not Found");
    constexpr std::string_view kItems = "catalog/items/", kGeneric = "catalog/genericproducts/";
    if (rest.starts_with(kItems)) {
        if (request.Header("accept") != kAcceptV2) return Text(406, "Not Acceptable");
        return Item(*market, rest.substr(kItems.size()));
    }
    if (rest.starts_with(kGeneric)) {
        if (request.Header("accept") != kAcceptV1) return Text(406, "Not Acceptable");
        return GenericProduct(*market, rest.substr(kGeneric.size()));
    }
    return Text(404, "Not Found");
}

HttpServerReply RetailService::Item(const MarketSource& market, std::string_view id) const {
    auto comma = id.find(',');
    if (comma == std::string_view::npos) return Text(404, "Not Found");
    // "ART,30412286" splits into type "ART" and number "30412286". Both must match the same
    // product, so the right number under the wrong type is a 404.
    std::string_view type = id.substr(0, comma), gid = id.substr(comma + 1);
    for (const auto& p : data_.catalogue().Products) {
        if (p.Gid == gid && p.Kind == type) {
            auto xml = ItemXml(p, market);
            if (xml) return Xml(std::move(*xml), kAcceptV2);
        }
    }
    return Text(404, "Not Found");
}

// Builds the record from three sources: the product and its categories from the catalogue, texts
// from the product's family and material, and price and pictures from the wire product. Texts are
// taken in the market's language, apart from the few fields that are global or fixed English. No
// result means the product's type has no family.
std::optional<std::string> RetailService::ItemXml(const ProductSource& p, const MarketSource& market) const {
    const FamilySource* family = texts_->FamilyOf(p);
    if (!family) return std::nullopt;
    const std::string& lang = market.Language;
    // Takes what follows the "-" of the key: "en-us" gives "US". Without a "-", npos + 1 wraps to
    // 0 and the whole key is taken.
    std::string country = Upper(market.Key().substr(market.Key().find('-') + 1));
    // Price and image addresses are read from here and not worked out again, so the record agrees
    // with the product WireProduct makes for the same market.
    wire::Product w = data_.WireProduct(p, market, baseUrl_);
    std::string material = texts_->MaterialOf(p);
    auto type = data_.catalogue().Types.find(p.Type);
    std::string typeName = type->second.Get(lang), typeNameEn = type->second.Get("en");
    std::string name = Decoded(p.Name);
    bool spr = p.Kind == "SPR";

    platform::XmlWriteDocument doc;
    std::string ns = keys_.namespaceRoot + std::string(kItemNamespace);
    XmlOut root = doc.Root("ns2:RetailItemComm");
    root.Attribute("xmlns:ns2", ns);
    Elem(root, "ItemNo", p.Gid);
    Elem(root, "ItemNoGlobal", p.Gid);
    Elem(root, "ItemType", p.Kind);
    Elem(root, "ProductName", name);
    Elem(root, "ProductNameGlobal", name);
    Elem(root, "ProductTypeName", typeName);
    Elem(root, "ProductTypeNameGlobal", typeNameEn);
    Elem(root, "ValidDesignText", p.Design.Get(lang));
    // Selling online needs a market with e-commerce and an active product; OnlineRange below
    // depends on the product alone.
    Elem(root, "OnlineSellable", market.Ecommerce && p.Active ? "true" : "false");
    Elem(root, "OnlineRange", p.Active ? "true" : "false");
    Elem(root, "BreathTakingItem", "false");
    Elem(root, "ItemUnitCode", p.Unit);
    // A combination (SPR) counts the packages of all its parts: 2 packages per part and 3 parts
    // make 6. The lower bound of 1 keeps the family's own count when no parts are listed.
    int packages =
        spr ? family->Packages * static_cast<int>(std::max<size_t>(1, family->SprParts.size())) : family->Packages;
    Elem(root, "ItemNumberOfPackages", std::to_string(packages));
    Elem(root, "AssemblyCode", family->NoAssembly ? "N" : "Y");
    Elem(root, "DesignerNameComm", family->Designer);
    MarketContext(root, lang, country);

    XmlOut price = root.Child("RetailItemCommPriceList").Child("RetailItemCommPrice");
    Elem(price, "RetailPriceType", "RegularSalesUnitPrice");
    Elem(price, "Price", Amount(w.Price, market.Decimals));
    // Takes the price as including 20 percent tax, with the same rate for every market: 120 gives
    // 100.
    Elem(price, "PriceExclTax", Amount(w.Price / 1.2, market.Decimals));
    Elem(price, "CurrencyCode", market.Currency);

    XmlOut images = root.Child("RetailItemImageList");
    for (const auto& image : w.ImageUrls) {
        XmlOut item = images.Child("RetailItemImage");
        // The end of the file name is the only sign of a room picture; it decides both the width
        // and the image type below.
        bool room = image.Url.ends_with("-room.png");
        Elem(item, "ImageUsage", "INTERNET");
        Elem(item, "ImageSize", "S4");
        Elem(item, "ImageUrl", image.Url);
        Elem(item, "ImageWidth", room ? "384" : "256");
        Elem(item, "ImageHeight", "256");
        Elem(item, "ImageAltText", name + ", " + p.Design.Get(lang));
        Elem(item, "SortNo", std::to_string(image.SortNr));
        Elem(item, "ImageType", room ? "CONTEXT_PICTURE" : "PICTURE_SINGLE");
    }

    XmlOut group = root.Child("AttributeGroupList").Child("AttributeGroup");
    Elem(group, "GroupName", "PRODUCT_INFORMATION");
    XmlOut attribute = group.Child("AttributeList").Child("Attribute");
    Elem(attribute, "Name", "COLOUR");
    Elem(attribute, "Value", p.Design.Get(lang));

    XmlOut benefits = root.Child("RetailItemCustomerBenefitList");
    for (size_t i = 0; i < family->Benefits.size(); ++i) {
        XmlOut item = benefits.Child("RetailItemCustomerBenefit");
        Elem(item, "CustomerBenefitText", family->Benefits[i].Get(lang));
        Elem(item, "SortNo", std::to_string(i + 1));
    }
    XmlOut goodToKnow = root.Child("RetailItemGoodToKnowList").Child("RetailItemGoodToKnow");
    Elem(goodToKnow, "GoodToKnowTypeNameEn", "Assembly and installation");
    Elem(goodToKnow, "GoodToKnowText", family->GoodToKnow.Get(lang));
    Elem(goodToKnow, "SortNo", "1");
    XmlOut environment = root.Child("RetailItemCustomerEnvironmentList").Child("RetailItemCustomerEnvironment");
    Elem(environment, "SortNo", "1");
    XmlOut environmentText = environment.Child("RetailItemEnvironmentTextList").Child("RetailItemEnvironmentText");
    Elem(environmentText, "EnvironmentText", family->Environment.Get(lang));
    Elem(environmentText, "SortNo", "1");

    XmlOut customerMaterial = root.Child("RetailItemCustomerMaterialList").Child("RetailItemCustomerMaterial");
    Elem(customerMaterial, "SortNo", "1");
    XmlOut parts = customerMaterial.Child("RetailItemPartMaterialList");
    // Load has checked this key for the catalogue's products. For a product from elsewhere with an
    // unknown material, at() throws.
    const auto& materials = texts_->Materials.at(material);
    for (size_t i = 0; i < materials.size(); ++i) {
        XmlOut item = parts.Child("RetailItemPartMaterial");
        Elem(item, "PartText", materials[i].Part.Get(lang));
        Elem(item, "MaterialText", materials[i].Material.Get(lang));
        Elem(item, "SortNo", std::to_string(i + 1));
    }
    XmlOut longBenefit = root.Child("RetailItemLongBenefitList").Child("RetailItemLongBenefit");
    Elem(longBenefit, "LongBenefitSubject", "DESIGN");
    Elem(longBenefit, "LongBenefitHeader", name);
    Elem(longBenefit, "LongBenefitName", typeName);
    Elem(longBenefit, "LongBenefitText", family->LongBenefit.Get(lang));

    // Size holds width, height and depth in that order, in millimetres, as Centimetres and Inches
    // expect.
    const float width = p.Size[0], height = p.Size[1], depth = p.Size[2];
    XmlOut packageList = root.Child("RetailItemCommPackageMeasureList");
    int sort = 1;
    // `sort` is captured by reference and runs on across packages: the first gets SortNo 1 to 3,
    // the second 4 to 6. ConsumerPackNumber tells which package a measure belongs to.
    auto package = [&](const std::string& kind, const std::string& metric, const std::string& imperial, int number) {
        XmlOut item = packageList.Child("RetailItemCommPackageMeasure");
        Elem(item, "PackageMeasureType", kind);
        Elem(item, "PackageMeasureTextMetric", metric);
        Elem(item, "PackageMeasureTextImperial", imperial);
        Elem(item, "SortNo", std::to_string(sort++));
        Elem(item, "ConsumerPackNumber", std::to_string(number));
    };
    // Describes at most two packages, even when ItemNumberOfPackages is higher. With a count of 0
    // the loop does not run, so the division below never meets zero.
    for (int n = 1; n <= std::min(packages, 2); ++n) {
        // The height is shared among all packages, but none is thinner than 30 mm. With 3
        // packages, a height of 2020 gives "67.3 cm" each, and a height of 50 gives "3 cm". Width
        // and length get fixed allowances: a width of 800 makes 800 * 0.6 + 40 = 520, "52 cm".
        float share = 1.0f / static_cast<float>(packages);
        package("WIDTH", Centimetres(width * 0.6f + 40), Inches(width * 0.6f + 40), n);
        package("HEIGHT", Centimetres(std::max(30.0f, height * share)), Inches(std::max(30.0f, height * share)), n);
        package("LENGTH", Centimetres(depth + 60), Inches(depth + 60), n);
    }

    XmlOut measures = root.Child("RetailItemCommMeasureList");
    const std::pair<const char*, float> kMeasures[] = {{"Width", width}, {"Height", height}, {"Depth", depth}};
    for (size_t i = 0; i < std::size(kMeasures); ++i) {
        XmlOut item = measures.Child("RetailItemCommMeasure");
        Elem(item, "ItemMeasureTypeName", texts_->Measure(kMeasures[i].first, lang));
        Elem(item, "ItemMeasureTextMetric", Centimetres(kMeasures[i].second));
        Elem(item, "ItemMeasureTextImperial", Inches(kMeasures[i].second));
        Elem(item, "SortNo", std::to_string(i + 1));
    }

    // For other kinds, or a combination without parts, the child list is left out altogether, not
    // written empty.
    if (spr && !family->SprParts.empty()) {
        XmlOut children = root.Child("RetailItemCommChildList");
        // The part's position replaces the first digit of the combination's number: for "30412286"
        // the parts are "10412286", "20412286" and so on. The length stays the same up to nine
        // parts.
        for (size_t i = 0; i < family->SprParts.size(); ++i) {
            // The parts' article numbers follow the combination's, as the service numbers them.
            std::string partNo = std::to_string(i + 1) + p.Gid.substr(1);
            XmlOut child = children.Child("RetailItemCommChild");
            Elem(child, "Quantity", "1");
            Elem(child, "ItemNo", partNo);
            Elem(child, "ItemNoGlobal", partNo);
            Elem(child, "ItemType", "ART");
            Elem(child, "ItemUrl",
                 baseUrl_ + std::string(paths::kRetail) + Lower(country) + "/" + lang + "/catalog/items/ART," + partNo);
            Elem(child, "ProductName", name);
            Elem(child, "ProductNameGlobal", name);
            Elem(child, "ProductTypeName", family->SprParts[i].Get(lang));
            // The count for one part; over all parts these add up to the root's
            // ItemNumberOfPackages.
            Elem(child, "ItemNumberOfPackages", std::to_string(family->Packages));
            XmlOut childPackage = child.Child("RetailItemCommPackageMeasureList").Child("RetailItemCommPackageMeasure");
            Elem(childPackage, "PackageMeasureType", "WIDTH");
            // Has no 40 mm allowance, unlike the package list above: a width of 800 gives "48 cm"
            // here.
            Elem(childPackage, "PackageMeasureTextMetric", Centimetres(width * 0.6f));
            Elem(childPackage, "PackageMeasureTextImperial", Inches(width * 0.6f));
            Elem(childPackage, "SortNo", "1");
            Elem(childPackage, "ConsumerPackNumber", "1");
            XmlOut childAttachment = child.Child("RetailItemCommAttachmentList").Child("RetailItemCommAttachment");
            Elem(childAttachment, "AttachmentType", "ASSEMBLY_INSTRUCTION");
            Elem(childAttachment, "AttachmentUrl", std::string(kDocs) + "assembly/" + partNo + ".pdf");
            Elem(childAttachment, "SortNo", "1");
        }
    }

    XmlOut catalogRef = root.Child("CatalogRefList").Child("CatalogRef");
    XmlOut catalog = catalogRef.Child("Catalog");
    Elem(catalog, "CatalogId", "functional");
    Elem(catalog, "CatalogName", "Products");
    Elem(catalog, "CatalogUrl", "https://shop.ruvo.example/" + market.ShopPath + "/cat/");
    XmlOut elements = catalogRef.Child("CatalogElementList");
    for (int id : p.Categories) {
        // Must start empty for each id, because its size tells a top category from a sub-category
        // below. Ids that are not in the tree are skipped.
        std::vector<const CategorySource*> path;
        const CategorySource* category = FindCategory(data_.catalogue().Categories, id, path);
        if (!category) continue;
        XmlOut element = elements.Child("CatalogElement");
        Elem(element, "CatalogElementId", category->Key);
        Elem(element, "CatalogElementType", path.size() == 1 ? "TOP_CATEGORY" : "SUB_CATEGORY");
        Elem(element, "CatalogElementName", category->Name.Get(lang));
        Elem(element, "CatalogElementUrl", "https://shop.ruvo.example/" + market.ShopPath + "/cat/" + category->Key);
        Elem(element, "preferredImageType", "FUNCTIONAL");
    }

    XmlOut attachments = root.Child("RetailItemCommAttachmentList");
    // Counts only the attachments written, so SortNo has no gaps: without assembly but with a
    // manual, the manual is 1 and the fact sheet 2.
    int attachmentNo = 1;
    auto attach = [&](const std::string& kind, const std::string& url) {
        XmlOut item = attachments.Child("RetailItemCommAttachment");
        Elem(item, "AttachmentType", kind);
        Elem(item, "AttachmentUrl", url);
        Elem(item, "SortNo", std::to_string(attachmentNo++));
    };
    if (!family->NoAssembly) attach("ASSEMBLY_INSTRUCTION", std::string(kDocs) + "assembly/" + p.Gid + ".pdf");
    if (family->Manual) attach("MANUAL", std::string(kDocs) + "manual/" + p.Gid + ".pdf");
    attach("PRODUCT_FACT_SHEET", std::string(kDocs) + "facts/" + p.Gid + ".pdf");

    // The short size text gives width and depth only; the height appears just in the measure list.
    Elem(root, "ItemMeasureReferenceTextMetric", Centimetres(width) + " x " + Centimetres(depth));
    Elem(root, "ItemMeasureReferenceTextImperial", Inches(width) + " x " + Inches(depth));

    XmlOut relations = root.Child("CatalogElementRelationList");
    // Shared by all series of the product, so SortNo keeps rising from one series to the next. A
    // product that shares two series with this one is written once for each.
    int relevance = 1;
    auto relate = [&](const ProductSource& other, const char* kind) {
        XmlOut item = relations.Child("CatalogElementRelation");
        Elem(item, "CatalogElementRelationType", kind);
        Elem(item, "CatalogElementRelationSemantic", "GOES_WELL_WITH");
        Elem(item, "CatalogElementId", other.Gid);
        Elem(item, "CatalogElementType", other.Kind);
        Elem(item, "CatalogElementName", Decoded(other.Name));
        Elem(item, "CatalogElementUrl",
             baseUrl_ + std::string(paths::kRetail) + Lower(country) + "/" + lang + "/catalog/items/" + other.Kind +
                 "," + other.Gid);
        XmlOut sortRelevance = item.Child("SortRelevanceList").Child("SortRelevance");
        Elem(sortRelevance, "SortNo", std::to_string(relevance++));
        Elem(sortRelevance, "SortType", "RELEVANCE");
    };
    for (const auto& series : data_.catalogue().Series) {
        if (std::find(series.Products.begin(), series.Products.end(), p.Id) == series.Products.end()) continue;
        // Goes through the catalogue and not the series' own list, so relations come in catalogue
        // order and series ids without a product drop out.
        for (const auto& other : data_.catalogue().Products) {
            bool member = std::find(series.Products.begin(), series.Products.end(), other.Id) != series.Products.end();
            if (member && other.Id != p.Id) relate(other, "SERIES_RELATION");
        }
    }

    XmlOut delivery = root.Child("HomeDeliveryAvailability");
    XmlOut lead = delivery.Child("IndicativeLeadTime");
    Elem(lead, "LeadTimeType", "HOME_DELIVERY");
    Elem(lead, "LeadTimeDateTimeUnitType", "DAY");
    // Lead times are fixed: 5 to 10 days for a combination, 2 to 6 for other kinds.
    Elem(lead, "LeadTimeMin", spr ? "5" : "2");
    Elem(lead, "LeadTimeMax", spr ? "10" : "6");
    Elem(lead, "ReliabilityCode", "HIGH");
    // A constant in place of the current time, so that the same data gives the same record and
    // tests can compare it.
    Elem(lead, "UpdateDateTime", "2024-05-06T08:00:00Z");
    Elem(delivery, "IsOutOfStockForHomeDelivery", p.Active ? "false" : "true");
    Elem(delivery, "ApproachingEndDateSale", "false");

    XmlOut careList = root.Child("RetailItemCareInstructionList");
    XmlOut care = careList.Child("RetailItemCareInstruction");
    Elem(care, "CareInstructionHeader", texts_->CareHeader.Get(lang));
    Elem(care, "ProductTypeText", typeName);
    Elem(care, "SortNo", "1");
    XmlOut careTexts = care.Child("RetailItemCareInstructionTextList");
    const auto& careSource = texts_->Care.at(material);
    for (size_t i = 0; i < careSource.size(); ++i) {
        XmlOut item = careTexts.Child("RetailItemCareInstructionText");
        Elem(item, "CareInstructionText", careSource[i].Get(lang));
        Elem(item, "SortNo", std::to_string(i + 1));
    }

    platform::XmlWriteOptions options;
    return doc.ToString(options);
}

// Answers for a group of products that differ in design. The group's key selects it, its ids are
// resolved to products, and the members are written both as colour choices and as a plain
// reference list.
HttpServerReply RetailService::GenericProduct(const MarketSource& market, std::string_view key) const {
    const ProductSetSource* group = nullptr;
    for (const auto& g : data_.catalogue().Groups) {
        // The loop does not stop at a match, so with duplicate keys the last group wins.
        if (g.Key == key) group = &g;
    }
    if (!group) return Text(404, "Not Found");
    const std::string& lang = market.Language;
    std::string country = Upper(market.Key().substr(market.Key().find('-') + 1));
    std::vector<const ProductSource*> members;
    // Keeps the order of the group's ids, which decides the first member below; ids without a
    // product are skipped.
    for (const auto& id : group->Products) {
        for (const auto& p : data_.catalogue().Products) {
            if (p.Id == id) members.push_back(&p);
        }
    }
    // Must stay ahead of the members.front() calls, which need at least one member.
    if (members.empty()) return Text(404, "Not Found");
    // Gives an address this service answers itself: Route strips the retail prefix, MarketOfPath
    // reads "us/en", and Item splits the kind and number at the comma.
    auto itemUrl = [&](const ProductSource& p) {
        return baseUrl_ + std::string(paths::kRetail) + Lower(country) + "/" + lang + "/catalog/items/" + p.Kind + "," +
               p.Gid;
    };

    platform::XmlWriteDocument doc;
    XmlOut root = doc.Root("ns2:GenericProductCommunication");
    root.Attribute("xmlns:ns2", keys_.namespaceRoot + std::string(kGenericNamespace));
    Elem(root, "GenericProductNo", std::to_string(group->Id));
    MarketContext(root, lang, country);
    // The first member stands for the whole group: name, type name and, further down, the
    // categories are taken from it.
    Elem(root, "ProductName", Decoded(members.front()->Name));
    Elem(root, "ProductTypeName", data_.catalogue().Types.at(members.front()->Type).Get(lang));

    // Colour is the single criterion. Each member gets a value of its own, so two members with the
    // same design text appear as two values.
    XmlOut criteria = root.Child("GPRCommSelectionCriteriaList").Child("GPRCommSelectionCriteria");
    Elem(criteria, "SelectionCriteriaCode", "COLOUR");
    Elem(criteria, "SelectionCriteriaName", texts_->Colour.Get(lang));
    Elem(criteria, "SortNo", "1");
    XmlOut values = criteria.Child("GPRCommSelectionCriteriaValueList");
    for (const ProductSource* p : members) {
        XmlOut value = values.Child("GPRCommSelectionCriteraValue");
        Elem(value, "SelectionCriteriaValue", p->Design.Get(lang));
        XmlOut ref = value.Child("ItemRefList").Child("ItemRef");
        Elem(ref, "ItemNo", p->Gid);
        Elem(ref, "ItemType", p->Kind);
        Elem(ref, "ItemUrl", itemUrl(*p));
    }
    XmlOut refs = root.Child("GPRCommItemRefList");
    for (const ProductSource* p : members) {
        XmlOut ref = refs.Child("ItemRef");
        Elem(ref, "ItemNo", p->Gid);
        Elem(ref, "ItemType", p->Kind);
        Elem(ref, "ItemUrl", itemUrl(*p));
    }
    XmlOut catalogRef = root.Child("CatalogRefList").Child("CatalogRef");
    XmlOut catalog = catalogRef.Child("Catalog");
    Elem(catalog, "CatalogId", "functional");
    Elem(catalog, "CatalogName", "Products");
    XmlOut elements = catalogRef.Child("CatalogElementList");
    for (int id : members.front()->Categories) {
        std::vector<const CategorySource*> path;
        if (const CategorySource* category = FindCategory(data_.catalogue().Categories, id, path)) {
            XmlOut element = elements.Child("CatalogElement");
            Elem(element, "CatalogElementId", category->Key);
            Elem(element, "CatalogElementType", path.size() == 1 ? "TOP_CATEGORY" : "SUB_CATEGORY");
            Elem(element, "CatalogElementName", category->Name.Get(lang));
        }
    }
    // The type must be the one Retail demanded for generic products, version 1.0.
    return Xml(doc.ToString({}), kAcceptV1);
}

}  // namespace sim
