/*
 * Ties a drawer to the state's lifetime: entry opens it only if the active container holds a
 * product, leaving closes it without that check, and both act before the base class's own
 * transition runs.
 */
#include "browse/ProductGroupsView.h"

#include "browse/ProductTypeDrawer.h"
#include "core/TilkController.h"
#include "placement/ProductObjectContainer.h"

namespace zelto {

void ProductGroupsView::Enter(State* oldState, const std::string& otherFSMState) {
    auto* hub = TilkController::instance;
    auto* container = hub ? hub->ActiveProductObjectContainer() : nullptr;
    if (container && container->Product() && ProductTypeDrawer::instance) ProductTypeDrawer::instance->Toggle(true);
    State::Enter(oldState, otherFSMState);
}

void ProductGroupsView::Leave(State* newState) {
    if (ProductTypeDrawer::instance) ProductTypeDrawer::instance->Toggle(false);
    State::Leave(newState);
}

}  // namespace zelto
