/*
 * Covers the mapping between JSON and C++ types, together with the memory helpers used around it.
 * A type takes part by listing its members in a static "fields" tuple, or by specialising
 * JsonCodec when its wire form is not an object; FromJson and ToJson work from either. Failed
 * reads return an error with a kind and a path to the bad value. The later tests check lifetimes:
 * a document outliving its buffer, records keeping their arena alive, and heap reservations
 * overlapping on two threads.
 */
#include "platform/HeapTuning.h"
#include "platform/Json.h"
#include "platform/RecordArena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class Kind { None = 0, Sofa = 1, Chair = 2 };

// The tuple's order is the order of writing, and its names are the ones on the wire. The members
// must be declared above it, because it takes their addresses inside the class.
struct ImageUrl {
    int SortNr = 0;
    std::string Url;
    static constexpr auto fields =
        std::tuple{platform::Field("SortNr", &ImageUrl::SortNr), platform::Field("Url", &ImageUrl::Url)};
    bool operator==(const ImageUrl&) const = default;
};

// Holds one member of each kind that the mapping has to handle, from text and numbers to optional,
// list and map. "unset" makes a member that was not read distinguishable from one read as empty.
struct Product {
    std::string ProductId = "unset";
    int64_t GlobalId = 0;
    double Price = 0;
    bool Active = false;
    uint32_t Checksum = 0;
    Kind Type = Kind::None;
    std::optional<int> Position;
    std::vector<ImageUrl> ImageUrls;
    std::vector<int> CategoryIdList;
    std::map<std::string, std::string> Properties;
    static constexpr auto fields = std::tuple{platform::Field("ProductId", &Product::ProductId),
                                              platform::Field("GlobalId", &Product::GlobalId),
                                              platform::Field("Price", &Product::Price),
                                              platform::Field("Active", &Product::Active),
                                              platform::Field("Checksum", &Product::Checksum),
                                              platform::Field("Type", &Product::Type),
                                              platform::Field("Position", &Product::Position),
                                              platform::Field("ImageUrls", &Product::ImageUrls),
                                              platform::Field("CategoryIdList", &Product::CategoryIdList),
                                              platform::Field("Properties", &Product::Properties)};
    bool operator==(const Product&) const = default;
};

TEST(JsonTest, ReadsMembersWithoutRegardToCase) {
    auto p = platform::FromJson<Product>(R"({
        "productid": "P-1", "GLOBALID": 9007199254740993, "price": 199.5, "active": true, "checksum": 4294967295,
        "type": 2, "position": 4, "imageurls": [{"sortnr": 1, "url": "a.jpg"}, {"SORTNR": 2, "URL": "b.jpg"}],
        "categoryIdList": [3, 5], "properties": {"Colour": "red"}})");
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(p->ProductId, "P-1");
    // This is 2^53 + 1, which a double can't hold. Reading it by way of a double would give
    // ...992.
    EXPECT_EQ(p->GlobalId, 9007199254740993);
    EXPECT_DOUBLE_EQ(p->Price, 199.5);
    EXPECT_TRUE(p->Active);
    EXPECT_EQ(p->Checksum, 4294967295u);
    EXPECT_EQ(p->Type, Kind::Chair);
    EXPECT_EQ(p->Position, 4);
    EXPECT_EQ(p->ImageUrls, (std::vector<ImageUrl>{{1, "a.jpg"}, {2, "b.jpg"}}));
    EXPECT_EQ(p->CategoryIdList, (std::vector<int>{3, 5}));
    // Ignoring case applies to declared fields; a map's keys are data and keep their spelling.
    EXPECT_EQ(p->Properties.at("Colour"), "red");
}

// Field names are compared in word loads for the common lengths: a difference anywhere counts, at every
// length the comparison takes a different road for.
TEST(JsonTest, NamesMatchOnlyWhenEveryByteDoes) {
    for (std::string name : {"I", "Url", "minX", "SortNr", "Version", "ProductId", "ProductTypeName", "ProductGroupIds",
                             "PriceCurrencyCode", "ProductGroupIdList"}) {
        // The copy puts equal bytes at another address, so the match can't come from comparing
        // pointers.
        EXPECT_TRUE(platform::json_detail::SameName(name, std::string(name))) << name;
        EXPECT_FALSE(platform::json_detail::SameName(name, name + "x")) << name;
        for (size_t at = 0; at < name.size(); ++at) {
            std::string other = name;
            // Flipping the lowest bit is the smallest change a byte can have. Doing it at each
            // position in turn exposes a word load that misses a byte at the start, middle or end.
            other[at] = static_cast<char>(other[at] ^ 0x01);
            EXPECT_FALSE(platform::json_detail::SameName(name, other)) << name << " at " << at;
        }
    }
}

