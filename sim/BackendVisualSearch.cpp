// The visual-search service of the back end: the vendor's token, "find" and "track". Find ranks the demo
// products by the colours of the crop against the pictures the back end draws of them, so a photo of a
// product (or of its picture) finds it.

#include "sim/BackendRetail.h"

#include "engine/Texture2D.h"
#include "platform/Json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <random>

namespace sim {
namespace {

using engine::ErrorKind;
using engine::MakeError;

// Each bin spans 32 of the 256 levels, and a histogram holds 8 * 8 * 8 = 512 weights.
constexpr int kBins = 8;
constexpr size_t kResults = 8;
// The thumbnails' own backdrop and floor line, drawn by the back end's pictures.
constexpr engine::Color32 kBackdrop{246, 245, 242, 255};
constexpr engine::Color32 kFloorLine{222, 220, 214, 255};

std::string Upper(std::string text) {
    // std::toupper takes an int and is undefined for negative values other than EOF, so a char
    // above 127 has to pass through unsigned char first; Lower does the same.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The length counts hex digits, not bytes: 40 gives as many digits as 20 bytes would need.
std::string RandomHex(size_t length) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    std::uniform_int_distribution<int> pick(0, 15);
    std::string out(length, '0');
    for (char& c : out) c = kHex[pick(device)];
    return out;
}

// Brings a market's locale into the form the service uses for a corpus: "en-gb" and "EN-GB" both
// become "en-GB". A name without a dash is returned unchanged, not even lower-cased.
std::string Corpus(const std::string& locale) {
    auto dash = locale.find('-');
    return dash == std::string::npos ? locale : Lower(locale.substr(0, dash)) + "-" + Upper(locale.substr(dash + 1));
}

HttpServerReply Json(int status, std::string body) {
    return HttpServerReply::Text(status, std::move(body), "application/json; charset=utf-8");
}

// Returns the first part of that name, or null, so callers can tell a missing part from an empty
// one. The pointer goes into the request and lives no longer than it.
const HttpServerPart* Part(const HttpServerRequest& request, std::string_view name) {
    for (const auto& part : request.parts) {
        if (part.name == name) return &part;
    }
    return nullptr;
}

// A number as the service reads it: plain decimal text with "." as the separator.
bool ReadNumber(const HttpServerPart* part, float& out) {
    // A null part counts as unreadable, which lets Find pass the result of Part straight in.
    if (!part || part->content.empty()) return false;
    const char* end = part->content.data() + part->content.size();
    auto [stop, ec] = std::from_chars(part->content.data(), end, out, std::chars_format::general);
    // from_chars stops quietly at the first character it can't use, so "0.5px" is refused only
    // because stop is not at the end. It also reads "inf" and "nan", which isfinite turns away.
    return ec == std::errc() && stop == end && std::isfinite(out);
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes form text in a single pass, so "%2541" becomes "%41" and is not decoded again. A percent
// sign without two hex digits after it stays as it is.
std::string Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 && Hex(text[i + 2]) >= 0) {
            out += static_cast<char>(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Pairs are split before they are unescaped, so an escaped "&" or "=" inside a value survives. The
// first "=" divides the pair, "a=b=c" giving "b=c"; a pair without one is dropped, and a repeated
// name keeps its last value.
std::map<std::string, std::string> FormFields(std::string_view body) {
    std::map<std::string, std::string> fields;
    while (!body.empty()) {
        auto amp = body.find('&');
        std::string_view pair = body.substr(0, amp);
        auto equals = pair.find('=');
        if (equals != std::string_view::npos)
            fields[Unescape(pair.substr(0, equals))] = Unescape(pair.substr(equals + 1));
        // Without this break, npos + 1 would wrap to 0, nothing would be removed from the body and
        // the loop would never end.
        if (amp == std::string_view::npos) break;
        body.remove_prefix(amp + 1);
    }
    return fields;
}

// A product as the catalogue sends it, with one more member at the end. The base's tuple is taken
// over whole, so a member added to wire::Product shows up in find answers too.
struct FoundProduct : wire::Product {
    std::string id;  // the service's own id of the result
    static constexpr auto fields =
        std::tuple_cat(wire::Product::fields, std::tuple{platform::Field("id", &FoundProduct::id)});
};

struct FoundCategory {
    // Filled by Find with the category's Key, not with its numeric Id.
    std::string Id;
    std::string Name;
    // The colour score of the product that supplied the category, from 0 to 1.
    float Confidence = 0;
    static constexpr auto fields =
        std::tuple{platform::Field("Id", &FoundCategory::Id), platform::Field("Name", &FoundCategory::Name),
                   platform::Field("Confidence", &FoundCategory::Confidence)};
};

// Only a successful find is answered with this record, so ResultStatus keeps its 0; failures go
// out as an HTTP status with a message.
struct FindAnswer {
    int ResultStatus = 0;  // OK
    std::vector<FoundProduct> Products;
    std::string QueryId;
    std::vector<FoundCategory> Categories;
    static constexpr auto fields = std::tuple{
        platform::Field("ResultStatus", &FindAnswer::ResultStatus), platform::Field("Products", &FindAnswer::Products),
        platform::Field("QueryId", &FindAnswer::QueryId), platform::Field("Categories", &FindAnswer::Categories)};
};

// Find sends this id and remembers it under the query, and Track looks the reported product up by
// it, so both sides depend on the same form.
std::string ResultId(const ProductSource& p) {
    return "vs-" + p.Gid;
}

// Searches depth first, a category before its children, and returns the first match or null. The
// pointer goes into the tree passed in.
const CategorySource* FindCategory(const std::vector<CategorySource>& tree, int id) {
    for (const auto& c : tree) {
        if (c.Id == id) return &c;
        if (const auto* found = FindCategory(c.Children, id)) return found;
    }
    return nullptr;
}

}  // namespace

// Colours in 8 bins a channel, each pixel shared between the two nearest bins of each channel, so a
// little JPEG noise near a bin's edge does not move a colour away.
struct VisualSearchService::Histogram {
    // Laid out as (red * 8 + green) * 8 + blue. The bins hold summed pixel weights until
    // Normalise, and shares of the whole after it.
    std::array<float, kBins * kBins * kBins> bins{};

    // The half subtracted puts a bin's centre on a whole number. Level 100 gives 100 / 32 - 0.5 =
    // 2.625, so bin 2 gets 0.375 of that channel's weight and bin 3 gets 0.625.
    void Add(engine::Color32 c) {
        int lower[3];
        float upperWeight[3];
        const uint8_t channels[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) {
            float at = channels[i] / (256.0f / kBins) - 0.5f;
            // Levels under 16 come out negative: 0 gives -0.5, whose floor is -1. A plain cast
            // would cut it to 0 and leave a weight of -0.5.
            int low = static_cast<int>(std::floor(at));
            upperWeight[i] = at - static_cast<float>(low);
            lower[i] = low;
        }
        // The three bits of corner choose the lower or upper bin for red, green and blue. The
        // eight products of weights add up to 1, so each pixel counts the same.
        for (int corner = 0; corner < 8; ++corner) {
            float weight = 1;
            int index[3];
            for (int i = 0; i < 3; ++i) {
                bool up = (corner >> i) & 1;
                weight *= up ? upperWeight[i] : 1 - upperWeight[i];
                // Bins -1 and 8 don't exist; their share goes to the end bin, so black lands
                // wholly in bin 0 and no weight is lost.
                index[i] = std::clamp(lower[i] + (up ? 1 : 0), 0, kBins - 1);
            }
            bins[(index[0] * kBins + index[1]) * kBins + index[2]] += weight;
        }
    }
    // Turns weights into shares, so a small crop can be compared with a large picture. A histogram
    // without pixels stays all zero rather than being divided by zero.
    void Normalise() {
        float total = 0;
        for (float b : bins) total += b;
        if (total > 0) {
            for (float& b : bins) b /= total;
        }
    }
    // Adds up what both histograms have in common, and expects both to be normalised. Shares of
    // 0.6 and 0.4 against 0.3 and 0.7 give 0.3 + 0.4 = 0.7; equal histograms give about 1, and
    // ones with no common bin give 0.
    float Intersection(const Histogram& other) const {
        float sum = 0;
        for (size_t i = 0; i < bins.size(); ++i) sum += std::min(bins[i], other.bins[i]);
        return sum;
    }
};

VisualSearchService::VisualSearchService(const BackendData& data, std::string baseUrl, RetailKeys keys,
                                         std::function<bool(const std::string&)> sessionToken)
    : data_(data), baseUrl_(std::move(baseUrl)), keys_(std::move(keys)), sessionToken_(std::move(sessionToken)) {
    // Only markets with visual search switched on add a corpus, and Find refuses a corpus outside
    // this set.
    for (const auto& market : data_.markets().Markets) {
        if (market.VisualSearch) corpora_.insert(Corpus(market.LocaleName));
    }
}

VisualSearchService::~VisualSearchService() = default;

// An empty result means the path is not one of this service's. A known path with the wrong method
// is still answered here, with 405.
std::optional<HttpServerReply> VisualSearchService::Route(const HttpServerRequest& request) {
    const std::string base(paths::kVisualSearch);
    bool post = request.method == "POST";
    if (request.path == paths::kVisualSearchToken)
        return post ? Token(request) : HttpServerReply::Text(405, "POST only");
    if (request.path == base + "find") return post ? Find(request) : HttpServerReply::Text(405, "POST only");
    if (request.path == base + "track") return post ? Track(request) : HttpServerReply::Text(405, "POST only");
    return std::nullopt;
}

HttpServerReply VisualSearchService::Token(const HttpServerRequest& request) const {
    const HttpServerPart* id = Part(request, "client_id");
    const HttpServerPart* secret = Part(request, "client_secret");
    if (!id || !secret || id->content != keys_.clientId || secret->content != keys_.clientSecret) {
        return Json(401, "{\"error\":\"invalid_client\"}");
    }
    // The client is checked first, so wrong credentials give 401 whatever else is missing. Of
    // these four parts only the presence counts, not the content.
    for (const char* name : {"user_uuid", "user_platform", "user_device", "user_app_version"}) {
        if (!Part(request, name)) return Json(400, "{\"error\":\"invalid_request\"}");
    }
    platform::JsonWriter w;
    w.BeginObject();
    w.Key("access_token");
    w.String(RandomHex(40));
    w.Key("token_type");
    w.String("Bearer");
    w.Key("expires_in");
    w.Int(3600);
    w.EndObject();
    return Json(200, w.Dump());
}

// Fills the list on the first call and reuses it afterwards; the caller must hold mutex_, also
// while it walks the returned list. The entries point into the catalogue's product list, which
// therefore must not move. If no picture could be read, the list stays empty and the next call
// tries again.
const std::vector<std::pair<const ProductSource*, std::shared_ptr<VisualSearchService::Histogram>>>&
VisualSearchService::Thumbnails() {
    if (!thumbnails_.empty()) return thumbnails_;
    // Each product's picture twice: whole, for a photo of the picture, and without its backdrop, for a
    // tight crop around the product itself.
    auto files = data_.StaticFiles();
    for (const auto& p : data_.catalogue().Products) {
        auto file = files.find(std::string(paths::kImages) + "products/" + p.Id + ".png");
        if (file == files.end()) continue;
        auto bytes = file->second.make();
        engine::Texture2D picture;
        // A product whose picture is missing or can't be loaded gets no entry, and so never turns
        // up in a ranking.
        if (!bytes || !picture.LoadImage(bytes.value())) continue;
        auto whole = std::make_shared<Histogram>();
        auto product = std::make_shared<Histogram>();
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                engine::Color32 c = picture.GetPixel(x, y);
                whole->Add(c);
                // The comparison is exact, so these colours must equal the ones drawn in the
                // pictures, or the backdrop would count as part of the product.
                if (c != kBackdrop && c != kFloorLine) product->Add(c);
            }
        }
        whole->Normalise();
        product->Normalise();
        thumbnails_.emplace_back(&p, whole);
        thumbnails_.emplace_back(&p, product);
    }
    return thumbnails_;
}

// Takes the box as fractions of the photo's size and returns each product that has a picture, best
// first, including inactive ones. An unreadable photo or an empty crop gives an error instead.
engine::Result<std::vector<VisualSearchService::Match>> VisualSearchService::Rank(const std::vector<uint8_t>& jpeg,
                                                                                  float x0, float y0, float x1,
                                                                                  float y1) {
    engine::Texture2D photo;
    if (auto loaded = photo.LoadImage(jpeg); !loaded) return loaded.error();
    // Rounds outwards, so a partly covered pixel is included; right and bottom are exclusive. In a
    // photo 100 wide, 0.255 to 0.301 gives 25 to 31, which is six columns.
    int left = std::clamp(static_cast<int>(std::floor(x0 * photo.width())), 0, photo.width());
    int right = std::clamp(static_cast<int>(std::ceil(x1 * photo.width())), 0, photo.width());
    int top = std::clamp(static_cast<int>(std::floor(y0 * photo.height())), 0, photo.height());
    int bottom = std::clamp(static_cast<int>(std::ceil(y1 * photo.height())), 0, photo.height());
    if (right <= left || bottom <= top) return MakeError(ErrorKind::Invalid, "empty crop");
    Histogram crop;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) crop.Add(photo.GetPixel(x, y));
    }
    crop.Normalise();

    std::map<const ProductSource*, float> best;
    {
        // The crop's histogram is finished before the lock is taken; the lock covers the first
        // filling of the thumbnails and the walk through them.
        std::lock_guard lock(mutex_);
        for (const auto& [product, histogram] : Thumbnails()) {
            float score = crop.Intersection(*histogram);
            // A new entry starts at 0 and scores are never negative, so the maximum keeps the
            // better of the product's two histograms.
            float& kept = best[product];
            kept = std::max(kept, score);
        }
    }
    std::vector<Match> matches;
    for (const auto& [product, score] : best) matches.push_back({product, score});
    std::stable_sort(matches.begin(), matches.end(), [&](const Match& a, const Match& b) {
        if (a.score != b.score) return a.score > b.score;
        // The map is ordered by address, which can differ between runs; the Id gives products with
        // equal scores a fixed order.
        return a.product->Id < b.product->Id;
    });
    return matches;
}

