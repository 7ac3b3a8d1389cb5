/*
 * Loads a folder of demo shop data (markets, catalogue, flags, language texts and privacy pages)
 * and turns it into the records, JSON and XML that a simulated back end serves. BackendData::Load
 * fills one object and stops at the first error; the const methods after it build their answers
 * afresh from that state. CheckCatalogue must pass first, because later code looks up product
 * types and products without testing the result. Language, price and currency come from the market
 * passed in, and served paths get baseUrl in front. The codec at the end reads a text given either
 * once or per language.
 */
#include "sim/BackendData.h"

#include "platform/Cipher.h"

#include "platform/TextEncoding.h"
#include "platform/Xml.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace sim {
namespace {

namespace fs = std::filesystem;
using engine::ErrorKind;
using engine::MakeError;

// Locale names go through here before they are stored or looked up, so "en-GB" and "en-gb" meet.
// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes of UTF-8 text can be.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The result points into the caller's text, so that text must outlive it. Text made of blanks
// alone gives an empty view.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Binary mode keeps the bytes as they are on disk. A carriage return left at the end of a line is
// later removed by Trim in ParseTexts. An empty file gives an empty string, not an error.
engine::Result<std::string> ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return MakeError(ErrorKind::NotFound, "demo data: cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file that cannot be opened keeps the NotFound error from ReadText; one that opens but does not
// fit T gives a Parse error with the file name in front.
template <class T>
engine::Result<T> ReadJsonFile(const fs::path& file) {
    auto text = ReadText(file);
    if (!text) return text.error();
    auto record = platform::FromJson<T>(text.value());
    if (!record) return MakeError(ErrorKind::Parse, file.filename().string() + ": " + record.error().message);
    return record;
}

// "key = text" lines; "#" starts a comment line; "\n" in a text is a line feed; "@base locale" first takes
// every text of another locale's file, which the lines that follow then override.
engine::Result<void> ParseTexts(const std::string& locale, const std::map<std::string, std::string>& files,
                                std::map<std::string, std::vector<TextPair>>& done, std::set<std::string>& busy) {
    // A locale may already have been finished as the base of another one, so the order in which
    // Load visits the files does not matter.
    if (done.count(locale)) return {};
    // busy holds the locales on the current @base chain. If a builds on b and b on a, the second
    // insert of a fails here, which ends the recursion.
    if (!busy.insert(locale).second) return MakeError(ErrorKind::Parse, "languages: @base loop at " + locale);
    std::vector<TextPair> texts;
    // The lookup throws for an unknown name, so callers pass names that exist: Load takes them
    // from the map itself, and @base is checked first.
    std::istringstream lines(files.at(locale));
    std::string line;
    int number = 0;
    // A name that exists keeps its place and gets the new text. With A=1 and B=2 from a base, a
    // line A=3 gives A=3, B=2. The same rule lets the later of two equal keys win.
    auto put = [&](std::string name, std::string text) {
        for (auto& pair : texts) {
            if (pair.name == name) return void(pair.text = std::move(text));
        }
        texts.push_back({std::move(name), std::move(text)});
    };
    while (std::getline(lines, line)) {
        // Counts blank and comment lines as well, so the number in an error is the one an editor
        // shows.
        ++number;
        std::string_view view = Trim(line);
        if (view.empty() || view.front() == '#') continue;
        auto where = [&] { return "languages/" + locale + ".txt:" + std::to_string(number); };
        if (view.starts_with("@base ")) {
            std::string base = Lower(Trim(view.substr(6)));
            if (!files.count(base)) return MakeError(ErrorKind::Parse, where() + ": no file for @base " + base);
            // Fills done for the base, which the next line reads. The base may itself start from
            // another base.
            if (auto ok = ParseTexts(base, files, done, busy); !ok) return ok;
            // Texts are put in file order, so a key set above the @base line takes the base's text
            // if the base has that key.
            for (const auto& pair : done.at(base)) put(pair.name, pair.text);
            continue;
        }
        // Splits at the first equals sign, so a text may contain more of them: "a = b=c" gives the
        // name "a" and the text "b=c".
        auto equals = view.find('=');
        if (equals == std::string_view::npos) return MakeError(ErrorKind::Parse, where() + ": no '='");
        std::string name(Trim(view.substr(0, equals)));
        std::string raw(Trim(view.substr(equals + 1))), text;
        // Backslash and n become one line feed; a backslash before another letter, or at the very
        // end, is kept. Trimming was done before this, so a line feed at either end of the text
        // survives.
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
                text.push_back('\n');
                ++i;
            } else {
                text.push_back(raw[i]);
            }
        }
        if (name.empty()) return MakeError(ErrorKind::Parse, where() + ": empty key");
        put(std::move(name), std::move(text));
    }
    // Off the chain and into done: from here on, other locales can use this list as their base.
    busy.erase(locale);
    done[locale] = std::move(texts);
    return {};
}

