/*
 * Keeps the state behind a one-week delivery picker and draws nothing itself. An arrangement
 * supplies a group id, the fetch for that group fills deliveryTimeWindows, SetupWeek dates the
 * seven days, and Populate sorts the windows into them as buttons and picks the arranged one
 * again. A tap or that preselection ends in SelectedDateTime and the OnDateTimeSelected callback.
 * SetupWeek has to run before Populate, since windows are matched by the days' dates; a populate
 * asked for during a fetch waits until it ends.
 */
#include "shop/DateTimeDrawer.h"

#include "platform/DateNames.h"

#include <cstdio>
#include <cstdlib>

namespace zelto {
namespace {

using namespace std::chrono;
namespace so = Api::Ecommerce::SalesOrder;

// One culture for the whole process, because TimeFrame::Text takes no locale. FromTimeWindow and
// SetupWeek overwrite it, so the last of them to run decides the language of later month names.
std::string& SharedCultureRef() {
    static std::string culture = "en-us";
    return culture;
}

// The search resumes behind the inserted value, so a value that contains the key is not replaced
// again. The key must not be empty: it would match at each position and the loop would not stop.
std::string Replace(std::string text, const std::string& key, const std::string& value) {
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

so::ZonedDateTime ToUtc(const so::ZonedDateTime& value) {
    // A text without a zone is the device's local time, which is UTC on this platform.
    so::ZonedDateTime out;
    out.wall = time_point_cast<decltype(out.wall)::duration>(value.Moment());
    out.kind = so::ZonedDateTime::Kind::Utc;
    return out;
}

// Takes the wall date as stored, without shifting the zone: 00:30 on the 7th at +02:00 is the 7th
// here, but the 6th once it has gone through ToUtc.
sys_days DayOf(const so::ZonedDateTime& value) {
    return floor<days>(value.wall);
}

std::string TwoDigits(unsigned n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u", n);
    return text;
}

// "HH:mm" or "H:mm" of the wall time.
std::string Time(const so::ZonedDateTime& value, bool padHour) {
    // The 100 ns tick must be at least as fine as the wall's own duration, or the implicit
    // conversion would not compile.
    hh_mm_ss<duration<int64_t, std::ratio<1, 10000000>>> time{value.wall - floor<days>(value.wall)};
    auto hour = static_cast<unsigned>(time.hours().count());
    return (padHour ? TwoDigits(hour) : std::to_string(hour)) + ":" +
           TwoDigits(static_cast<unsigned>(time.minutes().count()));
}

// "MMMM dd".
std::string MonthDay(sys_days day) {
    year_month_day date{day};
    return platform::MonthName(static_cast<int>(static_cast<unsigned>(date.month())), SharedCultureRef()) + " " +
           TwoDigits(static_cast<unsigned>(date.day()));
}

// Null when there is no arrangement, no list or no group. The pointer reaches into the
// arrangement, so it is valid only while that stays alive and unchanged.
const so::DeliveryItemGroup* FirstGroup(const DateTimeDrawer::Arrangement* arrangement) {
    if (!arrangement || !arrangement->DeliveryItemGroupList ||
        arrangement->DeliveryItemGroupList->DeliveryItemGroups.empty())
        return nullptr;
    return &arrangement->DeliveryItemGroupList->DeliveryItemGroups.front();
}

}  // namespace

// The culture is switched before the texts are parsed, so it changes even when no frame comes
// back.
std::optional<TimeFrame> TimeFrame::FromTimeWindow(const so::TimeWindow& window, const std::string& locale) {
    SharedCultureRef() = locale;
    auto from = so::ZonedDateTime::Parse(window.FromDateTime.value_or(""));
    auto to = so::ZonedDateTime::Parse(window.ToDateTime.value_or(""));
    if (!from || !to) return std::nullopt;
    return TimeFrame{ToUtc(*from), ToUtc(*to), window.Id.value_or("")};
}

// Only the start's date is written: a window from 22:00 to 02:00 ends in "22:00 - 02:00" with no
// hint of the next day.
std::string TimeFrame::Text() const {
    year_month_day date{DayOf(From)};
    char year[16];
    std::snprintf(year, sizeof year, "%04d", static_cast<int>(date.year()));
    std::string from = TwoDigits(static_cast<unsigned>(date.day())) + " " +
                       platform::MonthName(static_cast<int>(static_cast<unsigned>(date.month())), SharedCultureRef()) +
                       " " + year + ", " + Time(From, true);
    return from + " - " + Time(To, true);
}

// Compares instants, so 10:00 at +02:00 equals 08:00 UTC. Populate relies on this to match the
// arranged window, held in UTC, with windows kept in their own zone.
bool TimeFrame::operator==(const TimeFrame& other) const {
    return From.Moment() == other.From.Moment() && To.Moment() == other.To.Moment();
}

const std::string& DateTimeDrawer::SharedCulture() {
    return SharedCultureRef();
}

void DateTimeDrawer::OnEnable() {
    daySelectorShown = false;
    // With no format set, the current title serves as the format. This has to happen before
    // SetupWeek replaces the title with finished text, which no longer holds the placeholders.
    if (weekLabelFormat.empty()) weekLabelFormat = WeekLabel;
    for (auto& day : days)
        for (auto& button : day.timeFrames) button.shown = false;
}

void DateTimeDrawer::SetDeliveryArrangement(const Arrangement& arrangement) {
    deliveryArr = arrangement;
    GetDeliveryTimeWindows(&arrangement, 0, 0);
}

void DateTimeDrawer::GetDeliveryTimeWindows(const Arrangement* arrangement, int fromDay, int toDay) {
    if (userId.empty() || !fetch) return;
    // A null argument falls back to the arrangement stored last.
    const so::DeliveryItemGroup* group =
        FirstGroup(arrangement ? arrangement : (deliveryArr ? &*deliveryArr : nullptr));
    if (!group) return;
    const std::string id = group->Id.value_or("");
    char* end = nullptr;
    long groupId = std::strtol(id.c_str(), &end, 10);
    // The whole id has to be a number: "12" passes, "12a" stops at the letter and nothing is
    // fetched.
    if (id.empty() || *end != '\0') return;
    // Set before the fetch is sent, so that a callback running at once can clear it again. The
    // callbacks hold a plain this, so the drawer has to outlive the fetch.
    _loading = true;
    DestroyAllButtons();
    // Shared by success and failure, so a waiting populate runs either way; after a failure it
    // works from the previous window list.
    auto finished = [this] {
        _loading = false;
        if (populatePending_) {
            populatePending_ = false;
            Populate();
        }
    };
    fetch(
        userId, static_cast<int>(groupId), fromDay, toDay,
        [this, finished](const WindowList& list) {
            deliveryTimeWindows = list.DeliveryTimeWindows;
            finished();
        },
        finished);
}

void DateTimeDrawer::ToggleDateTimeDrawer(bool show, double delay) {
    shown = show;
    // With a window already chosen, the drawer reopens on the week and buttons it had; otherwise
    // it starts again at today's week.
    if (show && !SelectedDateTime) {
        SetupWeek(today());
        PopulateWeek();
    }
    blurTarget = show ? 1 : 0;
    blurDelay = delay;
}

void DateTimeDrawer::SetupWeek(sys_days date) {
    SharedCultureRef() = locale;
    now = date;
    const int weekdayNow = static_cast<int>(weekday{now}.c_encoding());
    for (int i = 0; i < 7; ++i) {
        auto& day = days[i];
        // The modulo wraps the week: with Monday first, i = 6 gives 7 % 7 = 0, Sunday.
        day.DayLabel =
            platform::FirstLetterUpper(platform::AbbreviatedWeekdayName((i + firstDayOfWeek) % 7, locale), locale);
        // On Wednesday the 8th with Monday first, day 0 is 0 + 1 - 3 = -2 days, the 6th, and day 6
        // is +4 days, the 12th.
        day.Date = now + std::chrono::days{i + firstDayOfWeek - weekdayNow};
        day.DayNumber = std::to_string(static_cast<unsigned>(year_month_day{day.Date}.day()));
    }
    WeekLabel =
        Replace(Replace(weekLabelFormat, "{startDate}", MonthDay(days[0].Date)), "{endDate}", MonthDay(days[6].Date));
}

void DateTimeDrawer::PopulateWeek() {
    if (_loading) {
        populatePending_ = true;
        return;
    }
    Populate();
}

void DateTimeDrawer::Populate() {
    // Availability comes only from the windows found below, so the last week's flags and colours
    // are cleared first.
    for (int i = 0; i < 7; ++i) SetAvailable(i, false);
    std::optional<TimeFrame> arranged;
    const so::DeliveryItemGroup* group = FirstGroup(deliveryArr ? &*deliveryArr : nullptr);
    if (group && group->TimeWindow) arranged = TimeFrame::FromTimeWindow(*group->TimeWindow, locale);
    // Without this a second populate would add each button twice.
    DestroyAllButtons();
    int remembered = -1;
    for (const auto& window : deliveryTimeWindows) {
        if (!window.FromDateTime || !window.ToDateTime) continue;
        int dayIndex = -1;
        for (int i = 0; i < 7 && dayIndex < 0; ++i)
            if (days[i].Date == DayOf(*window.FromDateTime)) dayIndex = i;
        // A window outside the displayed week gets no button, but stays in deliveryTimeWindows for
        // a later ChangeWeek.
        if (dayIndex < 0) continue;
        SetAvailable(dayIndex, true);
        DateTimePickerTimeframe button;
        button._from = *window.FromDateTime;
        button._to = *window.ToDateTime;
        button._id = window.Id.value_or("");
        button.timeLabel = Replace(Replace(TimeFramesTimeFormat, "{from}", Time(button._from, false)), "{to}",
                                   Time(button._to, false));
        std::string code;
        double cost = 0;
        // A window without a price keeps an empty code and 0, shown as "0.00". With the default
        // format, EUR and 3.5 give "EUR3.50".
        if (window.DeliveryPrice) {
            code = window.DeliveryPrice->CurrencyCode.value_or("");
            cost = std::strtod(window.DeliveryPrice->GrossAmount.value_or("0").c_str(), nullptr);
        }
        char costText[32];
        std::snprintf(costText, sizeof costText, "%.2f", cost);
        button.costLabel = Replace(
            Replace(TimeFramesCostFormat, "{currency}", useCurrencySymbol ? currencySymbol : code), "{cost}", costText);
        days[dayIndex].timeFrames.push_back(button);
        if (arranged && days[dayIndex].Date == DayOf(arranged->From)) remembered = dayIndex;
    }
    // Past this point arranged holds a value, since remembered is only set when it does.
    if (remembered < 0) return;
    // The day goes first: showing its buttons deselects them, which would wipe a window chosen
    // before.
    SelectDay(remembered, true);
    auto& buttons = days[remembered].timeFrames;
    for (int b = 0; b < static_cast<int>(buttons.size()); ++b) {
        TimeFrame candidate{buttons[b]._from, buttons[b]._to, buttons[b]._id};
        if (candidate == *arranged) {
            // Goes the same way as a tap, so the listener is told of the preselection too.
            SelectTimeframe(remembered, b, true);
            break;
        }
    }
}

void DateTimeDrawer::DestroyAllButtons() {
    for (auto& day : days) day.timeFrames.clear();
}

void DateTimeDrawer::SetAvailable(int day, bool available) {
    days[day]._available = available;
    days[day].numberColour = available ? Rgb{0, 0, 0} : kGrey;
}

void DateTimeDrawer::ClickDay(int day) {
    if (days[day]._available) SelectDay(day, true);
}

void DateTimeDrawer::ClickTimeframe(int day, int button) {
    SelectTimeframe(day, button, true);
    ToggleDateTimeDrawer(false, kCloseDelay);
}

// Only selecting calls OnDaySelected, which calls back here to deselect the other days; the
// deselecting branch does not, and so the recursion ends.
void DateTimeDrawer::SelectDay(int day, bool selected) {
    auto& d = days[day];
    d._selected = selected;
    if (selected) {
        daySelectorDay = day;
        daySelectorShown = true;
        d.numberColour = {255, 255, 255};
    } else {
        d.numberColour = d._available ? Rgb{0, 0, 0} : kGrey;
    }
    for (auto& button : d.timeFrames) {
        button.shown = selected;
        // A button deselects itself each time it is shown.
        if (selected) {
            button.selected = false;
            button.background = {};
            button.labelColour = {0, 0, 0};
        }
    }
    if (selected) OnDaySelected(day);
}

// Selecting clears the buttons of all seven days first, so at most one is highlighted; deselecting
// touches one button and leaves SelectedDateTime alone.
void DateTimeDrawer::SelectTimeframe(int day, int button, bool selected) {
    auto& buttons = days[day].timeFrames;
    if (!selected) {
        buttons[button].selected = false;
        buttons[button].background = {};
        buttons[button].labelColour = {0, 0, 0};
        return;
    }
    // All window buttons share one parent.
    for (auto& d : days)
        for (int b = 0; b < static_cast<int>(d.timeFrames.size()); ++b) {
            d.timeFrames[b].selected = false;
            d.timeFrames[b].background = {};
            d.timeFrames[b].labelColour = {0, 0, 0};
        }
    auto& chosen = buttons[button];
    chosen.selected = true;
    chosen.background = kChosenBlue;
    chosen.labelColour = {255, 255, 255};
    OnTimeFrameSelected(chosen._from, chosen._to, chosen._id);
}

void DateTimeDrawer::OnDaySelected(int day) {
    for (int i = 0; i < 7; ++i)
        if (i != day && days[i]._selected) SelectDay(i, false);
    year_month_day date{days[day].Date};
    char text[48];
    std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(date.day()),
                  static_cast<unsigned>(date.month()), static_cast<int>(date.year()));
    log.push_back(std::string("Selected day: ") + text);
}

void DateTimeDrawer::OnTimeFrameSelected(const TimeFrame::ZonedDateTime& from, const TimeFrame::ZonedDateTime& to,
                                         const std::string& id) {
    // The values are copied before the listener runs, so the choice does not depend on the
    // button's lifetime.
    SelectedDateTime = TimeFrame{from, to, id};
    if (OnDateTimeSelected) OnDateTimeSelected(SelectedDateTime);
}

// The fetched windows are kept, so the next PopulateWeek can build the buttons again. With the
// choice gone, the next opening returns to today's week.
void DateTimeDrawer::ClearTimeFrame() {
    SelectedDateTime.reset();
    DestroyAllButtons();
    if (OnDateTimeSelected) OnDateTimeSelected(std::nullopt);
}

void DateTimeDrawer::ChangeWeek(int numDays) {
    daySelectorShown = false;
    // Only available days can hold buttons. They go now because PopulateWeek may have to wait for
    // a fetch, and old windows would stand under new dates.
    for (auto& day : days)
        if (day._available) day.timeFrames.clear();
    SetupWeek(now + std::chrono::days{numDays});
    PopulateWeek();
}

}  // namespace zelto