HttpServerReply VisualSearchService::Find(const HttpServerRequest& request) {
    if (!sessionToken_(request.Header("Token"))) return Json(401, "{\"message\":\"Unauthorized\"}");
    const HttpServerPart* corpusPart = Part(request, "corpus");
    std::string corpus = corpusPart ? corpusPart->content : std::string();
    if (!corpora_.count(corpus)) return Json(400, "{\"message\":\"Corpus not configured: " + corpus + "\"}");
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool numbers = ReadNumber(Part(request, "bbox.rect_x0"), x0) && ReadNumber(Part(request, "bbox.rect_y0"), y0) &&
                   ReadNumber(Part(request, "bbox.rect_x1"), x1) && ReadNumber(Part(request, "bbox.rect_y1"), y1);
    // The whole photo, 0 0 1 1, is allowed; a box without width or height is not.
    if (!numbers || x0 < 0 || y0 < 0 || x1 > 1 || y1 > 1 || x1 <= x0 || y1 <= y0) {
        return Json(400, "{\"message\":\"Invalid bounding box\"}");
    }
    const HttpServerPart* image = Part(request, "image");
    if (!image || image->content.empty()) return Json(400, "{\"message\":\"No image\"}");
    auto ranked = Rank(std::vector<uint8_t>(image->content.begin(), image->content.end()), x0, y0, x1, y1);
    if (!ranked) return Json(400, "{\"message\":\"Image could not be read\"}");

    // The corpora were made from these same markets by the same function, so a corpus that passed
    // the check above finds its market here, and the pointer can be followed below.
    const MarketSource* market = nullptr;
    for (const auto& m : data_.markets().Markets) {
        if (Corpus(m.LocaleName) == corpus) market = &m;
    }
    FindAnswer answer;
    answer.QueryId = RandomHex(24);
    std::set<std::string> ids;
    for (const Match& match : ranked.value()) {
        if (answer.Products.size() == kResults) break;
        // Skipped before it is added, so an inactive product takes none of the result places.
        if (!match.product->Active) continue;
        FoundProduct found;
        static_cast<wire::Product&>(found) = data_.WireProduct(*match.product, *market, baseUrl_);
        found.id = ResultId(*match.product);
        // Has to come before the move below, which may leave the id empty.
        ids.insert(found.id);
        answer.Products.push_back(std::move(found));
        // The answer gets at most one category, the first one of the best product for which the
        // lookup succeeds.
        if (answer.Categories.empty() && !match.product->Categories.empty()) {
            if (const auto* category = FindCategory(data_.catalogue().Categories, match.product->Categories.front())) {
                answer.Categories.push_back({category->Key, category->Name.Get(market->Language), match.score});
            }
        }
    }
    {
        // Rank takes this mutex itself, so it is locked here only after Rank has returned.
        std::lock_guard lock(mutex_);
        queries_[answer.QueryId] = std::move(ids);
    }
    return Json(200, platform::ToJson(answer));
}

// Accepts an event only for a product that Find returned under the same query id. Its fields come
// as a form-encoded body, not as the named parts that Find reads.
HttpServerReply VisualSearchService::Track(const HttpServerRequest& request) {
    if (!sessionToken_(request.Header("Token"))) return Json(401, "{\"message\":\"Unauthorized\"}");
    auto fields = FormFields(request.body);
    static const std::set<std::string> kActions = {"click", "click-ar", "click-external", "click-like"};
    // The [] lookup adds an empty string for a missing field, so missing and empty fields are
    // refused alike.
    if (!kActions.count(fields["action"]) || fields["corpus"].empty() || fields["product_display_index"].empty()) {
        return Json(400, "{\"message\":\"Invalid event\"}");
    }
    // Held until the answer is made, because the iterator points into the map that a find on
    // another thread may be changing.
    std::lock_guard lock(mutex_);
    auto query = queries_.find(fields["query_id"]);
    if (query == queries_.end() || !query->second.count(fields["product_id"])) {
        return Json(404, "{\"message\":\"Unknown query or product\"}");
    }
    return Json(200, "{\"status\":\"tracked\"}");
}

}  // namespace sim