// The catalogue data's references must hold, or the app would be tested against a broken back end.
engine::Result<void> CheckCatalogue(const CatalogueSource& c) {
    auto bad = [](std::string what) { return MakeError(ErrorKind::Parse, "catalogue.json: " + std::move(what)); };
    std::set<int> categories;
    // Depth-first walk with its own stack instead of recursion. The pointers lead into c, which
    // does not change meanwhile. Ids must be unique over the whole tree, not just among siblings,
    // because WireCategories keeps its records in a map by id.
    std::vector<const CategorySource*> walk;
    for (const auto& root : c.Categories) walk.push_back(&root);
    while (!walk.empty()) {
        const CategorySource* cat = walk.back();
        walk.pop_back();
        if (!categories.insert(cat->Id).second) return bad("category id " + std::to_string(cat->Id) + " twice");
        for (const auto& child : cat->Children) walk.push_back(&child);
    }
    std::set<std::string> products;
    for (const auto& p : c.Products) {
        auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
        // CatalogueJson turns product ids into numbers with std::stoi, hence digits only. The test
        // for empty is separate because std::all_of is true for an empty range.
        if (p.Id.empty() || !std::all_of(p.Id.begin(), p.Id.end(), digit)) return bad("product id " + p.Id);
        if (!products.insert(p.Id).second) return bad("product " + p.Id + " twice");
        // WireProduct uses the type it finds without testing the lookup, so an unknown type must
        // stop the load here.
        if (!c.Types.count(p.Type)) return bad("product " + p.Id + ": no type " + p.Type);
        // WireProduct reads Size[0], Size[1] and Size[2] for the bounding box, in this order.
        if (p.Size.size() != 3) return bad("product " + p.Id + ": Size needs width, height and depth");
        for (int id : p.Categories) {
            if (!categories.count(id)) return bad("product " + p.Id + ": no category " + std::to_string(id));
        }
    }
    auto known = [&](const std::vector<std::string>& ids, const std::string& owner) -> engine::Result<void> {
        for (const auto& id : ids) {
            if (!products.count(id)) return bad(owner + ": no product " + id);
        }
        return {};
    };
    // The three vectors have the same element type, so one loop over pointers covers them.
    // WireSeries and WireCollections dereference FindProduct for these ids.
    for (const auto* sets : {&c.Series, &c.Collections, &c.Groups}) {
        for (const auto& s : *sets) {
            if (auto ok = known(s.Products, s.Key); !ok) return ok;
        }
    }
    for (const auto& list : c.Lists) {
        for (const auto& item : list.Items) {
            // A list item may do without a product; an id is checked just when one is given.
            if (!item.Product.empty() && !products.count(item.Product)) {
                return bad(list.Name + ": no product " + item.Product);
            }
            if (item.Asset && item.Asset->Size.size() != 3)
                return bad(list.Name + ": an asset Size needs three values");
        }
    }
    // FrontPageJson dereferences FindProduct for the ids of Top5 and Start, so both lists must
    // resolve.
    if (auto ok = known(c.FrontPage.Top5, "FrontPage.Top5"); !ok) return ok;
    return known(c.FrontPage.Start, "FrontPage.Start");
}

// Prints the number, splits it at the point and joins it again with the market's marks. With two
// decimals, "," for Grouping and "." for DecimalMark, 1234.5 becomes "1234.50" and then
// "1,234.50". Without decimals there is no point, and the fraction stays empty.
std::string FormatNumber(double value, const MarketSource& m) {
    char digits[64];
    // A negative precision would count as none given, and printf would then write six decimals;
    // the lower bound of 0 prevents that.
    std::snprintf(digits, sizeof digits, "%.*f", std::max(0, m.Decimals), value);
    std::string text(digits);
    auto point = text.find('.');
    std::string whole = text.substr(0, point), fraction = point == std::string::npos ? "" : text.substr(point + 1);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        // Puts the mark where the digits still to come are a multiple of three. In "1234" that is
        // before the 2, with three left; the test on i keeps "123" from starting with a mark.
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += m.Grouping;
        grouped += whole[i];
    }
    if (!fraction.empty()) grouped += m.DecimalMark + fraction;
    return grouped;
}