TEST(JsonTest, MissingNullAndUnknownMembersLeaveDefaults) {
    // Null for a plain number counts as absent, so Price keeps its default. The unknown member is
    // skipped along with what is nested in it.
    auto p = platform::FromJson<Product>(R"({"Price": null, "Position": null, "Extra": {"deep": [1, 2]}})");
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(p->ProductId, "unset");
    EXPECT_EQ(p->Price, 0);
    EXPECT_FALSE(p->Position);
    EXPECT_TRUE(p->ImageUrls.empty());
}

struct TwoCases {
    int id = 0;
    int Id = 0;
    static constexpr auto fields =
        std::tuple{platform::Field("id", &TwoCases::id), platform::Field("Id", &TwoCases::Id)};
};

TEST(JsonTest, AnExactNameWinsOverOneThatDiffersInCase) {
    // The members come in the opposite order to the fields. Taking the first field that matches
    // without regard to case would put 2 into id, and Id would stay 0.
    auto r = platform::FromJson<TwoCases>(R"({"Id": 2, "id": 1})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->id, 1);
    EXPECT_EQ(r->Id, 2);
}

TEST(JsonTest, WrongTypesAreParseErrorsThatSayWhere) {
    struct Case {
        const char* json;
        const char* where;
    } cases[] = {
        {R"({"ProductId": 12})", "at ProductId"},
        {R"({"Active": "yes"})", "at Active"},
        {R"({"Price": "1.5"})", "at Price"},
        {R"({"GlobalId": 1.5})", "at GlobalId"},
        {R"({"Checksum": -1})", "at Checksum"},
        {R"({"Checksum": 4294967296})", "at Checksum"},
        {R"({"Type": 3000000000})", "at Type"},
        {R"({"ImageUrls": {"SortNr": 1}})", "at ImageUrls"},
        {R"({"ImageUrls": [{"SortNr": 1}, {"SortNr": "two"}]})", "at ImageUrls[1].SortNr"},
        {R"({"CategoryIdList": [1, true]})", "at CategoryIdList[1]"},
        {R"({"Properties": {"Colour": 5}})", "at Properties.Colour"},
        {R"([1, 2])", "at the root"},
    };
    for (const auto& c : cases) {
        auto p = platform::FromJson<Product>(c.json);
        ASSERT_FALSE(p) << c.json;
        EXPECT_EQ(p.error().kind, engine::ErrorKind::Parse);
        EXPECT_NE(p.error().message.find(c.where), std::string::npos) << c.json << " -> " << p.error().message;
    }
}

TEST(JsonTest, WholeNumbersWrittenAsDoublesReadAsIntegers) {
    // What counts is the value, not the notation: 3.0 and 1e3 are whole, while 1.5 for the same
    // field is an error in the test above.
    auto p = platform::FromJson<Product>(R"({"GlobalId": 3.0, "Checksum": 1e3})");
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(p->GlobalId, 3);
    EXPECT_EQ(p->Checksum, 1000u);
}

TEST(JsonTest, SyntaxErrorsAreParseErrors) {
    // The member "a" is not a field of Product, so a syntax error is reported even where nothing
    // would be read from it.
    for (const char* text : {"", "{", R"({"a": })", R"({"a": 1,})", "nul"}) {
        auto p = platform::FromJson<Product>(text);
        ASSERT_FALSE(p) << text;
        EXPECT_EQ(p.error().kind, engine::ErrorKind::Parse);
    }
}

TEST(JsonTest, WritingKeepsTheDeclaredOrderAndReadsBack) {
    Product p;
    // The quote and the line break must be escaped on writing for the text to be read back.
    p.ProductId = "P-\"1\"\n";
    p.GlobalId = -5;
    p.Price = 0.1;
    p.Type = Kind::Sofa;
    p.ImageUrls = {{1, "x.jpg"}};
    p.Properties = {{"b", "2"}, {"a", "1"}};
    std::string text = platform::ToJson(p);
    // An empty optional is written as null and an empty list as [], so no member is left out. The
    // map comes out sorted by key, whatever order it was filled in.
    EXPECT_EQ(text, R"({"ProductId":"P-\"1\"\n","GlobalId":-5,"Price":0.1,"Active":false,"Checksum":0,"Type":1,)"
                    R"("Position":null,"ImageUrls":[{"SortNr":1,"Url":"x.jpg"}],"CategoryIdList":[],)"
                    R"("Properties":{"a":"1","b":"2"}})");
    auto back = platform::FromJson<Product>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.value(), p);
}

TEST(JsonTest, TopLevelArraysOfRecordsRead) {
    auto list = platform::FromJson<std::vector<ImageUrl>>(R"([{"Url":"a"},{"Url":"b"}])");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1].Url, "b");
}

