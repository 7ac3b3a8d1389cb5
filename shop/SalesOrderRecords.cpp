/*
 * Reads and writes XML Schema date-times and joins the service's error messages. Parse accepts a
 * fixed layout and returns nothing for text that does not fit it; ToIso writes that layout with
 * seven decimals, and the XML codec at the end passes values through these two. Both count in
 * ticks of 100 nanoseconds, so a fraction of up to seven decimals keeps its value when written
 * back.
 */
#include "shop/SalesOrderRecords.h"

#include <charconv>
#include <cstdio>

namespace zelto::Api::Ecommerce::SalesOrder {
namespace {

using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;

bool Digits(std::string_view text, size_t at, size_t count, int& out) {
    // Checked before the pointers are formed, since from_chars reads up to the end it is given.
    if (at + count > text.size()) return false;
    auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + count, out);
    // A number that stops early fails: "2x" reads 2 but ends one place short.
    return ec == std::errc() && end == text.data() + at + count;
}

}  // namespace

std::chrono::system_clock::time_point ZonedDateTime::Moment() const {
    // 08:00 at +01:00 is 07:00 UTC, so the offset is taken away, not added.
    auto utc = wall - std::chrono::minutes(kind == Kind::Local ? offsetMinutes : 0);
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(utc);
}

std::string ZonedDateTime::ToIso() const {
    using namespace std::chrono;
    // Rounds down, not toward zero, so the time of day is not negative before 1970 either: one
    // tick before the epoch is 1969-12-31T23:59:59.9999999.
    auto day = floor<days>(wall);
    year_month_day date{day};
    hh_mm_ss<Ticks> time{wall - day};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%07lld", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<long long>(time.subseconds().count()));
    std::string out = text;
    if (kind == Kind::Utc) {
        out += "Z";
    } else if (kind == Kind::Local) {
        // The sign is written apart from the digits: -90 gives "-01:30".
        int minutes = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
        std::snprintf(text, sizeof text, "%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', minutes / 60, minutes % 60);
        out += text;
    }
    return out;
}

std::optional<ZonedDateTime> ZonedDateTime::Parse(std::string_view text) {
    using namespace std::chrono;
    text = platform::TrimXmlSpace(text);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    if (!Digits(text, 0, 4, y) || !Digits(text, 5, 2, mo) || !Digits(text, 8, 2, d) || !Digits(text, 11, 2, h) ||
        !Digits(text, 14, 2, mi) || !Digits(text, 17, 2, s))
        return std::nullopt;
    year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // Hour 24 and second 60 pass, and the sum below carries them over: 2026-01-05T24:00:00 becomes
    // 2026-01-06T00:00:00.
    if (!date.ok() || h > 24 || mi > 59 || s > 60) return std::nullopt;
    size_t at = 19;
    int64_t fraction = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        size_t start = at;
        int64_t scale = 1000000;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // The first decimal is worth 1000000 ticks, so ".25" gives 2000000 + 500000. After
            // seven decimals the scale is 0, and further digits are read but dropped.
            if (scale > 0) fraction += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == start) return std::nullopt;
    }
    ZonedDateTime out;
    out.wall = sys_days(date) + hours(h) + minutes(mi) + seconds(s) + Ticks(fraction);
    std::string_view zone = text.substr(at);
    if (zone.empty()) {
        out.kind = Kind::Unspecified;
    } else if (zone == "Z") {
        out.kind = Kind::Utc;
    } else {
        int zh = 0, zm = 0;
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':' || !Digits(zone, 1, 2, zh) ||
            !Digits(zone, 4, 2, zm) || zh > 14 || zm > 59)
            return std::nullopt;
        // "+00:00" stays Local with offset 0, and so does not compare equal to "Z".
        out.kind = Kind::Local;
        out.offsetMinutes = (zh * 60 + zm) * (zone[0] == '-' ? -1 : 1);
    }
    // The moment is held in the clock's 64-bit nanoseconds (about 1678 to 2262): a date it cannot hold is
    // damaged.
    auto utc = (out.wall - minutes(out.offsetMinutes)).time_since_epoch();
    // Compared in ticks, because turning a far date into a finer clock unit first could overflow.
    if (utc < duration_cast<Ticks>(system_clock::duration::min()) ||
        utc > duration_cast<Ticks>(system_clock::duration::max()))
        return std::nullopt;
    return out;
}

std::string BaseErrorList::GetConcatenatedErrorMessage() const {
    std::string joined;
    for (size_t i = 0; i < Error.size(); ++i) {
        if (i > 0) joined += "\n";
        joined += Error[i].ErrorMessage.value_or("");
    }
    return joined;
}

}  // namespace zelto::Api::Ecommerce::SalesOrder

bool platform::XmlCodec<zelto::Api::Ecommerce::SalesOrder::ZonedDateTime>::FromText(
    std::string_view text, zelto::Api::Ecommerce::SalesOrder::ZonedDateTime& out) {
    auto parsed = zelto::Api::Ecommerce::SalesOrder::ZonedDateTime::Parse(text);
    // A failed read leaves out as it was.
    if (!parsed) return false;
    out = *parsed;
    return true;
}

std::string platform::XmlCodec<zelto::Api::Ecommerce::SalesOrder::ZonedDateTime>::ToText(
    const zelto::Api::Ecommerce::SalesOrder::ZonedDateTime& value) {
    return value.ToIso();
}
