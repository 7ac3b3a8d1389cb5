#pragma once

// Text helpers for what the user types and what links carry. Texts are UTF-8. Any thread.

#include <string>
#include <string_view>

namespace zelto {

class StringExtensions {
public:
    // The trims, one per character set: Trim for what people type (any Unicode white space), TrimAscii for
    // resources and wire texts (the C locale's space, \t, \n, \v, \f, \r). platform/ keeps the HTTP header
    // trim (space and tab, and the line end) and the XML one (space, \t, \r, \n).
    // Leading and trailing white space (any Unicode white space) removed.
    static std::string Trim(std::string_view text);
    // Leading and trailing ASCII white space removed.
    static std::string_view TrimAscii(std::string_view text);
    // Leading and trailing white space removed, then every zero-width space (U+200B), wherever it stands.
    static std::string TrimWithZeroWidthSpace(std::string_view text);
    // Empty text stays empty; otherwise the first character in upper case.
    static std::string FirstLetterToUpperCase(std::string_view text);
    // The ASCII letters in upper case, every other byte as it is (the catalogue's search texts).
    static std::string UpperAscii(std::string text);
};

}  // namespace zelto
