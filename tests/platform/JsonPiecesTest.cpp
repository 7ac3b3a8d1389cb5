/*
 * Checks that reading a large JSON list in separately parsed pieces gives the same object as
 * reading the text whole. The cutter guesses where elements start, so a guess can be fooled by
 * strings or nested objects; ReadInPieces must then return false, never a different result. Read
 * performs both readings and the tests compare them as written-out JSON. Fixed cases cover known
 * traps, random texts search for others, and one test looks at the cuts themselves.
 */
#include "platform/JsonPieces.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Part {
    std::string Key;
    int N = 0;
    static constexpr auto fields = std::tuple{platform::Field("Key", &Part::Key), platform::Field("N", &Part::N)};
};

// Id is the first field and so opens the text of an element; the trap texts imitate that
// beginning.
struct Item {
    std::string Id;
    std::string Name;
    std::vector<Part> Parts;
    std::vector<int> Numbers;
    static constexpr auto fields =
        std::tuple{platform::Field("Id", &Item::Id), platform::Field("Name", &Item::Name),
                   platform::Field("Parts", &Item::Parts), platform::Field("Numbers", &Item::Numbers)};
};

// The defaults differ from the values in the texts, so a member that the pieces lose shows up as
// "unset" or -1 in the comparison.
struct Doc {
    std::string Kind = "unset";
    std::vector<Item> Items;
    std::vector<std::string> After;
    int Count = -1;
    static constexpr auto fields =
        std::tuple{platform::Field("Kind", &Doc::Kind), platform::Field("Items", &Doc::Items),
                   platform::Field("After", &Doc::After), platform::Field("Count", &Doc::Count)};
};

// The name goes in unescaped, so a caller must pass text that is valid inside a JSON string. The
// index appears in both Id and the last N, which makes a lost or swapped element visible.
std::string ItemText(int i, const std::string& name = "n") {
    return R"({"Id":"i)" + std::to_string(i) + R"(","Name":")" + name +
           R"(","Parts":[{"Key":"a","N":1},{"Key":"b","N":)" + std::to_string(i) + R"(}],"Numbers":[1,2]})";
}

// Gives the elements without the brackets, so that callers can put more elements before or after
// them.
std::string Items(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += (i ? "," : "") + ItemText(i);
    return list;
}

// What reading in pieces of `pieceBytes` gives, against reading the text whole: either both read and
// agree, or the pieces step aside (false) and the whole read stands.
struct Outcome {
    bool inPieces = false;
    bool wholeReads = false;
    std::string pieces, whole;
};

Outcome Read(const std::string& text, size_t pieceBytes = 64) {
    Outcome out;
    // Both readings start from a fresh Doc, so neither can cover for a member the other has
    // missed.
    Doc inPieces;
    out.inPieces = platform::ReadInPieces(text, pieceBytes, inPieces, &Doc::Items, "Items");
    if (out.inPieces) out.pieces = platform::ToJson(inPieces);
    Doc whole;
    out.wholeReads = static_cast<bool>(platform::FromJsonInto(text, whole));
    if (out.wholeReads) out.whole = platform::ToJson(whole);
    return out;
}

