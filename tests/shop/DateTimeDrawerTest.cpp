/*
 * Checks the delivery-time drawer and its link to the checkout without a network. The fixture
 * replaces the drawer's fetch and the checkout's put with recorders and keeps a fetch's two
 * callbacks, so a test decides when that fetch ends and how. Handing the drawer an arrangement
 * starts a fetch; opening it through the checkout leads, once windows are there, to a preselected
 * window and a put. The tests outside the fixture check week layout, time frame values and the
 * conditions for a fetch.
 */
#include "shop/Checkout.h"
#include "shop/DateTimeDrawer.h"

#include <gtest/gtest.h>

namespace zelto {
namespace {

using namespace std::chrono;
namespace so = Api::Ecommerce::SalesOrder;

// The times must be well formed: Parse yields an empty value for text it cannot read, and the
// window would then have no start or end.
so::DeliveryTimeWindow Window(std::string id, const char* from, const char* to, std::string cost) {
    so::DeliveryTimeWindow w;
    w.Id = std::move(id);
    w.FromDateTime = so::ZonedDateTime::Parse(from);
    w.ToDateTime = so::ZonedDateTime::Parse(to);
    w.DeliveryPrice = so::DeliveryPrice{};
    w.DeliveryPrice->GrossAmount = std::move(cost);
    w.DeliveryPrice->CurrencyCode = "SEK";
    return w;
}

so::DeliveryArrangementGet Arranged(const char* from, const char* to) {
    so::DeliveryItemGroup group;
    group.Id = "7";
    group.TimeWindow = so::TimeWindow{"W1", from, to, std::nullopt};
    so::DeliveryArrangementGet arrangement;
    arrangement.DeliveryItemGroupList = so::DeliveryItemGroupList{{group}};
    return arrangement;
}

struct Put {
    std::string userId, groupId;
    so::DeliveryTimeWindowPut body;
};

// A drawer on Wednesday 12 March 2025 wired to a checkout; fetches are answered by the test.
struct DrawerFixture : ::testing::Test {
    DateTimeDrawer drawer;
    Checkout checkout;
    std::vector<Put> puts;
    std::vector<std::string> warnings;
    // Both callbacks belong to the latest fetch, since a new one overwrites them. They are empty
    // until a fetch has been made, and calling an empty std::function throws.
    std::function<void(const so::DeliveryTimeWindowList&)> answer;
    std::function<void()> fail;
    std::vector<std::tuple<int, int, int>> fetches;
    std::string putError;

    void SetUp() override {
        // User, clock and callbacks are in place before the arrangement is set, because
        // SetDeliveryArrangement fetches at once and makes no fetch without a user.
        drawer.userId = checkout.userId = "u1";
        drawer.today = [] { return sys_days{2025y / March / 12}; };
        drawer.fetch = [this](const std::string&, int group, int fromDay, int toDay, auto done, auto failed) {
            fetches.emplace_back(group, fromDay, toDay);
            answer = std::move(done);
            fail = std::move(failed);
        };
        checkout.putTimeWindow = [this](const std::string& user, const std::string& group,
                                        const so::DeliveryTimeWindowPut& body, auto failed) {
            puts.push_back({user, group, body});
            if (!putError.empty()) failed(putError);
        };
        checkout.logWarning = [this](const std::string& text) { warnings.push_back(text); };
        auto arrangement = Arranged("2025-03-12T10:00:00+01:00", "2025-03-12T14:00:00+01:00");
        checkout._deliveryArrangement = arrangement;
        drawer.SetDeliveryArrangement(arrangement);
    }

    // The week of 10 to 16 March holds two windows on Wednesday and one on Friday; the fourth
    // falls on Tuesday of the next week. W1 covers the same span as the fixture's arrangement,
    // 10:00 at +01:00 being 09:00 UTC.
    so::DeliveryTimeWindowList Offered() {
        return {{Window("W1", "2025-03-12T09:00:00Z", "2025-03-12T13:00:00Z", "49"),
                 Window("W2", "2025-03-12T13:00:00Z", "2025-03-12T17:00:00Z", "59.5"),
                 Window("W3", "2025-03-14T09:00:00Z", "2025-03-14T13:00:00Z", "0"),
                 Window("W4", "2025-03-18T09:00:00Z", "2025-03-18T13:00:00Z", "49")}};
    }