// Scaled prices look like shop prices: whole amounts, ".99" where the reference price had cents, and
// tens above a thousand in markets without decimals.
double MarketPrice(double reference, const MarketSource& m) {
    // A factor of 1 gives the reference price back untouched, cents included. Otherwise 49.99 with
    // factor 10 scales to 499.9, rounds to 500 and, with decimals, ends as 499.99. Without
    // decimals, 149 with factor 11.3 gives 1683.7, then 1684, then 1680.
    if (m.PriceFactor == 1) return reference;
    double scaled = std::round(reference * m.PriceFactor);
    if (m.Decimals == 0) return scaled >= 1000 ? std::round(scaled / 10) * 10 : scaled;
    // Compares with a small tolerance, because the price is a binary fraction; a real cent part is
    // far larger than 1e-9.
    bool cents = std::abs(reference - std::round(reference)) > 1e-9;
    return cents ? scaled - 0.01 : scaled;
}

// Latin letters with marks lose them, so a name gives a readable path in the shop's addresses.
std::string Slug(std::string_view utf8) {
    // "Blå stol 2" becomes "bla-stol-2".
    std::string out;
    // Anything but a letter or digit becomes a dash, though not at the start and not after another
    // dash, so " & " leaves a single one. A dash at the end is removed after the loop.
    auto add = [&](char c) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        } else if (!out.empty() && out.back() != '-') {
            out.push_back('-');
        }
    };
    // Takes one code point. Those outside ASCII and outside the table act as separators, so a name
    // written wholly in Greek letters gives an empty path part.
    auto fold = [&](char32_t cp) {
        static const std::pair<std::u32string_view, char> kFolds[] = {
            {U"àáâãäåÀÁÂÃÄÅ", 'a'}, {U"çÇ", 'c'},       {U"èéêëÈÉÊË", 'e'}, {U"ìíîïıİÌÍÎÏ", 'i'}, {U"ñÑ", 'n'},
            {U"òóôõöøÒÓÔÕÖØ", 'o'}, {U"ùúûüÙÚÛÜ", 'u'}, {U"ýÿÝ", 'y'},      {U"ğĞ", 'g'},         {U"şŞ", 's'}};
        if (cp < 0x80) return add(static_cast<char>(cp));
        if (cp == U'ß') return add('s'), add('s');
        for (const auto& [letters, ascii] : kFolds) {
            if (letters.find(cp) != std::u32string_view::npos) return add(ascii);
        }
        add('-');
    };
    for (size_t i = 0; i < utf8.size();) {
        // Names may hold decimal character references: "&#229;" is read as 229, which is å, and
        // folds to "a". With no digits between "&#" and the semicolon, the characters are handled
        // one by one below.
        if (utf8.substr(i, 2) == "&#") {
            auto end = utf8.find(';', i);
            if (end != std::string_view::npos && end > i + 2) {
                fold(static_cast<char32_t>(
                    std::strtoul(std::string(utf8.substr(i + 2, end - i - 2)).c_str(), nullptr, 10)));
                i = end + 1;
                continue;
            }
        }
        auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For å,
        // the bytes C3 A5: one extra byte, C3 & 1F is 3, and 3 << 6 | 25 (hex) is 229.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        // The length test keeps a sequence cut off at the end of the text from reading past it.
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
        fold(cp);
        i += 1 + extra;
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
}

// Adds one record per category to out, parent before children. level starts at 1 for a root and is
// sent as CategoryType; a root has no parent id, which FrontPageJson uses to pick the roots. The
// totals over the subtree are not set here but in WireCategories.
void AddTree(const CategorySource& cat, const std::map<int, std::pair<int, int>>& direct,
             std::map<int, wire::Category>& out, std::optional<int> parent, int level, const std::string& language,
             const std::string& baseUrl) {
    wire::Category w;
    w.CategoryId = cat.Id;
    w.ParentCategoryId = parent;
    w.CategoryName = cat.Name.Get(language);
    w.CategoryType = level;
    if (cat.Image) {
        w.ThumbnailUrl = baseUrl + std::string(paths::kImages) + "categories/" + std::to_string(cat.Id) + ".png";
    }
    w.CatalogueId = cat.Key;
    // A category with no products of its own has no entry, and its direct counts keep their
    // defaults.
    auto it = direct.find(cat.Id);
    if (it != direct.end()) std::tie(w.ProductCountDirect, w.ModelCountDirect) = it->second;
    out[cat.Id] = w;
    for (const auto& child : cat.Children) AddTree(child, direct, out, cat.Id, level + 1, language, baseUrl);
}

