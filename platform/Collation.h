#pragma once

// Culture-aware ordering of texts (category and market lists), by ICU's collator of a locale. Any
// thread: each call works on a collator of its own.

#include <string>
#include <string_view>

namespace platform {

// Below 0, 0 or above 0 as `a` sorts before, with or after `b` in the culture of `locale` ("en-us",
// "de_DE"; an unknown or empty one gives the root order). UTF-8 texts.
int CollateCompare(std::string_view a, std::string_view b, std::string_view locale);

// A reusable ordering for sorts: one collator for many comparisons.
class Collator {
public:
    explicit Collator(std::string_view locale);
    ~Collator();
    Collator(const Collator&) = delete;
    Collator& operator=(const Collator&) = delete;

    bool Less(std::string_view a, std::string_view b) const { return Compare(a, b) < 0; }
    int Compare(std::string_view a, std::string_view b) const;

private:
    void* collator_ = nullptr;  // icu::Collator, kept out of this header
};

}  // namespace platform
