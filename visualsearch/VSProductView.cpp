/*
 * Slides the product page in and out as the main machine enters and leaves its state. Entering
 * measures the visual-search panel, picks one of two directions, starts the animations and gives
 * the back button one action that returns to the state the page was entered from. Leaving reverses
 * this: it sends the page out, clears the button, sets the carousel to its first picture and
 * cancels the request for extra information. Both methods work on the objects that
 * VisualSearch::Instance holds and do little beyond the base class's part without it.
 */
#include "visualsearch/VSProductView.h"

#include "browse/Browse.h"
#include "browse/ProductDropdown.h"
#include "browse/SearchBehaviour.h"
#include "core/AnimationAndSound.h"
#include "core/FiniteStateMachine.h"
#include "core/ScrollRectSnap.h"
#include "core/TilkController.h"
#include "ui/Button.h"
#include "ui/RectTransform.h"
#include "visualsearch/VSMultiImageSlider.h"
#include "visualsearch/VisualSearch.h"

namespace zelto {
namespace {

ui::RectTransform* RectOf(engine::Component* c) {
    // A missing component and a transform that is no rectangle both give null, so callers test one
    // pointer.
    return c ? dynamic_cast<ui::RectTransform*>(&c->transform()) : nullptr;
}

}  // namespace

void VSProductView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    SavedOldState = oldState;
    auto* vs = VisualSearch::Instance;
    if (!vs) return;
    auto* hub = TilkController::instance;

    auto* panel = vs->Aas.get();
    auto* panelRect = RectOf(panel);
    auto* page = vs->_vsProductViewAnim.get();
    auto* pageRect = RectOf(page);
    // Without a visual-search panel the page measures by the rectangle it lies in.
    auto* measured =
        panelRect ? panelRect : (pageRect ? dynamic_cast<ui::RectTransform*>(pageRect->parent()) : nullptr);
    glm::vec2 laidOut = measured ? measured->rect().size() : glm::vec2(0.f);
    // Without a panel both sizes are the same, and with nothing to measure both are zero, which
    // leaves the page unshifted.
    glm::vec2 configured = panelRect ? panelRect->sizeDelta() : laidOut;
    // GotHereFromVS alone does not decide: it stays set once the full grid has replaced the
    // drawer, and the page then comes in from the side.
    bool fromHalfDrawer = vs->GotHereFromVS && vs->ScrollViewHalf && vs->ScrollViewHalf->activeInHierarchy();
    if (fromHalfDrawer) {
        if (page) {
            page->SetPlaces({0, 0, 0}, {0, -configured.y, 0}, {0, 0, 0});
            page->UseResolutionY = true;
            page->UseResolutionX = false;
        }
        // The start position has to be set before AnimateIn runs below. With a configured height
        // of 1600 the page starts at y = -1600.
        if (pageRect) pageRect->SetLocalPosition({0, -configured.y, 0});
    } else {
        if (panel) {
            panel->SetPlaces({0, configured.y / 2, 0}, {laidOut.x, configured.y / 2, 0}, {-configured.x, laidOut.y, 0});
            panel->UseResolutionXInvert = true;
            panel->UseResolutionYInvert = false;
            if (!vs->GotHereFromVS && panelRect && hub && hub->_homeCanvas) {
                if (auto* home = dynamic_cast<ui::RectTransform*>(hub->_homeCanvas.get()))
                    panelRect->SetLocalPosition({home->sizeDelta().x, home->rect().height, 0});
            }
        }
        if (page) {
            page->SetPlaces({0, 0, 0}, {laidOut.x, 0, 0}, {0, 0, 0});
            page->UseResolutionX = true;
            page->UseResolutionY = false;
        }
        if (pageRect) pageRect->SetLocalPosition({laidOut.x, 0, 0});
    }
    if (panel) panel->AnimateIn();
    if (page) page->AnimateIn();
    if (hub) hub->Blur(true, true);

    // Drops the action bound in VisualSearch::Awake or by an earlier view; otherwise one press
    // would run it together with the new one.
    vs->RemoveAllBackButtonListeners();
    if (vs->_backButton) {
        // One action for both steps: leaving the page clears the button's actions while they run.
        engine::Ref<State> back = SavedOldState;
        bool fromSearch = vs->GotHereFromSearch;
        vs->_backButton->onClick.Bind(*this, [back, fromSearch] {
            auto* machine = TilkController::instance ? TilkController::instance->FSM.get() : nullptr;
            // A state is addressed by the name of its game object. The main machine goes back
            // first, then the search's own machine is put into its entry state.
            if (machine && back) machine->SwitchState(back->gameObject().name());
            auto* search = SearchBehaviour::instance;
            if (fromSearch && search && search->FsmSearch) search->FsmSearch->SwitchState("FsmSearchEnter");
        });
    }
    if (vs->_productDropdown) vs->_productDropdown->OpenView();
}

void VSProductView::Leave(State* newState) {
    if (auto* vs = VisualSearch::Instance) {
        std::string next = newState ? newState->gameObject().name() : std::string();
        if (vs->_vsProductViewAnim) vs->_vsProductViewAnim->AnimateOut();
        // The results view uses the same panel, so the panel stays when that view is next. For
        // other targets Reset waits until the panel is out.
        if (next != "VSProductsView" && vs->Aas) {
            engine::Ref<VisualSearch> search = vs;
            vs->Aas->OnCompleteAnimateOut = [search] {
                if (search) search->Reset();
            };
            vs->Aas->AnimateOut();
        }
        if (vs->_arButtonAnimation) vs->_arButtonAnimation->AnimateOut();
        if (next == "ShoppingBagView" && Browse::instance && Browse::instance->BrowseAnim)
            Browse::instance->BrowseAnim->AnimateOut();
        vs->RemoveAllBackButtonListeners();
        if (vs->Slider && vs->Slider->Container) vs->Slider->Container->SetIndex(0);
        if (auto* hub = TilkController::instance) hub->Blur(false, true);
        vs->CancelExtraData();
        if (vs->_productDropdown) vs->_productDropdown->CloseView();
    }
    // Stands outside the block so that the base class ends the state even without a VisualSearch.
    State::Leave(newState);
}

}  // namespace zelto
