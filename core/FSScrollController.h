#pragma once

// The spring-back scroll view of the catalogue's lists. First form: its blocking switch, which the views
// set while the list must not scroll; the scrolling comes with the list widgets.

#include "engine/Component.h"

namespace zelto {

class FSScrollController : public engine::Behaviour {
    ENGINE_COMPONENT(FSScrollController)

public:
    bool Blocked = false;
};

}  // namespace zelto