// Has no field list, so it can be read and written only through the codec below. The unnamed
// namespace is closed for that, because a specialisation has to stand in a namespace that encloses
// the template.
struct Pair {
    std::string Key, Value;
};

}  // namespace

// A type with its own wire form: ["key", "value"].
template <>
struct platform::JsonCodec<Pair> {
    static bool Read(JsonValue v, Pair& out, JsonReadError& err) {
        std::vector<std::string> items;
        // The list's own read has already put the reason into err, so the failure is just passed
        // on.
        if (!JsonRead(v, items, err)) return false;
        // A list such as ["a"] is valid as texts but too short for a pair; without the check
        // items[1] would lie beyond its end.
        if (items.size() != 2) return err.Fail("expected two texts");
        out = {items[0], items[1]};
        return true;
    }
    static void Write(JsonWriter& w, const Pair& p) { JsonWrite(w, std::vector<std::string>{p.Key, p.Value}); }
};

namespace {

TEST(JsonTest, TypesWithACodecUseIt) {
    auto pairs = platform::FromJson<std::vector<Pair>>(R"([["a","1"],["b","2"]])");
    ASSERT_TRUE(pairs) << pairs.error().message;
    EXPECT_EQ((*pairs)[1].Value, "2");
    EXPECT_EQ(platform::ToJson(pairs.value()), R"([["a","1"],["b","2"]])");
    EXPECT_FALSE(platform::FromJson<std::vector<Pair>>(R"([["a"]])"));
}

TEST(JsonTest, ParsersOnSeveralThreadsDoNotMeet) {
    std::vector<std::thread> threads;
    // Each thread writes its own element, and separate ints may be written at once without a lock.
    // A vector of bool would not allow that.
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &good] {
            for (int i = 0; i < 200; ++i) {
                std::string text = R"({"GlobalId": )" + std::to_string(t * 1000 + i) + "}";
                auto p = platform::FromJson<Product>(text);
                // The number encodes thread and round, such as 2005 for thread 2 in round 5, so a
                // value leaking over from another thread's parser would be noticed.
                if (p && p->GlobalId == t * 1000 + i) ++good[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(good, (std::vector<int>{200, 200, 200, 200}));
}

TEST(JsonTest, JsonLineKeepsMemberOrderAndTypes) {
    // The values come in as mixed C++ types. A string literal could also convert to bool, so
    // "view" coming out as text shows that the right type was chosen.
    std::string line = platform::JsonLine(
        {{"t", 12.5}, {"kind", "view"}, {"name", "Live\"View\""}, {"n", int64_t{3}}, {"ok", true}, {"x", nullptr}});
    EXPECT_EQ(line, R"({"t":12.5,"kind":"view","name":"Live\"View\"","n":3,"ok":true,"x":null})");
    // A record has to stay on one line, so that output holding many of them can be split at line
    // breaks.
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

}  // namespace

namespace {

// A document of its own reads in place from a padded buffer and outlives the text it was parsed from.
TEST(JsonDocumentTest, ReadsInPlaceAndOutlivesItsText) {
    // Big is the largest 64-bit unsigned number, beyond what int64_t holds. It and the other
    // members that Product lacks must not keep the document from parsing or the record from being
    // read.
    std::string text = R"({"ProductId":"p1","ImageUrls":[{"SortNr":2,"Url":"u"}],"Notes":["a Partial one"],
                          "Price":1.5,"Big":18446744073709551615,"Flag":null})";
    platform::PaddedBuffer buffer(text.size());
    std::memcpy(buffer.data(), text.data(), text.size());
    auto document = platform::JsonDocument::Parse(buffer);
    ASSERT_TRUE(document) << document.error().message;
    buffer.Release();  // the document keeps what it needs

    Product product;
    ASSERT_TRUE(document->ReadInto(product));
    EXPECT_EQ(product.ProductId, "p1");
    EXPECT_EQ(product.ImageUrls, (std::vector<ImageUrl>{{2, "u"}}));
    EXPECT_DOUBLE_EQ(product.Price, 1.5);
    // Counts the members present in the text, including those that Product doesn't map and the one
    // that is null.
    EXPECT_EQ(document->Root().Count(), 6u);

    EXPECT_FALSE(platform::JsonDocument::Parse(std::string_view(R"({"a":)")));
}

TEST(JsonDocumentTest, PaddedBuffersKeepTheirBytesWhenTheyGrow) {
    for (size_t size : {size_t{10}, size_t{8} << 20}) {  // from the heap, and a mapping of its own
        platform::PaddedBuffer buffer(size);
        std::memset(buffer.data(), 'x', size);
        // Growing may move the bytes, so data() is asked for again and no earlier pointer is kept.
        buffer.Resize(size * 2);
        EXPECT_EQ(buffer.size(), size * 2);
        EXPECT_EQ(buffer.view().substr(0, size), std::string(size, 'x'));
        buffer.Resize(3);
        EXPECT_EQ(buffer.view(), "xxx");
        // This byte held 'x' before the buffer shrank, so Resize must clear the padding again and
        // can't rely on it having been zero from the start.
        EXPECT_EQ(buffer.data()[3], '\0') << "the padding is zeroed";
    }
}

// Records made inside a scope share its arena across several blocks, aligned as their type asks, and stay
// whole after the arena's own handle and the scope have gone; outside a scope they come from the heap.
TEST(RecordArenaTest, RecordsLiveInTheirArenaUntilTheLastOneGoes) {
    // The alignment is stricter than an ordinary allocation promises, and the size forces the
    // arena to open several blocks. The string owns memory outside the arena.
    struct alignas(32) Wide {
        char bytes[3000];
        std::string text;
    };
    std::vector<std::shared_ptr<Wide>> kept;
    // Sees whether the arena still exists without keeping it alive.
    std::weak_ptr<platform::RecordArena> watch;
    {
        auto arena = std::make_shared<platform::RecordArena>();
        watch = arena;
        // While the scope lives, ArenaShared on this thread takes its memory from this arena. It
        // is declared after the handle and so ends before the handle goes.
        platform::RecordArena::Scope scope(arena);
        for (int i = 0; i < 2000; ++i) {  // about 6 MB: more than the first blocks
            auto record = platform::ArenaShared<Wide>();
            record->text = "record number " + std::to_string(i) + " with a text on the heap";
            std::memset(record->bytes, i & 0xFF, sizeof record->bytes);
            kept.push_back(std::move(record));
        }
        EXPECT_GE(arena->used(), 2000 * sizeof(Wide));
        // Trimming happens while the records are in use, so it must leave their memory alone; the
        // loop below checks this.
        arena->Trim();
    }
    EXPECT_FALSE(platform::RecordArena::Current());
    ASSERT_FALSE(watch.expired()) << "the records hold their arena";
    int wrong = 0;
    for (int i = 0; i < 2000; ++i) {
        const Wide& r = *kept[i];
        // Adds up three checks per record: the alignment, the last byte of the filled array and
        // the text. Counting gives one failure message in place of up to 2000.
        wrong += reinterpret_cast<uintptr_t>(&r) % 32 != 0 || r.bytes[2999] != static_cast<char>(i & 0xFF) ||
                 r.text != "record number " + std::to_string(i) + " with a text on the heap";
    }
    EXPECT_EQ(wrong, 0);
    // One record out of 2000 is enough to hold the whole arena.
    kept.resize(1);
    EXPECT_FALSE(watch.expired());
    // The last reference is moved into a thread that never opened a scope, so freeing the arena
    // must not depend on the thread that made it. The lambda is mutable because reset changes its
    // captured pointer.
    std::thread([last = std::move(kept.front())]() mutable { last.reset(); }).join();
    EXPECT_TRUE(watch.expired()) << "the last record takes the arena with it";
    EXPECT_NE(platform::ArenaShared<Wide>(), nullptr);  // no scope: the heap
}

// Reservations that overlap on two threads leave the heap whole: what is allocated meanwhile and after
// keeps its bytes, and a reservation too small to matter does nothing.
TEST(HeapReservationTest, OverlappingReservationsLeaveTheHeapWhole) {
    // The seeds keep the numbers apart: seed 1 covers 100000 to 119999 and seed 2 starts at
    // 200000. The forty extra characters are meant to give each text its own heap block, and the
    // vector reallocates as it grows.
    auto fill = [](std::vector<std::string>& out, int seed) {
        for (int i = 0; i < 20000; ++i) {
            out.push_back("text " + std::to_string(seed * 100000 + i) + std::string(40, 'x'));
        }
    };
    std::vector<std::string> a, b, after;
    {
        // Declared first, so it is still in place while the larger ones come and go.
        platform::HeapReservation small(1024);
        platform::HeapReservation first(size_t{40} << 20);
        std::thread other([&] {
            // Ends on the other thread when the lambda returns, while the first is still in force:
            // the first was made before this thread started and outlives the join.
            platform::HeapReservation second(size_t{80} << 20);
            fill(b, 2);
        });
        fill(a, 1);
        // After the join, b can be read here without a lock.
        other.join();
    }
    // Runs once the reservations have ended, to show that the heap still serves new blocks without
    // touching the texts in a and b.
    fill(after, 3);
    int wrong = 0;
    for (int i = 0; i < 20000; ++i) {
        wrong += a[i] != "text " + std::to_string(100000 + i) + std::string(40, 'x');
        wrong += b[i] != "text " + std::to_string(200000 + i) + std::string(40, 'x');
        wrong += after[i] != "text " + std::to_string(300000 + i) + std::string(40, 'x');
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
