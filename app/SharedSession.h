#pragma once

// What the `zelto` program adds for shared sessions beyond the second phone itself (app/PeerPhone.h).

namespace zelto::app {

// The phone's hub connection is open (connecting or connected): against an outside hub the clock then
// keeps to real time, so the hub sees the pings and the time-out as they are meant.
bool HubConnectionOpen();

}  // namespace zelto::app