// The ids of a category and of every category below it.
void Subtree(const CategorySource& cat, std::set<int>& ids) {
    ids.insert(cat.Id);
    for (const auto& child : cat.Children) Subtree(child, ids);
}

// Lists a category before its children, in the order of the data file. The pointers stay valid as
// long as the category tree is not changed.
void Flatten(const CategorySource& cat, std::vector<const CategorySource*>& out) {
    out.push_back(&cat);
    for (const auto& child : cat.Children) Flatten(child, out);
}

}  // namespace

// Tries the language asked for, then the entry the codec stores for a text given without
// languages, then English, and last whatever entry comes first. An empty result means there is no
// text at all, or that the chosen entry is itself empty.
std::string LocalText::Get(const std::string& language) const {
    for (const std::string& key : {language, std::string(), std::string("en")}) {
        auto it = byLanguage.find(key);
        if (it != byLanguage.end()) return it->second;
    }
    return byLanguage.empty() ? std::string() : byLanguage.begin()->second;
}

// Also used as the market's part in the addresses that Settings hands out, so the key is in lower
// case there too.
std::string MarketSource::Key() const {
    return Lower(LocaleName);
}

// Reads in a fixed order and gives up at the first error, so a caller gets either a complete
// object or the reason. The catalogue is checked straight after reading, before the bundle step at
// the end uses it.
engine::Result<BackendData> BackendData::Load(const fs::path& folder) {
    BackendData data;
    auto markets = ReadJsonFile<MarketsSource>(folder / "markets.json");
    if (!markets) return markets.error();
    data.markets_ = std::move(markets.value());
    auto catalogue = ReadJsonFile<CatalogueSource>(folder / "catalogue.json");
    if (!catalogue) return catalogue.error();
    data.catalogue_ = std::move(catalogue.value());
    if (auto ok = CheckCatalogue(data.catalogue_); !ok) return ok.error();
    auto flags = ReadJsonFile<std::vector<FlagSource>>(folder / "flags.json");
    if (!flags) return flags.error();
    data.flags_ = std::move(flags.value());

    // All language files are read before the first is parsed, because an @base line may name any
    // of them.
    std::map<std::string, std::string> languageFiles;
    std::error_code ec;
    // With the error code passed in, a folder that cannot be opened gives an empty loop instead of
    // an exception: the data then loads without texts.
    for (const auto& entry : fs::directory_iterator(folder / "languages", ec)) {
        if (entry.path().extension() != ".txt") continue;
        auto text = ReadText(entry.path());
        if (!text) return text.error();
        languageFiles[Lower(entry.path().stem().string())] = std::move(text.value());
    }
    std::set<std::string> busy;
    for (const auto& [locale, text] : languageFiles) {
        if (auto ok = ParseTexts(locale, languageFiles, data.texts_, busy); !ok) return ok.error();
    }

    for (const auto& market : data.markets_.Markets) {
        // Markets can share a privacy page, which is then read once; an empty name means the
        // market has none.
        if (market.Privacy.empty() || data.privacyPages_.count(market.Privacy)) continue;
        auto page = ReadText(folder / "privacy" / (market.Privacy + ".html"));
        if (!page) return page.error();
        data.privacyPages_[market.Privacy] = std::move(page.value());
    }
    // Builds the bundle of each product with a model once, to keep its CRC-32 by product id. This
    // needs the catalogue in place, since the bundle is built from data itself.
    for (const auto& p : data.catalogue_.Products)
        if (p.HasModel()) data.modelCrcs_[p.Id] = platform::Cipher::Crc32(data.ProductBundle(p));
    return data;
}

// Ignores case and gives null for an unknown locale. The pointer leads into this object's market
// list, so it must not outlive the object.
const MarketSource* BackendData::FindMarket(std::string_view locale) const {
    std::string key = Lower(locale);
    for (const auto& market : markets_.Markets) {
        if (market.Key() == key) return &market;
    }
    return nullptr;
}

// Null means there is no file for the locale; a file without texts gives an empty list instead.
const std::vector<TextPair>* BackendData::Texts(std::string_view locale) const {
    auto it = texts_.find(Lower(locale));
    return it == texts_.end() ? nullptr : &it->second;
}

