/*
 * Checks the mapping between XML documents and plain structs. Each struct lists its bindings in a
 * static xmlFields tuple, and FromXml, FromXmlText and ToXml walk that tuple to read or write
 * attributes, elements, text and lists. The tests cover decoding of the input bytes, matching of
 * names and namespaces, refusal of bad documents and values, and the exact text written. Failures
 * come back as Parse errors in the result, so a test checks the result before it reads the record.
 */
#include "platform/Xml.h"

#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::XmlAttr;
using platform::XmlElem;
using platform::XmlList;
using platform::XmlText;
using platform::XmlWrapped;

// Name comes from an attribute, while Translation is bound to the text inside the element itself.
struct TextObject {
    std::string Name;
    std::string Translation;
    static constexpr auto xmlFields = std::tuple{XmlAttr("Name", &TextObject::Name), XmlText(&TextObject::Translation)};
};

// XmlList collects repeated TextObject elements that sit directly under the root, with no wrapping
// element around them.
struct TextList {
    std::vector<TextObject> items;
    static constexpr auto xmlFields = std::tuple{XmlList("TextObject", &TextList::items)};
};

// The declaration names utf-16 although this string holds UTF-8, which lets one text serve both
// the converted and the unconverted case. The entries cover escaped markup, a self-closed element
// and text made of spaces alone.
const std::string kTranslations =
    "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
    "<ArrayOfTextObject xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "  <TextObject Name=\"generic_today\">Heute &amp; \xC3\xBC&lt;br&gt;</TextObject>\n"
    "  <TextObject Name=\"empty\" />\n"
    "  <TextObject Name=\"spaces\">  </TextObject>\n"
    "</ArrayOfTextObject>";

// Two cases carry a byte order mark and two do not, so the reader must also recognise UTF-16 and
// its byte order from the bytes that follow.
TEST(XmlTest, ReadsTranslationListsInEveryUnicodeForm) {
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"utf-16 le with mark", platform::Utf8ToUtf16(kTranslations, false, true)},
        {"utf-16 le", platform::Utf8ToUtf16(kTranslations, false)},
        {"utf-16 be with mark", platform::Utf8ToUtf16(kTranslations, true, true)},
        {"utf-16 be", platform::Utf8ToUtf16(kTranslations, true)},
    };
    for (const auto& c : cases) {
        auto list = platform::FromXml<TextList>(c.bytes, {"ArrayOfTextObject"});
        ASSERT_TRUE(list) << c.label << ": " << list.error().message;
        ASSERT_EQ(list->items.size(), 3u) << c.label;
        EXPECT_EQ(list->items[0].Name, "generic_today");
        EXPECT_EQ(list->items[0].Translation, "Heute & \xC3\xBC<br>") << c.label;
        EXPECT_EQ(list->items[1].Translation, "");
        // Text of nothing but spaces is content here and must not be trimmed away, unlike the
        // spaces around a number.
        EXPECT_EQ(list->items[2].Translation, "  ");
    }
}

// Text handed over as a string is already UTF-8, so the declared utf-16 has to be ignored. Obeying
// it would misread each pair of bytes as one character.
TEST(XmlTest, ReadsUtf8TextWhateverItsDeclarationSays) {
    auto list = platform::FromXmlText<TextList>(kTranslations, {"ArrayOfTextObject"});
    ASSERT_TRUE(list) << list.error().message;
    EXPECT_EQ(list->items[0].Translation, "Heute & \xC3\xBC<br>");
}

// Covers a doctype with an inner entity and one that points to an outside file. Both are refused
// outright, so no entity is expanded, and the message must name DOCTYPE to tell this refusal from
// a plain syntax error.
TEST(XmlTest, RefusesDocumentsWithADoctype) {
    const char* docs[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>",
        "<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>",
    };
    for (const char* doc : docs) {
        auto parsed = platform::XmlDocument::ParseText(doc);
        ASSERT_FALSE(parsed) << doc;
        EXPECT_EQ(parsed.error().kind, engine::ErrorKind::Parse);
        EXPECT_NE(parsed.error().message.find("DOCTYPE"), std::string::npos);
    }
}

TEST(XmlTest, MalformedDocumentsAreParseErrors) {
    // In turn: empty input, an unclosed element, a mismatched end tag, text without markup and an
    // attribute value without quotes.
    for (const char* doc : {"", "<a>", "<a></b>", "not xml", "<a x=1/>"}) {
        auto parsed = platform::XmlDocument::ParseText(doc);
        ASSERT_FALSE(parsed) << doc;
        EXPECT_EQ(parsed.error().kind, engine::ErrorKind::Parse);
    }
}

constexpr std::string_view kItemNs = "example.org/cem/qorb/RetailItemCommunicationService/2.0/";