    int ButtonCount() const {
        int n = 0;
        for (const auto& day : drawer.days) n += static_cast<int>(day.timeFrames.size());
        return n;
    }
};

TEST(DateTimeDrawerWeek, RunsFromTheFirstWeekdayAndIsTitledByMonthAndDay) {
    struct Case {
        sys_days date;
        sys_days first, last;
        const char* title;
    };
    // The expected first day equals date minus weekday plus one, with Sunday as 0: Wednesday 12 -
    // 3 + 1 = 10, but Sunday 16 - 0 + 1 = 17, so a Sunday opens the week after it. The last case
    // crosses a month end and shows the day padded to two digits.
    const Case cases[] = {
        {2025y / March / 12, 2025y / March / 10, 2025y / March / 16, "March 10 - March 16"},  // a Wednesday
        {2025y / March / 16, 2025y / March / 17, 2025y / March / 23, "March 17 - March 23"},  // a Sunday
        {2025y / March / 31, 2025y / March / 31, 2025y / April / 6, "March 31 - April 06"},
    };
    for (const auto& c : cases) {
        DateTimeDrawer drawer;
        drawer.SetupWeek(c.date);
        EXPECT_EQ(drawer.days[0].Date, c.first);
        EXPECT_EQ(drawer.days[6].Date, c.last);
        EXPECT_EQ(drawer.WeekLabel, c.title);
    }
    DateTimeDrawer drawer;
    drawer.SetupWeek(2025y / March / 12);
    std::string letters;
    for (const auto& day : drawer.days) letters += day.DayLabel;
    EXPECT_EQ(letters, "MTWTFSS");
    EXPECT_EQ(drawer.days[0].DayNumber, "10");
}

TEST(TimeFrameValue, IsTakenToUtcTextedInTheCultureAndEqualByItsSpan) {
    auto frame = TimeFrame::FromTimeWindow(
        so::TimeWindow{"A", "2025-03-12T10:00:00+01:00", "2025-03-12T14:00:00+01:00", std::nullopt}, "en-us");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->From.ToIso(), "2025-03-12T09:00:00.0000000Z");
    EXPECT_EQ(frame->Text(), "12 March 2025, 09:00 - 13:00");
    // Same span as the frame but another id, so equality must rest on the two times and not on the
    // id.
    TimeFrame other{*so::ZonedDateTime::Parse("2025-03-12T09:00:00Z"),
                    *so::ZonedDateTime::Parse("2025-03-12T13:00:00Z"), "B"};
    EXPECT_EQ(*frame, other);
    other.To = *so::ZonedDateTime::Parse("2025-03-12T13:30:00Z");
    EXPECT_FALSE(*frame == other);
    EXPECT_FALSE(TimeFrame::FromTimeWindow(so::TimeWindow{"A", "soon", "later", std::nullopt}, "en-us"));
}

TEST_F(DrawerFixture, PreselectsTheArrangedWindowOnceTheFetchEndsAndSendsItOnce) {
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0], std::make_tuple(7, 0, 0));
    checkout.OpenDateTimeDrawer(drawer);
    EXPECT_TRUE(puts.empty());  // waits for the fetch
    answer(Offered());

    EXPECT_EQ(drawer.WeekLabel, "March 10 - March 16");
    EXPECT_EQ(ButtonCount(), 3);  // the window of 18 March lies outside the week
    // Index 2 is Wednesday 12 March, as index 0 is Monday the 10th.
    EXPECT_TRUE(drawer.days[2]._selected);
    const auto& chosen = drawer.days[2].timeFrames[0];
    EXPECT_TRUE(chosen.selected);
    EXPECT_EQ(chosen.background, DateTimeDrawer::kChosenBlue);
    EXPECT_EQ(chosen.timeLabel, "9:00 - 13:00");
    EXPECT_EQ(chosen.costLabel, "SEK49.00");
    EXPECT_EQ(drawer.days[2].timeFrames[1].costLabel, "SEK59.50");
    EXPECT_EQ(drawer.days[0].numberColour, DateTimeDrawer::kGrey);
    EXPECT_EQ(drawer.log.back(), "Selected day: 12-03-2025");

    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].userId, "u1");
    EXPECT_EQ(puts[0].groupId, "7");
    EXPECT_EQ(puts[0].body.Id, "W1");
    EXPECT_EQ(puts[0].body.FromDateTime, "2025-03-12T09:00:00.0000000Z");
    EXPECT_EQ(puts[0].body.ToDateTime, "2025-03-12T13:00:00.0000000Z");
    EXPECT_EQ(checkout.truckDateText, "12 March 2025, 09:00 - 13:00");

    // Choosing the window that is already selected closes the drawer but puts nothing, so the
    // count stays at 1; a different window does put again.
    drawer.ClickTimeframe(2, 0);  // the same window again
    EXPECT_EQ(puts.size(), 1u);
    EXPECT_FALSE(drawer.shown);
    EXPECT_EQ(drawer.blurDelay, DateTimeDrawer::kCloseDelay);

    drawer.ClickTimeframe(2, 1);
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[1].body.Id, "W2");
    EXPECT_FALSE(drawer.days[2].timeFrames[0].selected);
}