TEST(JsonPiecesTest, ReadsWhatTheWholeReadGivesOrStepsAside) {
    const std::string items = Items(40);
    struct Case {
        const char* what;
        std::string text;
        bool inPieces;
    };
    // False doesn't mean that the text is broken. A list named "items" is a valid match for a
    // whole read, which ignores case, but the cutter looks for the exact name and steps aside.
    // Other false rows are bad JSON that must not slip through because the damage lies between two
    // pieces.
    const Case cases[] = {
        {"members before and after", R"({"Kind":"full","Items":[)" + items + R"(],"After":["x"],"Count":3})", true},
        {"the list last", R"({"Kind":"full","Items":[)" + items + "]}", true},
        {"the list's name in another case", R"({"items":[)" + items + R"(],"Count":1})", false},
        {"null elements", R"({"Items":[)" + ItemText(0) + ",null," + items + ",null]}", true},
        // Text that looks like an element's start, inside names and keys: the cuts there fail their parse.
        {"a cut's look inside strings",
         R"({"Items":[)" + ItemText(0, R"(},{\"Id\":\"x)") + "," + items + "," + ItemText(1, R"(x},{)") + "]}", true},
        // Nested objects that start like the elements do: wrong cuts, so the text is read whole.
        {"nested lists with the elements' first key",
         R"({"Items":[)" + std::string(R"({"Id":"o","Parts":[)") + items + "]}]}", false},
        {"too short to cut", R"({"Items":[)" + ItemText(0) + "]}", false},
        {"pretty-printed", "{\n  \"Items\": [\n    " + items + "\n  ]\n}", true},
        {"a member before and after the list", R"({"Count":1,"Items":[)" + items + R"(],"Count":2})", false},
        {"the list named twice", R"({"Items":[)" + items + R"(],"Items":[)" + ItemText(7) + "]}", false},
        {"the list named earlier too", R"({"Items":[)" + ItemText(9) + R"(],"Items":[)" + items + "]}", true},
        {"a broken middle", R"({"Items":[)" + items + ",," + items + "]}", false},
        {"a wrong type in the middle", R"({"Items":[)" + items + R"(,{"Id":5},)" + items + "]}", false},
        {"text after the root", R"({"Items":[)" + items + "]} x", false},
        {"an array at the root", R"([{"Items":[)" + items + "]}]", false},
        {"an unclosed list", R"({"Items":[)" + items, false},
        {"an object list", R"({"Parts":{"Items":[)" + items + "]}}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome out = Read(c.text);
        EXPECT_EQ(out.inPieces, c.inPieces);
        // Stepping aside is a complete answer, so the whole read is compared only when the pieces
        // claim success.
        if (out.inPieces) {
            ASSERT_TRUE(out.wholeReads);
            EXPECT_EQ(out.pieces, out.whole);
        }
    }
}

TEST(JsonPiecesTest, ThePiecesGoBackTogetherInOrder) {
    std::string text = R"({"Kind":"k","Items":[)" + Items(500) + R"(],"After":["y","z"]})";
    auto pieces = platform::JsonPieces::Cut(text, 50, "Items");
    ASSERT_GT(pieces.count(), 40u);
    std::string rejoined;
    size_t end = 0;
    for (size_t i = 0; i < pieces.count(); ++i) {
        // The range is half open: stop is the position of the comma after the piece, or the end of
        // the text for the last one.
        auto [begin, stop] = pieces.Source(text, i);
        EXPECT_EQ(begin, i == 0 ? 0 : end + 1) << "only the comma between two pieces is left out";
        // The first piece starts at the root's brace and later ones at an element's brace.
        EXPECT_EQ(text[begin], '{');
        rejoined += std::string(i ? "," : "") + text.substr(begin, stop - begin);
        end = stop;
    }
    EXPECT_EQ(rejoined, text);

    platform::PaddedBuffer piece;
    // A piece from the middle is a bare run of elements, so Fill puts brackets around it to make
    // it a document of its own.
    pieces.Fill(text, 1, "Items", piece);
    EXPECT_EQ(piece.view().front(), '[');
    EXPECT_EQ(piece.view().back(), ']');
    pieces.Fill(text, pieces.count() - 1, "Items", piece);
    // The last piece has lost the start of the root object, so Fill writes that start anew; the
    // members after the list then parse in their proper place.
    EXPECT_EQ(piece.view().substr(0, 10), R"({"Items":[)");
    EXPECT_EQ(piece.view().substr(piece.size() - 10), R"(["y","z"]})");
}

// Texts built at random from parts that look like cuts in every way that can fool the guess.
TEST(JsonPiecesTest, RandomTextsReadAsTheirWholeRead) {
    // A fixed seed repeats the same sequence of numbers on each run. The numbers are reduced by
    // hand, as the standard's distributions may differ between libraries.
    std::mt19937 rng(7);
    // These are already escaped for JSON. The double backslash is one escaped backslash right
    // before the closing quote, which must not be taken for an escaped quote.
    const std::vector<std::string> names = {"n", R"(},{\"Id\":\"z)", R"(\\)", "},{", R"(\"Items\":[{)", "\\u00e9"};
    int cut = 0;
    for (int round = 0; round < 200; ++round) {
        std::string list;
        int count = 5 + static_cast<int>(rng() % 60);
        for (int i = 0; i < count; ++i) {
            // About one comma in five has white space around it, so a cut can't count on a comma
            // directly followed by a brace.
            if (i) list += rng() % 5 == 0 ? " ,\n " : ",";
            if (rng() % 6 == 0) {
                list += "null";
            } else if (rng() % 40 == 0) {
                // The inner objects also begin with "Id", so a cut between them looks just like
                // one between two elements.
                list += R"({"Id":"q","Parts":[{"Id":"in"},{"Id":"in2"}]})";
            } else {
                list += ItemText(i, names[rng() % names.size()]);
            }
        }
        std::string text = R"({"Kind":")" + names[rng() % names.size()] + R"(","Items":[)" + list + "]";
        if (rng() % 2) text += R"(,"After":[")" + names[rng() % names.size()] + R"("])";
        text += "}";
        // About one text in ten gets a stray character, one of seven that matter to the syntax or
        // to a literal, at a random position.
        if (rng() % 10 == 0) text.insert(rng() % text.size(), 1, "{}[],\"x"[rng() % 7]);
        // Piece sizes run from 16 to 215 bytes, from well below one ordinary element to more than
        // two.
        Outcome out = Read(text, 16 + rng() % 200);
        if (!out.inPieces) continue;
        ++cut;
        // A text that the whole read rejects must not be accepted in pieces.
        ASSERT_TRUE(out.wholeReads) << text;
        ASSERT_EQ(out.pieces, out.whole) << text;
    }
    // Guards the test itself: if the cutter stepped aside each time, the loop above would pass
    // without comparing anything.
    EXPECT_GT(cut, 100) << "most texts cut";
}

}  // namespace