// Searches the products one after another and gives null if the id is unknown. Callers that
// dereference the result at once pass ids that CheckCatalogue has matched to a product.
const ProductSource* BackendData::FindProduct(std::string_view id) const {
    for (const auto& p : catalogue_.Products) {
        if (p.Id == id) return &p;
    }
    return nullptr;
}

wire::RuvoSettings BackendData::Settings(const std::string& baseUrl, bool maintenance) const {
    const auto& m = markets_;
    wire::RuvoSettings s;
    // baseUrl must carry a scheme, because the host is taken from behind the two slashes: after
    // "http:" they stand at 5, so the host starts at 7.
    s.Host = baseUrl.substr(baseUrl.find("//") + 2);
    s.AuthenticateUrl = baseUrl + std::string(paths::kAuthenticate);
    s.GetCatalogueDataUrl = baseUrl + std::string(paths::kCatalogue);
    s.FrontPageURL = baseUrl + std::string(paths::kFrontPage);
    s.AppVersion = m.AppVersion;
    s.AppId = m.AppId;
    s.OverrideLocale = m.OverrideLocale;
    s.DefaultLocale = m.DefaultLocale;
    // One locale per market, in file order; a market with Shown off is still sent, with the flag
    // telling so.
    for (const auto& market : m.Markets) {
        std::string key = market.Key();
        wire::Locale l;
        l.LocaleName = market.LocaleName;
        l.RegionLocale = market.RegionLocale;
        l.SyncEnabled = market.SyncEnabled;
        l.Shown = market.Shown;
        l.DataVersion = market.DataVersion;
        l.LanguageUrl = baseUrl + std::string(paths::kLanguages) + key;
        // A market without its own character set leaves the address and the version at their
        // defaults.
        if (market.CharacterSet) {
            l.CharectorSetUrl = baseUrl + std::string(paths::kCharsets) + market.CharacterSet->Name + ".glb";
            l.CharectorSetVersion = market.CharacterSet->Version;
        }
        l.CurrencySymbol = market.CurrencySymbol;
        l.VisualSearch = market.VisualSearch;
        l.BaseUrl = baseUrl + "/markets/" + key;
        // A template: the sales-order client fills in the country ({0}) and the language ({1}).
        l.SalesOrderBaseUrl = market.Ecommerce ? baseUrl + "/salesorder/" + key + "/{0}/{1}/retail/qorb/" : "";
        l.Ecommerce = market.Ecommerce;
        l.ServiceType = market.ServiceType;
        // The address is built from the market's key, not from the page name, so two markets that
        // share a page still get different addresses.
        if (!market.Privacy.empty()) l.PrivacyStatementUrl = baseUrl + std::string(paths::kPrivacy) + key + "/pp.zip";
        l.ColorAndTypesPickerEnabled = market.ColorAndTypesPickerEnabled;
        l.RuderovEREnabled = market.RuderovEREnabled;
        l.MultizeltoEnabled = market.MultizeltoEnabled;
        l.SocialShareEnabled = market.SocialShareEnabled;
        s.Locales.push_back(std::move(l));
    }
    // Needs both the caller's wish and a window in the market data; if either is absent, the three
    // fields stay unset.
    if (maintenance && m.Maintenance) {
        s.MaintenanceDate = m.Maintenance->Date;
        s.MaintenanceStartTime = m.Maintenance->Start;
        s.MaintenanceEndTime = m.Maintenance->End;
    }
    s.DataVersion = m.DataVersion;
    s.FlagsAsset = {baseUrl + std::string(paths::kFlags), m.FlagsVersion};
    s.PrivacyPolicyUrl = baseUrl + std::string(paths::kPrivacy);
    s.PrivacyPolicyVersion = m.PrivacyPolicyVersion;
    s.PrivacyStatementUrl = baseUrl + std::string(paths::kPrivacy);
    s.GetProductsUrl = baseUrl + "/api/products/";
    s.GetHighlightsUrl = baseUrl + "/api/highlights/";
    s.GetNewProductsUrl = baseUrl + "/api/newproducts/";
    s.GetStartProductsUrl = baseUrl + "/api/startproducts/";
    s.GetCategoriesUrl = baseUrl + "/api/categories/";
    s.LanguageUrl = baseUrl + std::string(paths::kLanguages);
    s.VisualSearchURL = baseUrl + std::string(paths::kVisualSearch);
    s.ArchilogicAPIURL = baseUrl + "/furnishing/";
    s.MultizeltoSignalingServer = baseUrl + "/signaling/";
    return s;
}

