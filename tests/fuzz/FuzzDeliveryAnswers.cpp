// The sales-order service's delivery answers as the checkout takes them: the delivery arrangement (its
// groups' time windows made time frames and texted), the time windows (laid out in the drawer's week),
// the payment group and the item list. The first byte picks the reader.

#include "catalogue/ApiEcommerceBase.h"
#include "shop/DateTimeDrawer.h"
#include "shop/SalesOrderRecords.h"
#include "tests/fuzz/FuzzWorld.h"

#include <chrono>

namespace {

namespace so = zelto::Api::Ecommerce::SalesOrder;
using zelto::ApiEcommerceBase;

// Copies the fields that the drawer's own arrangement type shares with the answer, then runs the
// path the checkout takes: time frames first, then a laid-out week.
void TakeArrangement(const so::DeliveryArrangement& read) {
    so::DeliveryArrangementGet arrangement;
    arrangement.DeliveryPrice = read.DeliveryPrice;
    arrangement.DeliveryArea = read.DeliveryArea;
    arrangement.DeliveryItemGroupList = read.DeliveryItemGroupList;
    if (arrangement.DeliveryItemGroupList) {
        for (const auto& group : arrangement.DeliveryItemGroupList->DeliveryItemGroups) {
            // A group may come without a time window, and one that has a window may still yield no
            // frame; both are passed over.
            if (!group.TimeWindow) continue;
            if (auto frame = zelto::TimeFrame::FromTimeWindow(*group.TimeWindow, "en-gb")) {
                (void)frame->Text();
                // Comparing a frame with itself catches an equality that fails on odd field
                // values.
                FUZZ_CHECK(*frame == *frame);
            }
        }
    }
    zelto::DateTimeDrawer drawer;
    drawer.SetDeliveryArrangement(arrangement);
    // A fixed date keeps a given input's outcome the same on every run.
    drawer.SetupWeek(std::chrono::sys_days(std::chrono::year(2026) / 3 / 12));
    drawer.PopulateWeek();
}

// Lays the windows out in a week, then checks that each start time survives being written and read
// again.
void TakeWindows(const so::DeliveryTimeWindowList& list) {
    zelto::DateTimeDrawer drawer;
    drawer.deliveryTimeWindows = list.DeliveryTimeWindows;
    // The fixed date is the fallback. When the first window has a start, its local day is used, so
    // that at least this window lies near the week being populated.
    std::chrono::sys_days week = std::chrono::year(2026) / 3 / 12;
    if (!list.DeliveryTimeWindows.empty() && list.DeliveryTimeWindows.front().FromDateTime)
        week = std::chrono::floor<std::chrono::days>(list.DeliveryTimeWindows.front().FromDateTime->wall);
    drawer.SetupWeek(week);
    drawer.PopulateWeek();
    for (const auto& window : list.DeliveryTimeWindows) {
        // Windows lacking either end are skipped here, after the drawer has already been given
        // them.
        if (!window.FromDateTime || !window.ToDateTime) continue;
        (void)window.FromDateTime->Moment();
        // What is read writes back as it read.
        auto again = so::ZonedDateTime::Parse(window.FromDateTime->ToIso());
        // A failed parse counts as an error too: whatever ToIso writes must be readable and equal
        // to the original.
        FUZZ_CHECK(again && *again == *window.FromDateTime);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelto::fuzz::FuzzWorld::Get();
    // The selector byte must exist before it is read, and size - 1 would wrap round for an empty
    // input.
    if (size == 0) return 0;
    std::string_view text = zelto::fuzz::AsText(data + 1, size - 1);
    const std::string root(zelto::fuzz::kNamespaceRoot);
    // The remainder gives every byte value a reader, so no input is wasted: a first byte of 6, for
    // instance, picks the payment group.
    switch (data[0] % 4) {
        case 0:
            // Reading can succeed and still hold a null pointer, so both are tested before the
            // value is used.
            if (auto read = ApiEcommerceBase::Deserialize<so::DeliveryArrangement>(text, root); read && read.value())
                TakeArrangement(*read.value());
            break;
        case 1:
            if (auto read = ApiEcommerceBase::Deserialize<so::DeliveryTimeWindowList>(text, root); read && read.value())
                TakeWindows(*read.value());
            break;
        case 2:
            // The token and the session token inside it are both optional, and either may be
            // missing from an answer that parsed.
            if (auto read = ApiEcommerceBase::Deserialize<so::PaymentGroupResponse>(text, root); read && read.value())
                if (read.value()->PaymentToken) (void)read.value()->PaymentToken->SessionToken.value_or("").size();
            break;
        // Remainder 3 lands here. The item list is parsed and dropped, so this case exercises the
        // reader alone.
        default:
            (void)ApiEcommerceBase::Deserialize<so::SalesOrderItemList>(text, root);
            break;
    }
    return 0;
}
