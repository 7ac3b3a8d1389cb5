/*
 * Finds month and weekday names in ICU's date symbols and upper-cases the first code point of a
 * text. MonthName and AbbreviatedWeekdayName shift their number to ICU's array index and leave the
 * lookup to NameAt, which gives an empty string for an ICU failure or an index out of range.
 */
#include "platform/DateNames.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace platform {
namespace {

icu::Locale LocaleFor(std::string_view name) {
    std::string id(name);
    std::replace(id.begin(), id.end(), '-', '_');
    return icu::Locale::createFromName(id.c_str());
}

std::string NameAt(int index, std::string_view locale, bool months) {
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(LocaleFor(locale), status);
    if (U_FAILURE(status)) return {};
    int32_t count = 0;
    const icu::UnicodeString* names =
        months ? symbols.getMonths(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE)
               : symbols.getWeekdays(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
    if (index < 0 || index >= count) return {};
    std::string out;
    names[index].toUTF8String(out);
    return out;
}

}  // namespace

std::string MonthName(int month, std::string_view locale) {
    // ICU's months start at 0: January, month 1, reads index 0, and month 0 gives -1 and so an
    // empty string.
    return NameAt(month - 1, locale, true);
}

// ICU numbers weekdays from 1 (Sunday).
std::string AbbreviatedWeekdayName(int weekday, std::string_view locale) {
    return NameAt(weekday + 1, locale, false);
}

std::string FirstLetterUpper(std::string_view text, std::string_view locale) {
    icu::UnicodeString all =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (all.isEmpty()) return {};
    // Steps over a whole code point, so a letter stored as two UTF-16 units is not cut in half.
    icu::UnicodeString first(all, 0, all.moveIndex32(0, 1));
    first.toUpper(LocaleFor(locale));
    std::string out;
    first.toUTF8String(out);
    return out;
}

}  // namespace platform