// Describes one product as a given market sees it. The product must come from the checked
// catalogue: its type is looked up without a test, and its Size is read by index.
wire::Product BackendData::WireProduct(const ProductSource& p, const MarketSource& market,
                                       const std::string& baseUrl) const {
    const std::string& language = market.Language;
    wire::Product w;
    w.ProductId = p.Id;
    // Kind directly followed by Gid: "A" and "12" give "A12". WireLists builds the same form for
    // lists of type 1, so the two must stay alike.
    w.ProductKeyId = p.Kind + p.Gid;
    w.GlobalProductId = p.Gid;
    w.ProductType = p.Kind;
    w.ProductName = p.Name;
    auto type = catalogue_.Types.find(p.Type);
    w.ProductTypeName = type->second.Get(language);
    w.ValidDesignText = p.Design.Get(language);
    w.ItemUnitCode = p.Unit;
    w.Price = MarketPrice(p.Price, market);
    w.PriceCurrencyCode = market.Currency;
    // The type name is taken in English whatever the market's language, so this part of the path
    // is the same in each market.
    w.ShopUrl = "https://shop.ruvo.example/" + market.ShopPath + "/p/" + Slug(p.Name) + "-" +
                Slug(type->second.Get("en")) + "-" + p.Gid + "/";
    w.Active = p.Active;
    std::string amount = FormatNumber(w.Price, market);
    w.DisplayPrice = market.PricePattern;
    // Only the first "#" of the pattern gives way to the amount: "# kr" with "1680" shows "1680
    // kr". A pattern without one is shown as it is.
    if (auto hash = w.DisplayPrice.find('#'); hash != std::string::npos) w.DisplayPrice.replace(hash, 1, amount);
    // A product marked EmptyAsset still gets an asset with version and checksum, but without an
    // address or properties.
    if (p.Model) {
        wire::AssetInfo asset;
        asset.Version = p.Version;
        asset.Checksum = ProductBundleCrc(p.Id);
        if (!p.EmptyAsset) {
            asset.Url = baseUrl + std::string(paths::kProductBundles) + p.Id + ".glb";
            asset.AssetProperties.push_back({"MOUNTING_TYPE", p.Mount});
            if (p.Aabb) {
                // The box is centred in width and depth and stands on height 0. A Size of 80, 74,
                // 60 gives -40, 40, 0, 74, -30, 30. It travels as JSON text inside the property's
                // value.
                float w2 = p.Size[0] / 2, d2 = p.Size[2] / 2;
                asset.AssetProperties.push_back({"AABB", platform::ToJson(wire::AABB{-w2, w2, 0, p.Size[1], -d2, d2})});
            }
        }
        w.LatestAsset = std::move(asset);
    }
    w.CategoryIdList = p.Categories;
    // Groups list their products and not the other way round, so each group is searched for this
    // product.
    for (const auto& group : catalogue_.Groups) {
        if (std::find(group.Products.begin(), group.Products.end(), p.Id) != group.Products.end()) {
            w.ProductGroupIdList.push_back(group.Id);
        }
    }
    std::string images = baseUrl + std::string(paths::kImages) + "products/" + p.Id;
    // The number stays with its picture; RoomImageFirst changes just the order in the list.
    wire::ImageUrl thumb{1, images + ".png"}, room{2, images + "-room.png"};
    w.ImageUrls = p.RoomImageFirst ? std::vector{room, thumb} : std::vector{thumb, room};
    return w;
}

// Sends two kinds of counts: direct ones for products that name the category itself, and totals
// that take in the categories below it.
std::vector<wire::Category> BackendData::WireCategories(const MarketSource& market, const std::string& baseUrl) const {
    std::map<int, std::pair<int, int>> direct;  // products, models
    std::vector<const ProductSource*> products;
    for (const auto& p : catalogue_.Products) {
        products.push_back(&p);
        for (int id : p.Categories) {
            ++direct[id].first;
            if (p.HasModel()) ++direct[id].second;
        }
    }
    // The map gives access by id but would sort the output by it; order keeps the sequence of the
    // category tree for the result.
    std::map<int, wire::Category> byId;
    std::vector<const CategorySource*> order;
    for (const auto& root : catalogue_.Categories) {
        AddTree(root, direct, byId, std::nullopt, 1, market.Language, baseUrl);
        Flatten(root, order);
    }
    std::vector<wire::Category> out;
    for (const CategorySource* cat : order) {
        // Totals are counted by product, not summed from the direct counts. A product listed in
        // categories 11 and 12, both below 10, counts once in each of them and once, not twice, in
        // 10.
        std::set<int> ids;
        Subtree(*cat, ids);
        wire::Category w = byId.at(cat->Id);
        for (const ProductSource* p : products) {
            bool inside =
                std::any_of(p->Categories.begin(), p->Categories.end(), [&](int id) { return ids.count(id); });
            if (!inside) continue;
            ++w.ProductCountTotal;
            if (p->HasModel()) ++w.ModelCountTotal;
        }
        out.push_back(std::move(w));
    }
    return out;
}

