#pragma once

// Month and weekday names of a culture, from ICU's date symbols. Any thread.

#include <string>
#include <string_view>

namespace platform {

// Full month name, month 1..12, in the culture of `locale` ("en-us", "de_DE"; unknown gives the root's).
std::string MonthName(int month, std::string_view locale);
// Abbreviated weekday name, weekday 0 (Sunday) .. 6.
std::string AbbreviatedWeekdayName(int weekday, std::string_view locale);
// The first letter of a text, upper-cased in the culture of `locale`.
std::string FirstLetterUpper(std::string_view text, std::string_view locale);

}  // namespace platform
