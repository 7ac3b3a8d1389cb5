// The back end's static files: bundles, pictures and privacy archives, all drawn or packed by code from
// the demo data, so the data folder holds no binary files.

#include "sim/BackendData.h"

#include "engine/Texture2D.h"
#include "platform/Cipher.h"
#include "platform/BundleManager.h"
#include "platform/Json.h"
#include "sim/BundleWriter.h"
#include "sim/ProductModels.h"
#include "sim/ShowroomModel.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace sim {
namespace {

using engine::Color32;
using engine::Texture2D;
using Bytes = std::vector<uint8_t>;

// Takes only the seven-character form: "#a0a0a0" gives 160, 160, 160. Text of another length or
// without the "#" falls back to that same grey. The digit pairs themselves must be hexadecimal,
// because std::stoul throws on a pair it cannot read.
Color32 ParseColour(std::string_view hex) {
    if (hex.size() != 7 || hex[0] != '#') return {160, 160, 160, 255};
    auto byte = [&](size_t at) {
        return static_cast<uint8_t>(std::stoul(std::string(hex.substr(at, 2)), nullptr, 16));
    };
    return {byte(1), byte(3), byte(5), 255};
}

// Factors above 1 lighten and factors below 1 darken, with alpha left alone. The clamp comes
// before the narrowing cast: 250 at 1.15 is 287.5, which does not fit a byte and so becomes 255.
Color32 Shade(Color32 c, float factor) {
    auto f = [&](uint8_t v) { return static_cast<uint8_t>(std::clamp(v * factor, 0.0f, 255.0f)); };
    return {f(c.r), f(c.g), f(c.b), c.a};
}

// A steady colour for a name, so a tile looks the same in every run.
Color32 NameColour(std::string_view name) {
    uint32_t h = platform::Cipher::Crc32(platform::AsBytes(name));
    // Each channel lands in 90 to 209, neither very dark nor very light, so the lighter and darker
    // discs that Tile derives from it stay visible against the ground.
    return {static_cast<uint8_t>(90 + h % 120), static_cast<uint8_t>(90 + (h >> 8) % 120),
            static_cast<uint8_t>(90 + (h >> 16) % 120), 255};
}

// The right and bottom edges are exclusive, so rectangles that share an edge neither overlap nor
// leave a gap. Coordinates outside the picture are clipped, and an empty or reversed range draws
// nothing.
void FillRect(Texture2D& t, int x0, int y0, int x1, int y1, Color32 c) {
    for (int y = std::max(0, y0); y < std::min(t.height(), y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(t.width(), x1); ++x) t.SetPixel(x, y, c);
    }
}

void FillDisc(Texture2D& t, float cx, float cy, float r, Color32 c) {
    for (int y = 0; y < t.height(); ++y) {
        for (int x = 0; x < t.width(); ++x) {
            // Distances are measured from the pixel's centre, hence the half. With a whole-number
            // centre such as 128 the disc comes out symmetrical.
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            if (dx * dx + dy * dy <= r * r) t.SetPixel(x, y, c);
        }
    }
}

engine::Result<Bytes> Png(const Texture2D& t) {
    return t.EncodeToPNG();
}

// The product seen from the front, standing on a line: its width and height to scale, in its colour.
void DrawProduct(Texture2D& t, const ProductSource& p, int floorY, int maxW, int maxH, int centerX) {
    // Size must hold at least a width and a height. The floor of one millimetre keeps the
    // divisions below from dividing by zero.
    float w = std::max(p.Size[0], 1.0f), h = std::max(p.Size[1], 1.0f);
    // The tighter of the two limits wins, which keeps the proportions. In a 200 by 200 box, a
    // product of 800 by 2000 mm gets min(0.25, 0.1) = 0.1 and is drawn 80 by 200.
    float scale = std::min(maxW / w, maxH / h);
    // Very thin or flat products still get four pixels, so they do not vanish from the picture.
    int pw = std::max(4, static_cast<int>(w * scale)), ph = std::max(4, static_cast<int>(h * scale));
    Color32 colour = ParseColour(p.Colour);
    bool hanging = p.Mount == "CEILING";
    // A ceiling product hangs from a fixed height and ignores floorY; all others are placed
    // upwards from the floor line, since y grows downwards here.
    int top = hanging ? 12 : floorY - ph;
    if (hanging) FillRect(t, centerX - 1, 0, centerX + 1, top, Shade(colour, 0.6f));
    // The order matters: the darker rectangle is two pixels larger on each side, and the body
    // drawn over it leaves just its rim as an outline. The lighter strip on the top sixth goes
    // last.
    FillRect(t, centerX - pw / 2 - 2, top - 2, centerX + pw / 2 + 2, top + ph + 2, Shade(colour, 0.6f));
    FillRect(t, centerX - pw / 2, top, centerX + pw / 2, top + ph, colour);
    FillRect(t, centerX - pw / 2, top, centerX + pw / 2, top + ph / 6, Shade(colour, 1.15f));
}

engine::Result<Bytes> ProductThumbnail(const ProductSource& p) {
    Texture2D t(256, 256);
    t.Fill({246, 245, 242, 255});
    FillRect(t, 20, 232, 236, 238, {222, 220, 214, 255});
    DrawProduct(t, p, 232, 200, 200, 128);
    return Png(t);
}

engine::Result<Bytes> ProductInRoom(const ProductSource& p) {
    Texture2D t(384, 256);
    t.Fill({232, 224, 210, 255});
    FillRect(t, 0, 190, 384, 256, {176, 140, 104, 255});
    for (int x = 0; x < 384; x += 48) FillRect(t, x, 190, x + 1, 256, {150, 118, 86, 255});
    // The floor begins at 190, but the product stands at 214, so it appears to be in the room and
    // not on the edge of the wall.
    DrawProduct(t, p, 214, 260, 180, 192);
    return Png(t);
}

engine::Result<Bytes> Tile(std::string_view name) {
    Texture2D t(256, 256);
    Color32 c = NameColour(name);
    t.Fill(c);
    FillDisc(t, 128, 128, 80, Shade(c, 1.3f));
    FillDisc(t, 128, 128, 40, Shade(c, 0.8f));
    return Png(t);
}

engine::Result<Bytes> Flag(const FlagSource& f) {
    // The list is padded with white to three entries, so patterns may use c[1] and c[2] even when
    // the data gives fewer colours.
    std::vector<Color32> c;
    for (const auto& hex : f.Colours) c.push_back(ParseColour(hex));
    while (c.size() < 3) c.push_back({255, 255, 255, 255});
    bool square = f.Pattern == "cross";
    Texture2D t(square ? 40 : 64, 40);
    int w = t.width(), h = t.height();
    // Stripes are counted from the colours given, not from the padded list: two colours make two
    // stripes. The minimum of 1 keeps the divisions by n valid when there are none.
    size_t n = f.Colours.empty() ? 1 : f.Colours.size();
    t.Fill(c[0]);
    if (f.Pattern == "hstripes") {
        // Both edges of a stripe come from the same formula, so rounding leaves no gaps: three
        // stripes on a height of 40 meet at 13 and 26 and end at 40.
        for (size_t i = 0; i < n; ++i)
            FillRect(t, 0, static_cast<int>(h * i / n), w, static_cast<int>(h * (i + 1) / n), c[i]);
    } else if (f.Pattern == "vstripes") {
        for (size_t i = 0; i < n; ++i)
            FillRect(t, static_cast<int>(w * i / n), 0, static_cast<int>(w * (i + 1) / n), h, c[i]);
    } else if (f.Pattern == "cross") {
        FillRect(t, w * 2 / 5, h / 5, w * 3 / 5, h * 4 / 5, c[1]);
        FillRect(t, w / 5, h * 2 / 5, w * 4 / 5, h * 3 / 5, c[1]);
    } else if (f.Pattern == "nordic") {
        FillRect(t, w * 5 / 16, 0, w * 7 / 16, h, c[1]);
        FillRect(t, 0, h * 2 / 5, w, h * 3 / 5, c[1]);
    } else if (f.Pattern == "canton") {
        for (int i = 0; i < 13; ++i) FillRect(t, 0, h * i / 13, w, h * (i + 1) / 13, c[i % 2]);
        // Drawn over the stripes, its height uses the same rounding as they do, so it ends exactly
        // on the lower edge of the seventh stripe, at 21 of 40.
        FillRect(t, 0, 0, w * 2 / 5, h * 7 / 13, c[2]);
    } else if (f.Pattern == "crescent") {
        FillDisc(t, w * 0.4f, h * 0.5f, h * 0.25f, c[1]);
        // A smaller disc in the ground colour, shifted to the right, cuts the first disc down to a
        // crescent. It must come after that disc and before the small one beside it.
        FillDisc(t, w * 0.45f, h * 0.5f, h * 0.2f, c[0]);
        FillDisc(t, w * 0.62f, h * 0.5f, h * 0.08f, c[1]);
    } else if (f.Pattern == "disc") {
        FillDisc(t, w * 0.5f, h * 0.5f, h * 0.3f, c[1]);
    }
    // A pattern that matches no branch yields a plain field in the first colour.
    return Png(t);
}

// Only scales the bytes to 0..1, without a gamma curve: 160 becomes about 0.627. The colour's
// alpha is ignored and set to 1.
glm::vec4 Linear(Color32 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
}

// Low byte first, as zip records require: 0x0021 is written as 21 00. Put32 builds on this and
// writes the low half first.
void Put16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

// Writes each entry's header, name and content to `out` while collecting the matching directory
// records in `central`, which follow at the end. Sizes and offsets are held in 32 bits, and name
// lengths and the entry count in 16, so entries must stay within those limits.
std::vector<uint8_t> MakeStoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    constexpr uint16_t kDosDate = 0x21;  // 1 January 1980: the archive carries no time of its own
    Bytes out, central;
    for (const auto& [name, content] : entries) {
        // Taken before the header is written, because the directory record must point at the start
        // of that header.
        auto offset = static_cast<uint32_t>(out.size());
        uint32_t crc = platform::Cipher::Crc32(platform::AsBytes(content));
        auto size = static_cast<uint32_t>(content.size());
        auto nameSize = static_cast<uint16_t>(name.size());
        Put32(out, 0x04034b50);
        Put16(out, 10), Put16(out, 0), Put16(out, 0), Put16(out, 0), Put16(out, kDosDate);
        // The size appears twice, as packed and unpacked size, which are equal for stored content.
        Put32(out, crc), Put32(out, size), Put32(out, size), Put16(out, nameSize), Put16(out, 0);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), content.begin(), content.end());

        Put32(central, 0x02014b50);
        // The high byte, 3, marks the entry as made on Unix, which is what gives the file mode in
        // the upper half of the attributes below its meaning: a regular file, 0644.
        Put16(central, 0x031e), Put16(central, 10), Put16(central, 0), Put16(central, 0), Put16(central, 0);
        Put16(central, kDosDate), Put32(central, crc), Put32(central, size), Put32(central, size);
        Put16(central, nameSize), Put16(central, 0), Put16(central, 0), Put16(central, 0), Put16(central, 0);
        Put32(central, 0100644u << 16), Put32(central, offset);
        central.insert(central.end(), name.begin(), name.end());
    }
    // Must be read before the directory is appended, while the size of `out` is still where the
    // directory begins.
    auto centralOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    auto count = static_cast<uint16_t>(entries.size());
    Put32(out, 0x06054b50);
    Put16(out, 0), Put16(out, 0), Put16(out, count), Put16(out, count);
    Put32(out, static_cast<uint32_t>(central.size())), Put32(out, centralOffset), Put16(out, 0);
    return out;
}