std::vector<wire::Series> BackendData::WireSeries(const MarketSource& market, const std::string& baseUrl) const {
    std::vector<wire::Series> out;
    for (const auto& s : catalogue_.Series) {
        wire::Series w;
        w.SeriesID = s.Id;
        w.SeriesName = s.Name.Get(market.Language);
        w.CatalogueId = s.Key;
        w.ImageUrl = baseUrl + std::string(paths::kImages) + "series/" + std::to_string(s.Id) + ".png";
        w.Products = s.Products;
        w.ProductCount = static_cast<int>(s.Products.size());
        // The dereference relies on CheckCatalogue, which has matched each id in a series to a
        // product.
        for (const auto& id : s.Products) w.ModelCount += FindProduct(id)->HasModel() ? 1 : 0;
        out.push_back(std::move(w));
    }
    return out;
}

// Works like WireSeries, so a change to how products with models are counted belongs in both.
std::vector<wire::CollectionDetail> BackendData::WireCollections(const MarketSource& market,
                                                                 const std::string& baseUrl) const {
    std::vector<wire::CollectionDetail> out;
    for (const auto& c : catalogue_.Collections) {
        wire::CollectionDetail w;
        w.CollectionId = c.Id;
        w.CollectionName = c.Name.Get(market.Language);
        w.CatalogueId = c.Key;
        w.ImageUrl = baseUrl + std::string(paths::kImages) + "collections/" + std::to_string(c.Id) + ".png";
        w.ProductIds = c.Products;
        w.ProductCount = static_cast<int>(c.Products.size());
        for (const auto& id : c.Products) w.ModelCount += FindProduct(id)->HasModel() ? 1 : 0;
        out.push_back(std::move(w));
    }
    return out;
}

// A null pointer for only means all lists. Otherwise it filters: the result keeps the catalogue's
// order, not that of only, and an id without a list is passed over.
std::vector<wire::CustomCatalogue> BackendData::WireLists(const std::string& baseUrl,
                                                          const std::vector<int>* only) const {
    std::vector<wire::CustomCatalogue> out;
    std::string images = baseUrl + std::string(paths::kImages) + "lists/";
    for (const auto& list : catalogue_.Lists) {
        if (only && std::find(only->begin(), only->end(), list.Id) == only->end()) continue;
        wire::CustomCatalogue w;
        w.AppCatalogueId = list.Id;
        w.AppCatalogueType = list.Type;
        w.CatalogueName = list.Name;
        if (list.Image) w.ImageUrl = images + std::to_string(list.Id) + ".png";
        for (const auto& item : list.Items) {
            wire::AppCatalogueItem i;
            i.Id = item.Id;
            i.Value = item.Value;
            // Items without a product skip this block and keep the Value from the data file.
            if (const ProductSource* p = item.Product.empty() ? nullptr : FindProduct(item.Product)) {
                i.GlobalProductId = p->Gid;
                // For these two types the product's own ids replace the Value from the file; other
                // types keep theirs.
                if (list.Type == 1) i.Value = p->Kind + p->Gid;
                if (list.Type == 2) i.Value = p->Gid;
            }
            if (item.Image) i.ImageUrl = images + std::to_string(list.Id) + "/" + std::to_string(item.Id) + ".png";
            if (item.Asset)
                i.Assetobject = wire::AssetObjectItem{baseUrl + std::string(paths::kBundles) + item.Asset->Path,
                                                      item.Asset->Version};
            w.AppCatalogueGroup.Items.push_back(std::move(i));
        }
        out.push_back(std::move(w));
    }
    return out;
}

