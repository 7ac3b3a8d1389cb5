#include "core/InputHelper.h"

namespace zelto {

engine::Touch InputHelper::GetTouch(int v) {
    if (v < 0 || v >= touchCount()) {
        engine::Touch none;  // finger 0 at the origin, first phase (numbered zero)
        none.tapCount = 0;
        return none;
    }
    return engine::Input::GetTouch(v);
}

}  // namespace zelto
