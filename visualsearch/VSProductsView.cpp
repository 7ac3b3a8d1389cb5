/*
 * Shows the photo search's results either as a drawer rising from below or as a full grid coming
 * in from the right. Enter chooses between them by whether ScrollViewHalf is active, sets places
 * and start positions, and then starts the animations. DiscoverAll turns the drawer into the grid
 * without changing state, so a later Enter takes the grid branch. Leave animates the results out,
 * and the shared panel too unless the product page is next, then clears the helper window, popup,
 * crop box and pending request. VisualSearch::Instance holds the shared objects.
 */
#include "visualsearch/VSProductsView.h"

#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"
#include "visualsearch/VisualSearch.h"
#include "visualsearch/VisualSearchAPI.h"

namespace zelto {
namespace {

ui::RectTransform* RectOf(engine::Component* c) {
    return c ? dynamic_cast<ui::RectTransform*>(&c->transform()) : nullptr;
}

// The full-grid settings of the results panel: in from the right.
void FullGridPlaces(AnimationAndSound& results, float laidOutWidth) {
    // Used by Enter and DiscoverAll, so the grid has the same places whichever way it was opened.
    results.SetPlaces({0, 0, 0}, {laidOutWidth, 0, 0}, {0, 0, 0});
    results.UseResolutionX = true;
    results.UseResolutionY = false;
}

AnimationAndSound* ResultsAnimation(VisualSearch& vs) {
    return vs._vsProductsView ? vs._vsProductsView->GetComponent<AnimationAndSound>() : nullptr;
}

float LaidOutWidth(VisualSearch& vs) {
    auto* rect = RectOf(vs.Aas.get());
    // Zero without a panel rectangle; the grid's start then coincides with its end and it does not
    // travel.
    return rect ? rect->rect().width : 0.f;
}

// The toolkit's scroll views keep no movement to stop; the grid goes back to its start.
void StopList(const engine::Ref<ui::ScrollRect>&, const engine::Ref<engine::Transform>& grid) {
    if (auto* rect = grid ? dynamic_cast<ui::RectTransform*>(grid.get()) : nullptr) rect->SetAnchoredPosition({0, 0});
}

}  // namespace

void VSProductsView::Awake() {
    Instance = this;
    if (UIController::instance && UIController::instance->IsIphoneX) _margin = _iphoneXBottomMargin;
}

void VSProductsView::OnDestroy() {
    // Only the registered object clears the pointer, so destroying another instance leaves it
    // intact.
    if (Instance == this) Instance = nullptr;
}

void VSProductsView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    SavedOldState = oldState;
    auto* vs = VisualSearch::Instance;
    if (!vs) return;
    // Kept for Leave, which animates this same component out.
    aasView = ResultsAnimation(*vs);
    auto* panel = vs->Aas.get();
    if (panel) panel->gameObject().SetActive(true);
    auto* panelRect = RectOf(panel);
    glm::vec2 configured = panelRect ? panelRect->sizeDelta() : glm::vec2(0.f);
    // The flag is read here before the next line sets it: the panel is put to the origin only when
    // coming from outside the photo search.
    if (!vs->GotHereFromVS && panelRect) panelRect->SetLocalPosition({0, 0, 0});
    vs->GotHereFromVS = true;
    auto* results = aasView.get();
    auto* resultsRect = RectOf(results);
    // Reads the drawer's own active flag, whatever its parents' state.
    bool drawer = vs->ScrollViewHalf && vs->ScrollViewHalf->activeSelf();
    if (drawer) {
        float hs = configured.y;
        if (results) {
            results->SetPlaces({0, 0, 0}, {0, -hs, 0}, {0, 0, 0});
            results->UseResolutionY = true;
            results->UseResolutionX = false;
        }
        if (resultsRect) resultsRect->SetLocalPosition({0, -hs, 0});
        if (panel) {
            panel->SetPlaces({0, hs / 2, 0}, {0, -hs / 2, 0}, {0, -hs, 0});
            panel->UseResolutionYInvert = true;
            panel->UseResolutionXInvert = false;
            auto* home = UIController::instance ? UIController::instance->HomeCanvas() : nullptr;
            // With a canvas 1000 high the drawer stops at 90 + 528 = 618 above
            // OffScreenPosition.y, or 688 with the default iPhone X margin of 70. Without a canvas
            // the share is 0.
            float homeHeight = home ? home->rect().height : 0.f;
            // The drawer rises 528 units and 9 % of the canvas's height above its hidden place.
            panel->AnimateTo(
                {0, 0.09f * homeHeight + 528 + panel->OffScreenPosition.y + static_cast<float>(_margin), 0});
        }
    } else if (results) {
        float wr = LaidOutWidth(*vs);
        FullGridPlaces(*results, wr);
        // A panel laid out 1080 wide puts the grid at x = 1080, just past the right edge, before
        // it slides to 0.
        if (resultsRect) resultsRect->SetLocalPosition({wr, 0, 0});
    }
    if (results) {
        // Cleared first so that AnimateIn starts from the state of a panel that is out, even if
        // the results were already shown.
        results->animatedIn = false;
        results->AnimateIn();
    }
    if (auto* hub = TilkController::instance) hub->Blur(true, true);
}

void VSProductsView::DiscoverAll() {
    auto* vs = VisualSearch::Instance;
    if (!vs) return;
    if (vs->Aas) vs->Aas->gameObject().SetActive(true);
    if (auto* results = ResultsAnimation(*vs)) FullGridPlaces(*results, LaidOutWidth(*vs));
    // Hiding the drawer also changes how a product page opens from here: VSProductView::Enter
    // finds it inactive and slides in from the right.
    if (vs->ScrollViewFull) vs->ScrollViewFull->SetActive(true);
    if (vs->ScrollViewHalf) vs->ScrollViewHalf->SetActive(false);
    if (vs->Aas) vs->Aas->AnimateIn();
    vs->PopulateProductsViewFull();
}

void VSProductsView::Leave(State* newState) {
    auto* vs = VisualSearch::Instance;
    std::string next = newState ? newState->gameObject().name() : std::string();
    if (vs) {
        // The product page lies over the results and returns to them, so the panel and its
        // contents are kept for it. Otherwise Reset runs once the panel is out.
        if (next != "VSProductView" && vs->Aas) {
            engine::Ref<VisualSearch> search = vs;
            vs->Aas->OnCompleteAnimateOut = [search] {
                if (search) search->Reset();
            };
            vs->Aas->AnimateOut();
        }
        if (aasView) aasView->AnimateOut();
        StopList(vs->_scrollHalf, vs->_vsProductsViewContentHalf);
        StopList(vs->_scrollFull, vs->_vsProductsViewContent);
    }
    // The window set on this view wins; the hub's window is the fallback.
    auto* window = _vsHelperWindow ? _vsHelperWindow.get()
                                   : (TilkController::instance ? TilkController::instance->VsHelperWindow() : nullptr);
    if (window) {
        if (auto* image = window->GetComponentInChildren<ui::Image>(true)) image->color.a = 0;
        window->SetActive(false);
    }
    // From here on nothing depends on a VisualSearch, so blur, popup, crop box and request are
    // cleared without one too.
    if (auto* hub = TilkController::instance) hub->Blur(false, true);
    if (auto* chat = ChatController::instance) chat->DestroyPopup(nullptr);
    VisualSearch::DestroyBoundingBox();
    if (auto& api = WebAPI::Instance().api) api->VSApi().CancelBoundingLoader();
    State::Leave(newState);
}

}  // namespace zelto
