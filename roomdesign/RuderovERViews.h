#pragma once

// First forms of the room-design main views that outlining and furnishing switch to: the furnished view
// and the retry view. The main machine can switch to them by name; their panels come with the views.

#include "core/State.h"

namespace zelto {

class RuderovERMainView : public State {
    ENGINE_COMPONENT(RuderovERMainView)
};

class RuderovERRetryView : public State {
    ENGINE_COMPONENT(RuderovERRetryView)
};

}  // namespace zelto
