#include "app/SharedSession.h"

#include "multiuser/Signaling.h"
#include "platform/HubConnection.h"

namespace zelto::app {

bool HubConnectionOpen() {
    auto* signaling = Signaling::instance;
    auto* connection = signaling ? signaling->Connection() : nullptr;
    return connection && connection->State() != platform::HubConnectionState::Closed &&
           connection->State() != platform::HubConnectionState::Initial;
}

}  // namespace zelto::app