TEST_F(DrawerFixture, GreyDaysIgnoreTapsAndClearingShowsDate) {
    answer(Offered());
    checkout.OpenDateTimeDrawer(drawer);
    drawer.ClickDay(4);  // 14 March has a window
    EXPECT_TRUE(drawer.days[4]._selected);
    EXPECT_FALSE(drawer.days[2]._selected);
    EXPECT_TRUE(drawer.days[4].timeFrames[0].shown);
    EXPECT_FALSE(drawer.days[2].timeFrames[0].shown);
    drawer.ClickDay(0);  // 10 March has none
    EXPECT_FALSE(drawer.days[0]._selected);
    EXPECT_TRUE(drawer.days[4]._selected);

    const auto sent = puts.size();
    drawer.ClearTimeFrame();
    EXPECT_FALSE(drawer.SelectedDateTime);
    EXPECT_FALSE(checkout.truckTimeframe);
    EXPECT_EQ(checkout.truckDateText, "Date");
    EXPECT_EQ(ButtonCount(), 0);
    EXPECT_EQ(puts.size(), sent);
}

TEST_F(DrawerFixture, ChangingTheWeekShowsTheNextWeeksWindows) {
    answer(Offered());
    checkout.OpenDateTimeDrawer(drawer);
    // The test answers no further fetch, so the button for 18 March comes from the list received
    // earlier. That Tuesday is index 1 in the week starting on the 17th.
    drawer.ChangeWeek(7);
    EXPECT_EQ(drawer.WeekLabel, "March 17 - March 23");
    EXPECT_EQ(ButtonCount(), 1);
    EXPECT_TRUE(drawer.days[1]._available);
    EXPECT_FALSE(drawer.days[0]._available);
}

TEST_F(DrawerFixture, AFailedFetchKeepsTheWindowsAndAFailedPutIsOnlyLogged) {
    answer(Offered());
    // This second fetch replaces the stored callbacks, so fail() below ends it and not the first
    // one. The four windows from the first answer must outlive the failure.
    drawer.GetDeliveryTimeWindows(nullptr, 0, 7);
    EXPECT_TRUE(drawer._loading);
    fail();
    EXPECT_FALSE(drawer._loading);
    EXPECT_EQ(drawer.deliveryTimeWindows.size(), 4u);

    putError = "HTTP 500";
    // The error text has to be set before this call: the windows are already there, so opening
    // sends the put and gets its failure within the call.
    checkout.OpenDateTimeDrawer(drawer);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(
        warnings[0],
        "Checkout: error putting delivery time window '12 March 2025, 09:00 - 13:00' to deliverygroupId 7 HTTP 500");
    EXPECT_TRUE(checkout.truckTimeframe);
}

TEST(DateTimeDrawerFetch, NeedsAUserAndAWholeNumberGroup) {
    DateTimeDrawer drawer;
    int fetched = 0;
    drawer.fetch = [&](auto&&...) { ++fetched; };
    auto arrangement = Arranged("2025-03-12T09:00:00Z", "2025-03-12T13:00:00Z");
    drawer.SetDeliveryArrangement(arrangement);  // no user
    drawer.userId = "u1";
    // A leading digit is not enough: the id as a whole has to be a number. The user is set by now,
    // so the id is what stops this fetch.
    arrangement.DeliveryItemGroupList->DeliveryItemGroups[0].Id = "7a";
    drawer.SetDeliveryArrangement(arrangement);
    EXPECT_EQ(fetched, 0);
    // A refused fetch has no callback that could end it, so the loading flag must not be left set.
    EXPECT_FALSE(drawer._loading);
}

}  // namespace
}  // namespace zelto
