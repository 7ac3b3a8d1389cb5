#include "shop/Checkout.h"

#include "shop/SalesOrderService.h"

namespace zelto {

void Checkout::OpenDateTimeDrawer(DateTimeDrawer& drawer) {
    drawer.OnDateTimeSelected = [this](const std::optional<TimeFrame>& frame) { OnDateTimeSelected(frame); };
    drawer.ToggleDateTimeDrawer(true);
}

void Checkout::OnDateTimeSelected(const std::optional<TimeFrame>& frame) {
    if (frame.has_value() == truckTimeframe.has_value() && (!frame || *frame == *truckTimeframe)) return;
    truckTimeframe = frame;
    truckDateText = frame ? frame->Text() : "Date";
    if (!frame || !putTimeWindow) return;
    std::string groupId;
    if (_deliveryArrangement && _deliveryArrangement->DeliveryItemGroupList &&
        !_deliveryArrangement->DeliveryItemGroupList->DeliveryItemGroups.empty())
        groupId = _deliveryArrangement->DeliveryItemGroupList->DeliveryItemGroups.front().Id.value_or("");
    TimeWindowPut put{frame->Id, frame->From.ToIso(), frame->To.ToIso()};
    const std::string text = frame->Text();
    putTimeWindow(userId, groupId, put, [this, text, groupId](const std::string& error) {
        if (logWarning)
            logWarning("Checkout: error putting delivery time window '" + text + "' to deliverygroupId " + groupId +
                       " " + error);
    });
}

void Checkout::UseSalesOrderService(SalesOrderService& service, DateTimeDrawer& drawer) {
    drawer.fetch = [&service](const std::string& user, int group, int fromDay, int toDay,
                              std::function<void(const DateTimeDrawer::WindowList&)> done,
                              std::function<void()> failed) {
        service.GetDeliveryTimeWindows(
            user, group, fromDay, toDay,
            [done, failed](std::shared_ptr<DateTimeDrawer::WindowList> list) {
                // An answer without a list keeps the windows shown.
                if (list)
                    done(*list);
                else
                    failed();
            },
            [failed](const SalesOrderService::Error&) { failed(); });
    };
    putTimeWindow = [&service](const std::string& user, const std::string& group, const TimeWindowPut& put,
                               std::function<void(const std::string&)> failed) {
        service.PutDeliveryTimeWindow(
            user, group, put, [] {},
            [failed](const SalesOrderService::Error& error) {
                failed(std::to_string(error.Value1) + " " + error.Value2);
            });
    };
}

}  // namespace zelto