StaticFile BackendData::NamedTile(std::string name) {
    return {"image/png", [name = std::move(name)] { return Tile(name); }};
}

// Registers a maker for each path; pictures and served bundles are made when their maker is
// called. List bundles are also built once here, for the checksums in their manifests. A path
// registered twice keeps the later maker.
std::map<std::string, StaticFile> BackendData::StaticFiles() const {
    std::map<std::string, StaticFile> files;
    const std::string images(paths::kImages), bundles(paths::kBundles);
    auto png = [&](std::string path, std::function<engine::Result<Bytes>()> make) {
        files[std::move(path)] = {"image/png", std::move(make)};
    };
    auto glb = [&](std::string path, std::function<engine::Result<Bytes>()> make) {
        files[std::move(path)] = {"model/gltf-binary", std::move(make)};
    };

    // The flags are copied into the maker. One flag that fails to encode fails the whole bundle.
    glb(std::string(paths::kFlags), [flags = flags_]() -> engine::Result<Bytes> {
        BundleWriter writer;
        for (const auto& f : flags) {
            auto picture = Flag(f);
            if (!picture) return picture.error();
            writer.AddImage(f.Code, std::move(picture.value()));
        }
        return writer.ToGlb();
    });
    for (const auto& market : markets_.Markets) {
        if (market.CharacterSet) {
            glb(std::string(paths::kCharsets) + market.CharacterSet->Name + ".glb",
                [set = *market.CharacterSet]() -> engine::Result<Bytes> {
                    BundleWriter writer;
                    for (const auto& font : set.Fonts) {
                        if (auto ok = writer.AddComponent(writer.AddNode(font), "FontAsset", font); !ok)
                            return ok.error();
                    }
                    return writer.ToGlb();
                });
        }
        if (!market.Privacy.empty()) {
            // The page is looked up and copied now, not on request, and at() throws if the market
            // names a page that was not loaded.
            files[std::string(paths::kPrivacy) + market.Key() + "/pp.zip"] = {
                "application/zip", [page = privacyPages_.at(market.Privacy)]() -> engine::Result<Bytes> {
                    return MakeStoredZip({{"pp.html", page}});
                }};
        }
    }

    for (const auto& p : catalogue_.Products) {
        const std::string base = images + "products/" + p.Id;
        // `p` refers to the element inside catalogue_.Products, so the makers stay valid only
        // while that vector is neither moved nor changed.
        png(base + ".png", [&p] { return ProductThumbnail(p); });
        png(base + "-room.png", [&p] { return ProductInRoom(p); });
        if (p.HasModel()) {
            glb(std::string(paths::kProductBundles) + p.Id + ".glb",
                [this, &p]() -> engine::Result<Bytes> { return ProductBundle(p); });
        }
    }
    // An explicit stack walks the category tree to any depth. The order of visits does not matter,
    // as the results go into a map keyed by path.
    std::vector<const CategorySource*> walk;
    for (const auto& root : catalogue_.Categories) walk.push_back(&root);
    while (!walk.empty()) {
        const CategorySource* cat = walk.back();
        walk.pop_back();
        if (cat->Image)
            png(images + "categories/" + std::to_string(cat->Id) + ".png", [cat] { return Tile(cat->Key); });
        for (const auto& child : cat->Children) walk.push_back(&child);
    }
    for (const auto& [folder, sets] : {std::pair{"series/", &catalogue_.Series},
                                       {"collections/", &catalogue_.Collections},
                                       {"groups/", &catalogue_.Groups}}) {
        // The makers hold on to the set itself, not to the temporary list of pairs being looped
        // over, which is gone once the loop ends.
        for (const auto& s : *sets) png(images + folder + std::to_string(s.Id) + ".png", [&s] { return Tile(s.Key); });
    }
    std::map<std::string, std::vector<platform::BundleManager::Entry>> manifests;
    for (const auto& list : catalogue_.Lists) {
        const std::string base = images + "lists/" + std::to_string(list.Id);
        if (list.Image) png(base + ".png", [&list] { return Tile(list.Name); });
        for (const auto& item : list.Items) {
            if (item.Image) png(base + "/" + std::to_string(item.Id) + ".png", [&item] { return Tile(item.Value); });
            if (item.Asset) {
                glb(bundles + item.Asset->Path, [asset = *item.Asset, value = item.Value]() -> engine::Result<Bytes> {
                    return ListBundle(asset, value);
                });
                // Each folder of list bundles has a manifest of its bundles, for the bundle manager.
                auto slash = item.Asset->Path.rfind('/');
                // The folder keeps its trailing slash, so "a/b.glb" splits into "a/" and "b.glb".
                // A path without a slash belongs to the manifest directly below /bundles/.
                std::string folder = slash == std::string::npos ? std::string() : item.Asset->Path.substr(0, slash + 1);
                // The checksum is taken from a bundle built with the same asset and value as the
                // maker above uses, so it matches the served bytes as long as the build gives the
                // same result each time.
                manifests[folder].push_back({item.Asset->Path.substr(folder.size()), item.Asset->Version,
                                             platform::Cipher::Crc32(ListBundle(*item.Asset, item.Value))});
            }
        }
    }
    for (auto& [folder, entries] : manifests) {
        files[bundles + folder + "manifest.json"] = {
            "application/json", [manifest = platform::BundleManager::Manifest{entries}]() -> engine::Result<Bytes> {
                auto text = platform::ToJson(manifest);
                return Bytes(text.begin(), text.end());
            }};
    }
    return files;
}

Bytes BackendData::ProductBundle(const ProductSource& p) const {
    Color32 c = ParseColour(p.Colour);
    // A product without a model material is built as "plain", so this can be called for products
    // that StaticFiles offers no bundle for.
    return ProductModels::Build({p.Id, p.Type, p.Size, p.Model.value_or("plain"), Linear(c), p.Mount == "CEILING"});
}

// Reads the checksums worked out at load instead of building the bundle again; an unknown id gives
// 0.
uint32_t BackendData::ProductBundleCrc(const std::string& productId) const {
    auto it = modelCrcs_.find(productId);
    return it == modelCrcs_.end() ? 0 : it->second;
}

Bytes BackendData::ListBundle(const ListAssetSource& asset, const std::string& value) {
    // The showroom is a fixed model, so the entry's size and value play no part in it. For other
    // models the value serves as the id and also picks the colour.
    if (asset.Model == "showroom") return ShowroomModel::Build();
    Color32 c = NameColour(value);
    return ProductModels::Build({value, "", asset.Size, asset.Model, Linear(c), false});
}

}  // namespace sim