std::string BackendData::CatalogueJson(const MarketSource& market, const std::string& baseUrl) const {
    wire::AllDataHead head;
    head.CatalogueType = catalogue_.CatalogueType;
    head.Categories = WireCategories(market, baseUrl);
    head.CustomCatalogues = WireLists(baseUrl, nullptr);
    head.Collections = WireCollections(market, baseUrl);
    head.Series = WireSeries(market, baseUrl);
    for (const auto& g : catalogue_.Groups) {
        wire::ProductGroupingModel w;
        w.ProductGroup = {g.Id, g.Key, g.Name.Get(market.Language),
                          baseUrl + std::string(paths::kImages) + "groups/" + std::to_string(g.Id) + ".png"};
        // This list takes numbers, so an id "0042" becomes 42 here, while series and collections
        // keep the text.
        for (const auto& id : g.Products) w.ProductIdList.push_back(std::stoi(id));
        head.ProductGroups.push_back(std::move(w));
    }
    head.DeletedProducts = catalogue_.Deleted;
    // Products go into the writer one by one, and the head with the other parts is handed over at
    // the end, when it is complete.
    wire::AllDataWriter writer;
    for (const auto& p : catalogue_.Products) writer.AddProduct(WireProduct(p, market, baseUrl));
    return writer.Finish(head);
}

std::string BackendData::FrontPageJson(const MarketSource& market, const std::string& baseUrl) const {
    wire::FrontPage page;
    // WireCategories gives a fresh vector, so its records can be moved out. The roots alone are
    // sent, yet their totals cover the categories below them.
    for (auto& cat : WireCategories(market, baseUrl)) {
        if (!cat.ParentCategoryId) page.RootCategories.push_back(std::move(cat));
    }
    for (const auto& id : catalogue_.FrontPage.Top5)
        page.Top5Products.push_back(WireProduct(*FindProduct(id), market, baseUrl));
    for (const auto& id : catalogue_.FrontPage.Start)
        page.StartProducts.push_back(WireProduct(*FindProduct(id), market, baseUrl));
    page.Collections = WireCollections(market, baseUrl);
    page.Series = WireSeries(market, baseUrl);
    // The ids choose which lists appear on the front page, not their order.
    page.CustomCatalogues = WireLists(baseUrl, &catalogue_.FrontPage.Lists);
    return platform::ToJson(page);
}

// An unknown locale gives a NotFound error; otherwise each text becomes an element with its name
// as attribute.
engine::Result<std::vector<uint8_t>> BackendData::TranslationFile(std::string_view locale) const {
    const auto* texts = Texts(locale);
    if (!texts) return MakeError(ErrorKind::NotFound, "no translations for " + std::string(locale));
    platform::XmlWriteDocument doc;
    platform::XmlOut root = doc.Root("ArrayOfTextObject");
    root.Attribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    root.Attribute("xmlns:xsd", "http://www.w3.org/2001/XMLSchema");
    for (const auto& pair : *texts) {
        platform::XmlOut item = root.Child("TextObject");
        item.Attribute("Name", pair.name);
        item.Text(pair.text);
    }
    platform::XmlWriteOptions options;
    // The declaration is written by hand below because it must name UTF-16, the encoding the bytes
    // have after the last step.
    options.declaration = false;
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n" + doc.ToString(options);
    return platform::Utf8ToUtf16(xml, false, true);
}

}  // namespace sim

bool platform::JsonCodec<sim::LocalText>::Read(platform::JsonValue v, sim::LocalText& out,
                                               platform::JsonReadError& err) {
    // Emptied first, so a reused object keeps no languages from an earlier read.
    out.byLanguage.clear();
    std::string_view text;
    if (v.GetString(text)) {
        // A plain text goes under the key that LocalText::Get tries right after the language asked
        // for, so it serves any language.
        out.byLanguage[""] = std::string(text);
        return true;
    }
    // Neither a text nor an object, for example a number or a list, fails the read.
    if (v.type() != platform::JsonValue::Type::Object) return err.Fail("expected a text or texts by language");
    return v.ForEachMember([&](std::string_view language, platform::JsonValue value) {
        std::string_view s;
        if (!value.GetString(s)) return err.Fail("expected a text");
        out.byLanguage[std::string(language)] = std::string(s);
        return true;
    });
}

// Writes the object form in each case. A text that was read as a plain string comes out as an
// object with one member, and Read turns that into the same map again.
void platform::JsonCodec<sim::LocalText>::Write(platform::JsonWriter& w, const sim::LocalText& value) {
    w.BeginObject();
    for (const auto& [language, text] : value.byLanguage) {
        w.Key(language);
        w.String(text);
    }
    w.EndObject();
}