struct Image {
    std::string ImageUrl;
    // The default stands when the element is absent, as in the second image of the document read
    // below.
    int SortNo = 0;
    static constexpr auto xmlFields =
        std::tuple{XmlElem("ImageUrl", &Image::ImageUrl), XmlElem("SortNo", &Image::SortNo)};
};

struct ImageList {
    std::vector<Image> RetailItemImage;
    static constexpr auto xmlFields = std::tuple{XmlList("RetailItemImage", &ImageList::RetailItemImage)};
};

// The order of the bindings in xmlFields is the order in which members are written. An optional
// without a value is left out of the output, whereas an empty plain string is still written as an
// empty element.
struct Item {
    int id = 0;
    std::string ItemNo;
    bool OnlineSellable = false;
    double Price = 0;
    float Width = 0;
    std::optional<std::string> Ns2;
    std::optional<std::string> Locale;
    std::string Empty;
    ImageList RetailItemImageList;
    // XmlWrapped expects one CategoryIdList element with int children. ImageList reaches a similar
    // nesting through a struct of its own that holds an XmlList.
    std::vector<int> CategoryIdList;
    static constexpr auto xmlFields = std::tuple{
        XmlAttr("id", &Item::id),
        XmlAttr("xmlns:ns2", &Item::Ns2),
        XmlElem("ItemNo", &Item::ItemNo),
        XmlElem("OnlineSellable", &Item::OnlineSellable),
        XmlElem("Price", &Item::Price),
        XmlElem("Width", &Item::Width),
        XmlElem("_locale", &Item::Locale),
        XmlElem("Empty", &Item::Empty),
        XmlElem("RetailItemImageList", &Item::RetailItemImageList),
        XmlWrapped("CategoryIdList", "int", &Item::CategoryIdList),
    };
};

// The document mixes in what a reader must step over: an ItemNo nested in an unknown element,
// whose value no must not replace 00263850, and a Width in the wrong namespace.
TEST(XmlTest, RecordsMatchTheRootNamespaceAndChildNames) {
    std::string doc = "<?xml version=\"1.0\"?><ns2:RetailItemComm xmlns:ns2=\"" + std::string(kItemNs) +
                      "\" id=\"7\"><Unknown><ItemNo>no</ItemNo></Unknown><ItemNo>00263850</ItemNo>"
                      "<OnlineSellable>1</OnlineSellable><Price> 12.5 </Price>"
                      "<RetailItemImageList><RetailItemImage><ImageUrl>/a.jpg</ImageUrl><SortNo>2</SortNo>"
                      "</RetailItemImage><RetailItemImage><ImageUrl>/b.jpg</ImageUrl></RetailItemImage>"
                      "</RetailItemImageList><CategoryIdList><int>4</int><int>9</int></CategoryIdList>"
                      "<ns2:Width>3</ns2:Width></ns2:RetailItemComm>";
    // The root is matched by local name and namespace address, so the ns2 prefix is not part of
    // the expected name.
    auto item = platform::FromXmlText<Item>(doc, {"RetailItemComm", kItemNs});
    ASSERT_TRUE(item) << item.error().message;
    EXPECT_EQ(item->id, 7);
    // The namespace declaration is read like an ordinary attribute, under its full written name
    // xmlns:ns2.
    EXPECT_EQ(item->Ns2, kItemNs);
    // Kept as a string because a number would lose the leading zeros.
    EXPECT_EQ(item->ItemNo, "00263850");
    EXPECT_TRUE(item->OnlineSellable);
    // The spaces around 12.5 in the document are dropped before the number is parsed.
    EXPECT_DOUBLE_EQ(item->Price, 12.5);
    EXPECT_EQ(item->Width, 0);  // in the root's namespace, not in none: not the field's element
    EXPECT_FALSE(item->Locale);
    ASSERT_EQ(item->RetailItemImageList.RetailItemImage.size(), 2u);
    EXPECT_EQ(item->RetailItemImageList.RetailItemImage[0].SortNo, 2);
    EXPECT_EQ(item->RetailItemImageList.RetailItemImage[1].ImageUrl, "/b.jpg");
    EXPECT_EQ(item->CategoryIdList, (std::vector<int>{4, 9}));

    // The same document under another namespace must fail on the root, even though the local name
    // still matches.
    auto wrongNs = platform::FromXmlText<Item>(doc, {"RetailItemComm", "example.org/other/"});
    ASSERT_FALSE(wrongNs);
    EXPECT_NE(wrongNs.error().message.find("expected root element RetailItemComm"), std::string::npos);
}

