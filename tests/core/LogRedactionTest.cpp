/*
 * Checks that addresses and message bodies are masked for the log value by value, so that the
 * structure around them stays readable.
 */
#include "core/LogRedaction.h"

#include <gtest/gtest.h>

#include <string>

namespace zelto {
namespace {

TEST(LogRedactionTest, AddressesLoseTheValuesOfKeysTokensAndWhatTheUserTyped) {
    // A value ends at & or #, so the fragment after access_token survives, and an empty value
    // stays empty. Login details before the host are masked, but an @ inside the path is left
    // alone.
    struct Case {
        const char *url, *logged;
    } cases[] = {
        {"http://h/maps/api/place/autocomplete/json?input=Fenwick&key=k-1&types=address&components=country:gb",
         "http://h/maps/api/place/autocomplete/json?input=[not shown]&key=[not shown]&types=address&"
         "components=country:gb"},
        {"http://h/a?access_token=abc#top", "http://h/a?access_token=[not shown]#top"},
        {"http://h/a?Email=a%40b&PostCode=SW1A&phoneNumber=1&x=",
         "http://h/a?Email=[not shown]&PostCode=[not shown]&"
         "phoneNumber=[not shown]&x="},
        {"https://user:pass@h/p?from=0&to=0", "https://[not shown]@h/p?from=0&to=0"},
        {"http://h/retail/orders/@cart/items", "http://h/retail/orders/@cart/items"},
        {"http://h/a?flag", "http://h/a?flag"},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlForLog(c.url), c.logged) << c.url;
}

TEST(LogRedactionTest, BodiesLoseTheTextsOfConcealedElementsAndMembersOnly) {
    // Masking goes by element and member names, not by texts: postal_code as a value stays. A
    // nested element keeps its tags and loses only the inner text. Escaped quotes do not end a
    // string, a bare number such as 077009 becomes a quoted mask, and an unterminated string is
    // masked and closed.
    struct Case {
        const char *body, *logged;
    } cases[] = {
        {"<os:PaymentToken>\n  <so:SessionToken>b590c9</so:SessionToken>\n</os:PaymentToken><so:Id>PG1</so:Id>",
         "<os:PaymentToken>\n  <so:SessionToken>[not shown]</so:SessionToken>\n</os:PaymentToken><so:Id>PG1</so:Id>"},
        {"<DeliveryArea><so:PostalCode a=\"1\">EC1A 1BB</so:PostalCode></DeliveryArea><Email/>",
         "<DeliveryArea><so:PostalCode a=\"1\">[not shown]</so:PostalCode></DeliveryArea><Email/>"},
        {"<AddressLine1>10 Row</AddressLine1><ItemNo>708</ItemNo><Phone></Phone>",
         "<AddressLine1>[not shown]</AddressLine1><ItemNo>708</ItemNo><Phone></Phone>"},
        {R"({"predictions":[{"description":"10 Fenwick Row","place_id":"p-1","terms":[{"value":"10 \"F\" Row"}]}])",
         R"({"predictions":[{"description":"[not shown]","place_id":"p-1","terms":[{"value":"[not shown]"}]}])"},
        {R"({"long_name" : "EC1A 1BB", "types":["postal_code"], "phone": 077009, "n": 3})",
         R"({"long_name" : "[not shown]", "types":["postal_code"], "phone": "[not shown]", "n": 3})"},
        {R"({"access_token":"t","token_type":"Bearer","expires_in":3600})",
         R"({"access_token":"[not shown]","token_type":"[not shown]","expires_in":3600})"},
        {"plain text", "plain text"},
        {"<a>unclosed", "<a>unclosed"},
        {R"({"email":"unterminated)", R"({"email":"[not shown]")"},
    };
    // Streaming the input names the failing case.
    for (const auto& c : cases) EXPECT_EQ(BodyForLog(c.body), c.logged) << c.body;
}

}  // namespace
}  // namespace zelto
