/*
 * Orders UTF-8 texts through an ICU collator that the constructor makes for a locale and the
 * destructor deletes. If that locale's collator can't be made, the root one is used, and if that
 * fails too the pointer stays null and Compare answers in plain byte order. CollateCompare builds
 * and drops a collator on each call, so sorts should hold one Collator.
 */
#include "platform/Collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <algorithm>

namespace platform {
namespace {

icu::Locale LocaleOf(std::string_view name) {
    std::string id(name);
    std::replace(id.begin(), id.end(), '-', '_');
    return icu::Locale::createFromName(id.c_str());
}

}  // namespace

Collator::Collator(std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Collator* made = icu::Collator::createInstance(LocaleOf(locale), status);
    if (U_FAILURE(status)) {
        delete made;
        // ICU calls do nothing when the status passed in already holds a failure, so it is reset
        // before the second try.
        status = U_ZERO_ERROR;
        made = icu::Collator::createInstance(icu::Locale::getRoot(), status);
        if (U_FAILURE(status)) {
            delete made;
            made = nullptr;
        }
    }
    collator_ = made;
}

Collator::~Collator() {
    delete static_cast<icu::Collator*>(collator_);
}

int Collator::Compare(std::string_view a, std::string_view b) const {
    auto* collator = static_cast<icu::Collator*>(collator_);
    if (!collator) return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                               icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) return a.compare(b);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

int CollateCompare(std::string_view a, std::string_view b, std::string_view locale) {
    return Collator(locale).Compare(a, b);
}

}  // namespace platform
