#include "shop/Checkout.h"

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

}  // namespace zelto
