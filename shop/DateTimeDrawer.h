#pragma once

// The delivery time-window drawer of checkout: one week of day buttons, under the chosen day one button
// per window the sales-order service offers, the order's arranged window preselected.

#include "engine/WallClock.h"
#include "shop/SalesOrderRecords.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelto {

struct Rgb {
    int r = 255, g = 255, b = 255;
    bool operator==(const Rgb&) const = default;
};

// A delivery time window, kept in UTC.
struct TimeFrame {
    using ZonedDateTime = Api::Ecommerce::SalesOrder::ZonedDateTime;
    ZonedDateTime From;
    ZonedDateTime To;
    std::string Id;

    // From a group's window: its texts parsed and taken to UTC; none when either is unreadable. Sets the
    // drawers' shared culture to `locale`.
    static std::optional<TimeFrame> FromTimeWindow(const Api::Ecommerce::SalesOrder::TimeWindow& window,
                                                   const std::string& locale);
    // "dd MMMM yyyy, HH:mm - HH:mm" in the drawers' shared culture.
    std::string Text() const;
    // The id is not compared.
    bool operator==(const TimeFrame& other) const;
};

struct DateTimePickerTimeframe {
    std::string timeLabel;
    std::string costLabel;
    TimeFrame::ZonedDateTime _from, _to;
    std::string _id;
    bool selected = false;
    bool shown = false;
    Rgb background{};
    Rgb labelColour{0, 0, 0};
};

struct DateTimePickerDay {
    std::string DayLabel;
    std::string DayNumber;
    bool _available = false;
    bool _selected = false;
    std::chrono::sys_days Date{};
    Rgb numberColour{180, 180, 180};
    std::vector<DateTimePickerTimeframe> timeFrames;
};

class DateTimeDrawer {
public:
    using Arrangement = Api::Ecommerce::SalesOrder::DeliveryArrangementGet;
    using WindowList = Api::Ecommerce::SalesOrder::DeliveryTimeWindowList;
    // Sends the fetch of a group's windows; exactly one of the two callbacks runs, on the main thread.
    using Fetch = std::function<void(const std::string& userId, int groupId, int fromDay, int toDay,
                                     std::function<void(const WindowList&)> done, std::function<void()> failed)>;
    static constexpr Rgb kChosenBlue{0, 88, 172};
    static constexpr Rgb kGrey{180, 180, 180};
    static constexpr double kCloseDelay = 0.5;

    // Set on the screen.
    std::string locale = "en-us";
    int firstDayOfWeek = 1;  // Monday; Sunday is 0
    bool useCurrencySymbol = false;
    std::string currencySymbol;  // the market's
    std::string weekLabelFormat = "{startDate} - {endDate}";
    std::string TimeFramesTimeFormat = "{from} - {to}";
    std::string TimeFramesCostFormat = "{currency}{cost}";
    std::string userId;  // the bag's
    Fetch fetch;
    // Today's date; the clock of the device.
    std::function<std::chrono::sys_days()> today = [] {
        return std::chrono::floor<std::chrono::days>(engine::WallClock::Now());
    };

    std::optional<Arrangement> deliveryArr;
    std::vector<Api::Ecommerce::SalesOrder::DeliveryTimeWindow> deliveryTimeWindows;
    std::chrono::sys_days now{};
    DateTimePickerDay days[7];
    std::string WeekLabel;
    bool daySelectorShown = false;
    int daySelectorDay = -1;
    bool shown = false;
    double blurTarget = 0;
    double blurDelay = 0;
    std::function<void(const std::optional<TimeFrame>&)> OnDateTimeSelected;
    std::optional<TimeFrame> SelectedDateTime;
    bool _loading = false;
    std::vector<std::string> log;

    void OnEnable();
    void SetDeliveryArrangement(const Arrangement& arrangement);
    void GetDeliveryTimeWindows(const Arrangement* arrangement, int fromDay, int toDay);
    void ToggleDateTimeDrawer(bool show, double delay = 0);
    void ChangeWeek(int numDays);
    void ClearTimeFrame();
    void SetupWeek(std::chrono::sys_days date);
    // Runs now, or once the running fetch ends.
    void PopulateWeek();

    // Taps.
    void ClickDay(int day);
    void ClickTimeframe(int day, int button);

    void SelectDay(int day, bool selected);
    void SelectTimeframe(int day, int button, bool selected);
    void OnDaySelected(int day);
    void OnTimeFrameSelected(const TimeFrame::ZonedDateTime& from, const TimeFrame::ZonedDateTime& to,
                             const std::string& id);

    static const std::string& SharedCulture();

private:
    void Populate();
    void DestroyAllButtons();
    void SetAvailable(int day, bool available);
    bool populatePending_ = false;
};

}  // namespace zelto
