#include "core/StringExtensions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace zelto::test {
namespace {

TEST(StringExtensionsTest, TrimWithZeroWidthSpace) {
    const std::string zw = "\u200B", nbsp = "\u00A0", ideographic = "\u3000";
    const std::pair<std::string, std::string> cases[] = {
        {"  12345 \t\n", "12345"},
        {zw + "12" + zw + "345" + zw, "12345"},  // inside too, not only at the ends
        {nbsp + " Main St 1" + ideographic, "Main St 1"},
        {" " + zw + " 1 ", " 1"},  // the zero-width space is no white space: the blank after it stays
        {"", ""},
        {"   ", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(StringExtensions::TrimWithZeroWidthSpace(in), out) << in;
}

TEST(StringExtensionsTest, FirstLetterToUpperCase) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"stockholm", "Stockholm"},
        {"1st street", "1st street"},  // a digit stays as it is
        {"\u00F6rebro", "\u00D6rebro"},
        {"\u0142\u00F3d\u017A", "\u0141\u00F3d\u017A"},  // beyond Latin-1
        {"Already", "Already"},
    };
    for (const auto& c : cases) EXPECT_EQ(StringExtensions::FirstLetterToUpperCase(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace zelto::test
