#include "engagement/NotificationHandler.h"

#include "multiuser/RudavadOvuvivurAdaptor.h"
#include "multiuser/Signaling.h"

namespace zelto {

void NotificationHandler::PlusButtonClicked() {
    // Taps in a shared session do not count.
    auto* session = RudavadOvuvivurAdaptor::instance;
    if (session && session->signaling && session->signaling->InRoom()) return;
    ++PlusButtonCount;
}

}  // namespace zelto
