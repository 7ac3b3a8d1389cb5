/*
 * Logs the press, then raises the static OnClick, ignoring the sender.
 */
#include "core/ClearRoomButton.h"

#include "engine/Log.h"

namespace zelto {

void ClearRoomButton::ExecuteClick(engine::Component*) {
    engine::PlatformLog::Log("Clear room button pressed");
    OnClick.Raise();
}

}  // namespace zelto