TEST(XmlTest, BadValuesAreParseErrors) {
    // Each document holds one value its field cannot take. The lower-case inf fails because XML
    // Schema spells infinity INF, and 1.5 fails because SortNo is an int. That last value lies two
    // records deep, so an error in a nested record must reach the caller.
    for (const char* doc : {"<R><Price>two</Price></R>", "<R><OnlineSellable>yes</OnlineSellable></R>", "<R id=\"x\"/>",
                            "<R><Price>inf</Price></R>",
                            "<R><RetailItemImageList><RetailItemImage><SortNo>1.5</SortNo></RetailItemImage>"
                            "</RetailItemImageList></R>"}) {
        auto item = platform::FromXmlText<Item>(doc);
        ASSERT_FALSE(item) << doc;
        EXPECT_EQ(item.error().kind, engine::ErrorKind::Parse);
    }
}

TEST(XmlTest, WritesIndentedRecordsThatReadBack) {
    Item item;
    item.id = 3;
    item.ItemNo = "A&B";
    item.OnlineSellable = true;
    item.Price = 0.1;
    item.Width = 0.3f;
    item.RetailItemImageList.RetailItemImage = {{"/a.jpg", 1}};
    item.CategoryIdList = {5};
    platform::XmlWriteOptions options;
    // Namespace declarations are written in this order and come before the record's own
    // attributes, so id follows them in the expected root tag.
    options.namespaces = {{"xsd", "http://www.w3.org/2001/XMLSchema"},
                          {"xsi", "http://www.w3.org/2001/XMLSchema-instance"}};
    std::string text = platform::ToXml(item, {"Room"}, options);
    // The whole text is compared, so a change in member order, indentation or number format shows
    // here. Width is a float and must be written as 0.3, not with the extra digits it would have
    // as a double. Locale and Ns2 hold no value and leave no trace.
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<Room xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" id=\"3\">\n"
              "  <ItemNo>A&amp;B</ItemNo>\n"
              "  <OnlineSellable>true</OnlineSellable>\n"
              "  <Price>0.1</Price>\n"
              "  <Width>0.3</Width>\n"
              "  <Empty />\n"
              "  <RetailItemImageList>\n"
              "    <RetailItemImage>\n"
              "      <ImageUrl>/a.jpg</ImageUrl>\n"
              "      <SortNo>1</SortNo>\n"
              "    </RetailItemImage>\n"
              "  </RetailItemImageList>\n"
              "  <CategoryIdList>\n"
              "    <int>5</int>\n"
              "  </CategoryIdList>\n"
              "</Room>\n");
    auto back = platform::FromXmlText<Item>(text, {"Room"});
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(back->ItemNo, "A&B");
    // Compared as floats, since the text 0.3 has to come back to the nearest float and not to the
    // double 0.3.
    EXPECT_FLOAT_EQ(back->Width, 0.3f);
    EXPECT_EQ(back->RetailItemImageList.RetailItemImage.size(), 1u);
}

TEST(XmlTest, NamespacedRootsGetTheirDeclaredPrefix) {
    Item item;
    platform::XmlWriteOptions options;
    // The writer looks up the root's namespace in this list and takes the prefix declared for it,
    // here ns2.
    options.namespaces = {{"ns2", std::string(kItemNs)}};
    options.declaration = false;
    options.indent = false;
    std::string text = platform::ToXml(item, {"RetailItemComm", kItemNs}, options);
    EXPECT_TRUE(text.starts_with("<ns2:RetailItemComm xmlns:ns2=\"" + std::string(kItemNs) + "\"")) << text;
    // Reading the text back shows that the prefix and its declaration agree, which comparing the
    // start alone would not prove.
    EXPECT_TRUE(platform::FromXmlText<Item>(text, {"RetailItemComm", kItemNs}));
}

TEST(XmlTest, ScalarTextFormsFollowXmlSchema) {
    EXPECT_EQ(platform::FormatXmlDouble(0.1), "0.1");
    // The writer uses just enough digits to read back the same double: sixteen here, but one for
    // 0.1. Whole numbers get no decimal point.
    EXPECT_EQ(platform::FormatXmlDouble(1.0 / 3), "0.3333333333333333");
    EXPECT_EQ(platform::FormatXmlDouble(-2), "-2");
    // A float needs its own formatter, because 0.1f widened to a double would print as
    // 0.10000000149011612.
    EXPECT_EQ(platform::FormatXmlFloat(0.1f), "0.1");
    bool b = false;
    // Surrounding spaces are allowed and 1 counts as true, but the words are case-sensitive, so
    // True is refused further down.
    EXPECT_TRUE(platform::ParseXmlBool(" 1 ", b) && b);
    EXPECT_TRUE(platform::ParseXmlBool("false", b) && !b);
    EXPECT_FALSE(platform::ParseXmlBool("True", b));
    double d = 0;
    // The scalar parser accepts INF in capitals only; nan fails because the schema spelling is
    // NaN.
    EXPECT_TRUE(platform::ParseXmlDouble("INF", d) && std::isinf(d));
    EXPECT_TRUE(platform::ParseXmlDouble("-1.5E3", d) && d == -1500);
    EXPECT_FALSE(platform::ParseXmlDouble("nan", d));
}

}  // namespace
