/*
 * Builds a synthetic furniture catalogue as JSON, with its size, seed and URL prefixes taken from
 * the shape. The category tree comes first, then the products, which pick their categories from
 * its leaves, and last the series, collections, groups and lists, which refer to ids made earlier.
 * One random generator is passed by reference through these steps, so adding, removing or moving a
 * draw changes what is generated after it. Products go to the writer one at a time, while the rest
 * gathers in the head handed to Finish.
 */
#include "bench/CatalogueGenerator.h"

#include "sim/BackendWire.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace bench {
namespace {

using namespace sim::wire;

// Entries must be non-empty and start with a lower-case letter, because Word capitalises the first
// character by arithmetic. "ta" is listed twice and so is drawn twice as often as the others.
constexpr std::string_view kSyllables[] = {"lun",  "dra", "haf", "rek", "som", "mer", "vin", "dla", "stra",
                                           "ndby", "hyl", "la",  "kub", "ba",  "mat", "tby", "sit", "tra",
                                           "kan",  "tor", "lad", "by",  "nat", "ta",  "lys", "ka",  "kno",
                                           "pp",   "cir", "kla", "fil", "ta",  "ost"};

constexpr std::string_view kTypes[] = {"Three-seat sofa",
                                       "Two-seat sofa with chaise longue",
                                       "Corner sofa, 4-seat",
                                       "Armchair",
                                       "Footstool with storage",
                                       "Coffee table",
                                       "Side table",
                                       "Bookcase",
                                       "Wall shelf with drawer",
                                       "Extendable dining table",
                                       "Dining table",
                                       "Chair with armrests",
                                       "Bar stool with backrest",
                                       "Bed frame with storage boxes",
                                       "Chest of 6 drawers",
                                       "Bedside table",
                                       "Pendant lamp shade",
                                       "Floor lamp, arched",
                                       "Table lamp with LED bulb",
                                       "Rug, low pile",
                                       "Cushion cover",
                                       "Wardrobe with sliding doors",
                                       "TV bench",
                                       "Glass-door cabinet"};

// The commas, slashes and spaces in these texts give Slug separators to fold.
constexpr std::string_view kDesigns[] = {"Vessla light grey",
                                         "Grann leather, cognac/black",
                                         "Kelda beige",
                                         "Birch veneer/Ranne green",
                                         "oak veneer",
                                         "white stained oak effect",
                                         "black-brown",
                                         "anthracite/light grey",
                                         "160x200 cm",
                                         "80x202 cm",
                                         "tempered glass, black",
                                         "bamboo, handmade",
                                         "brass-colour/white",
                                         "with 3 drawers",
                                         "adjustable height",
                                         "natural rattan"};

// Repetition acts as a weight: FLOOR fills three of the six slots, so about half the draws give
// it, and the others about a sixth each.
constexpr std::string_view kMounts[] = {"FLOOR", "FLOOR", "FLOOR", "WALL", "CEILING", "TABLE"};

// Holds the categories with each parent ahead of its children, plus the ids of the third-level
// ones, the only categories products are assigned to.
struct Tree {
    std::vector<Category> categories;
    std::vector<int> leaves;
};

// Needs at least one syllable, since the first character is overwritten with its capital.
std::string Word(std::mt19937& rng, int syllables) {
    std::string w;
    for (int i = 0; i < syllables; ++i) w += kSyllables[rng() % std::size(kSyllables)];
    w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
}

// Lower-cases letters and digits and folds each run of other characters into one hyphen, with none
// at either end: "Grann leather, cognac/black" becomes "grann-leather-cognac-black".
std::string Slug(std::string_view text) {
    std::string out;
    for (char c : text) {
        // The cast matters because the character functions are undefined for negative char values.
        if (std::isalnum(static_cast<unsigned char>(c))) {
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        } else if (!out.empty() && out.back() != '-') {
            out.push_back('-');
        }
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
}

// Returns text rather than a number so that leading zeros survive and the length is exactly
// `count`.
std::string Digits(std::mt19937& rng, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out.push_back(static_cast<char>('0' + rng() % 10));
    return out;
}

// Twelve rooms, eight kinds each, and as many leaves below as keep about twenty-five products a leaf.
Tree MakeTree(const CatalogueShape& shape, std::mt19937& rng) {
    Tree tree;
    const int roots = 12, kinds = 8;
    // The divisor is 12 * 8 * 25 = 2400. For example, 12,000 products give 5 leaves per kind and
    // 480 leaves in all; 2,000 give 0, raised to 3; 50,000 give 20, cut to 12, so leaves then hold
    // more products each.
    const int leavesPerKind = std::clamp(static_cast<int>(shape.products / (roots * kinds * 25)), 3, 12);
    int id = 1;
    // Appends one category and returns its id, which the caller passes as the parent of the next
    // level. Ids run depth first from 1: with three leaves per kind, root 1 has kind 2 with leaves
    // 3, 4 and 5, and the next kind is 6.
    auto add = [&](std::optional<int> parent, int level) {
        Category c;
        c.CategoryId = id++;
        c.ParentCategoryId = parent;
        c.CategoryName = Word(rng, 2) + " " + std::string(kTypes[rng() % std::size(kTypes)]) + "s";
        c.CategoryType = level;
        c.CatalogueId = "cat" + std::to_string(c.CategoryId);
        c.ThumbnailUrl = shape.cdn + "/images/categories/" + Slug(c.CategoryName) + "-" + c.CatalogueId + ".jpg";
        tree.categories.push_back(c);
        return c.CategoryId;
    };
    for (int r = 0; r < roots; ++r) {
        int root = add(std::nullopt, 1);
        for (int k = 0; k < kinds; ++k) {
            int kind = add(root, 2);
            for (int l = 0; l < leavesPerKind; ++l) tree.leaves.push_back(add(kind, 3));
        }
    }
    return tree;
}

// Fills one product from its index and random draws. The index alone decides ProductId and the
// group, so these stay the same when draws change. The number of draws varies from product to
// product, as the asset, categories and images are variable.
Product MakeProduct(const CatalogueShape& shape, const Tree& tree, size_t index, size_t groups, std::mt19937& rng) {
    Product p;
    // Unique by construction, unlike the random GlobalProductId, and numeric so that
    // GenerateCatalogue can turn it back into an int for the groups.
    p.ProductId = std::to_string(10'000'000 + index);
    p.GlobalProductId = Digits(rng, 8);
    p.ProductType = rng() % 8 == 0 ? "SPR" : "ART";
    p.ProductKeyId = p.ProductType + p.GlobalProductId;
    p.ProductName = Word(rng, 2 + static_cast<int>(rng() % 2));
    p.ProductTypeName = std::string(kTypes[rng() % std::size(kTypes)]);
    // Kept apart because the image slug uses only this first design, while the design text adds
    // two more independent draws that may repeat it.
    std::string_view colour = kDesigns[rng() % std::size(kDesigns)];
    p.ValidDesignText = std::string(colour) + ", " + std::string(kDesigns[rng() % std::size(kDesigns)]) + ", " +
                        std::string(kDesigns[rng() % std::size(kDesigns)]);
    p.ItemUnitCode = "PIECES";
    // Whole amounts from 10 to 1999 less one cent, so prices run from 9.99 to 1998.99.
    p.Price = static_cast<double>(10 + rng() % 1990) - 0.01;
    p.PriceCurrencyCode = "USD";
    p.ShopUrl = shape.shop + "/p/" + Slug(p.ProductName + " " + p.ProductTypeName + " " + p.ValidDesignText) + "-" +
                (p.ProductType == "SPR" ? "s" : "") + p.GlobalProductId + "/";
    p.Active = rng() % 50 != 0;
    char price[32];
    std::snprintf(price, sizeof price, "$%.2f", p.Price);
    p.DisplayPrice = price;
    const std::string slug = Slug(p.ProductName + " " + p.ProductTypeName + " " + std::string(colour));
    // About 85 in 100 products get an asset; the others keep LatestAsset as it was
    // default-constructed.
    if (rng() % 100 < 85) {
        AssetInfo asset;
        asset.Version = 1 + static_cast<int>(rng() % 12);
        asset.Checksum = static_cast<uint32_t>(rng());
        asset.Url = shape.cdn + "/bundles/android/" + p.GlobalProductId + "_v" + std::to_string(asset.Version) + ".glb";
        asset.AssetProperties.push_back({"MOUNTING_TYPE", std::string(kMounts[rng() % std::size(kMounts)])});
        float w = 300.0f + rng() % 2500, h = 50.0f + rng() % 2000, d = 300.0f + rng() % 1800;
        // The box is centred on the first and third axes and rests on zero on the second: a width
        // of 1000 gives -500 to 500, a height of 800 gives 0 to 800.
        asset.AssetProperties.push_back({"AABB", platform::ToJson(AABB{-w / 2, w / 2, 0, h, -d / 2, d / 2})});
        p.LatestAsset = std::move(asset);
    }
    // One category, plus a second one time in three and another one time in nine, so one to three.
    // Leaves are drawn independently, and the same one can appear twice.
    int categories = 1 + static_cast<int>(rng() % 3 == 0) + static_cast<int>(rng() % 9 == 0);
    for (int i = 0; i < categories; ++i) p.CategoryIdList.push_back(tree.leaves[rng() % tree.leaves.size()]);
    // Group ids start at 1 and are dealt round robin: with 4 groups, indexes 0 and 4 both land in
    // group 1. Zero groups must be skipped because of the modulus.
    if (groups > 0) p.ProductGroupIdList.push_back(static_cast<int>(1 + index % groups));
    int images = 5 + static_cast<int>(rng() % 4);
    for (int i = 0; i < images; ++i) {
        // Images are numbered from 1, and only the first asks for size "s"; the rest ask for "xl".
        p.ImageUrls.push_back({i + 1, shape.cdn + "/images/products/" + slug + "__0" + Digits(rng, 6) + "_pe" +
                                          Digits(rng, 6) + "_s5.jpg?f=" + (i == 0 ? "s" : "xl")});
    }
    return p;
}

}  // namespace

GeneratedCatalogue GenerateCatalogue(const CatalogueShape& shape) {
    std::mt19937 rng(shape.seed);
    Tree tree = MakeTree(shape, rng);
    // Integer division, so fewer than three products make no groups. Leftovers go to the first
    // groups: 10 products make 3 groups, with four members in the first and three in the others.
    const size_t groups = shape.products / 3;

    AllDataHead head;
    head.Categories = tree.categories;
    AllDataWriter writer;
    std::vector<std::string> ids;
    ids.reserve(shape.products);
    std::vector<std::vector<int>> groupMembers(groups);
    for (size_t i = 0; i < shape.products; ++i) {
        Product p = MakeProduct(shape, tree, i, groups, rng);
        ids.push_back(p.ProductId);
        // Membership is recorded from the product's own group id, less one for the vector index,
        // so both sides of the relation agree.
        if (!p.ProductGroupIdList.empty()) groupMembers[p.ProductGroupIdList[0] - 1].push_back(std::stoi(p.ProductId));
        writer.AddProduct(p);
    }

    // Series of twenty products and collections of fifty, drawn from the whole range.
    for (size_t s = 0; s < std::max<size_t>(1, shape.products / 20); ++s) {
        Series series;
        series.SeriesID = static_cast<int>(5000 + s);
        series.SeriesName = Word(rng, 2);
        // The running number keeps the id unique when two series draw the same name.
        series.CatalogueId = "series-" + Slug(series.SeriesName) + "-" + std::to_string(s);
        series.ImageUrl = shape.cdn + "/images/series/" + series.CatalogueId + ".jpg";
        // Drawn with replacement, so a product can occur more than once in a series.
        for (int k = 0; k < 20; ++k) series.Products.push_back(ids[rng() % ids.size()]);
        series.ProductCount = 20;
        // A fixed 85 percent of twenty, matching the share of products given an asset; it is not
        // counted from the products drawn.
        series.ModelCount = 17;
        head.Series.push_back(std::move(series));
    }
    // Five collections plus one per 200 products: 10,000 products give 55.
    for (size_t c = 0; c < 5 + shape.products / 200; ++c) {
        CollectionDetail collection;
        collection.CollectionId = static_cast<int>(6000 + c);
        collection.CollectionName = Word(rng, 2) + " living";
        collection.CatalogueId = "coll-" + Slug(collection.CollectionName) + "-" + std::to_string(c);
        collection.ImageUrl = shape.cdn + "/images/collections/" + collection.CatalogueId + ".jpg";
        for (int k = 0; k < 50 && !ids.empty(); ++k) collection.ProductIds.push_back(ids[rng() % ids.size()]);
        collection.ProductCount = static_cast<int>(collection.ProductIds.size());
        // Four fifths in integer arithmetic, so 50 products give 40.
        collection.ModelCount = collection.ProductCount * 4 / 5;
        head.Collections.push_back(std::move(collection));
    }
    for (size_t g = 0; g < groups; ++g) {
        ProductGroupingModel grouping;
        // The id is g + 1 to match the numbering MakeProduct gave the products.
        grouping.ProductGroup = {static_cast<int>(g + 1), "GRP" + std::to_string(g + 1), Word(rng, 2) + " variants",
                                 shape.cdn + "/images/groups/" + std::to_string(g + 1) + ".jpg"};
        grouping.ProductIdList = std::move(groupMembers[g]);
        head.ProductGroups.push_back(std::move(grouping));
    }
    // Pairs of list type and item count. Only the second list grows with the catalogue: 5,000
    // products give it 100 items, and it never has fewer than 10.
    const std::pair<int, size_t> lists[] = {
        {0, 30}, {1, std::max<size_t>(10, shape.products / 50)}, {2, 12}, {3, 20}, {3, 20}, {3, 20}};
    int listId = 800;
    for (const auto& [type, items] : lists) {
        CustomCatalogue list;
        list.AppCatalogueId = ++listId;
        list.AppCatalogueType = type;
        list.CatalogueName = type == 3 ? Word(rng, 3) + " ideas" : "List " + std::to_string(listId);
        list.ImageUrl = shape.cdn + "/images/lists/" + std::to_string(listId) + ".jpg";
        for (size_t k = 0; k < items && !ids.empty(); ++k) {
            AppCatalogueItem item;
            item.Id = static_cast<int>(k + 1);
            // Type 0 lists point to series and the others to products, so the series must already
            // be in the head. The modulus wraps round when there are fewer than 30 series, which
            // repeats them.
            item.Value = type == 0 ? head.Series[k % head.Series.size()].CatalogueId : ids[rng() % ids.size()];
            item.ImageUrl = list.ImageUrl;
            list.AppCatalogueGroup.Items.push_back(std::move(item));
        }
        head.CustomCatalogues.push_back(std::move(list));
    }

    GeneratedCatalogue out;
    out.products = writer.productCount();
    out.categories = head.Categories.size();
    out.json = writer.Finish(head);
    return out;
}

}  // namespace bench
