/*
 * Runs the suggestion panel's entrance and exit by driving animations owned by
 * SmartSuggestionsController. Init looks up the controller and its container, and the first Enter
 * chains handlers onto the container's fades. Enter then starts the background and panel; the
 * tiles follow from the fade-in handler, and the background leaves from the fade-out handler.
 */
#include "roomdesign/SSView.h"

#include "core/AnimationAndSound.h"
#include "core/App.h"
#include "core/TilkController.h"
#include "roomdesign/SmartSuggestionsController.h"

namespace zelto {

void SSView::Init() {
    State::Init();
    auto* hub = TilkController::instance;
    ssc = hub ? hub->SmartSuggestionsController.get() : nullptr;
    containerAAS = ssc ? ssc->ContainerAAS() : nullptr;
}

void SSView::HookPanelFades() {
    // On first entry rather than in Init: the panel's animation resets its handlers when it wakes, which
    // may come after the machine's Init.
    if (hooked_ || !ssc || !containerAAS) return;
    hooked_ = true;
    engine::Ref<SmartSuggestionsController> c = ssc;
    // The handler already installed is kept and called first, so hooking in does not silence it;
    // hooked_ stops a second entry from wrapping the chain again.
    auto before = containerAAS->IsDoneFadingInDelegate;
    containerAAS->IsDoneFadingInDelegate = [c, before] {
        if (before) before();
        if (!c) return;
        for (auto* tile : {c->product1AAS.get(), c->product2AAS.get(), c->product3AAS.get()}) c->FadeInPlusCheck(tile);
        for (const auto& image : c->ProductImages())
            c->FadeInPlusCheck(image ? image->gameObject().GetComponent<AnimationAndSound>() : nullptr);
        for (auto* tile : {c->product1AAS.get(), c->product2AAS.get(), c->product3AAS.get()}) c->ScalePlusCheck(tile);
    };
    auto beforeOut = containerAAS->IsDoneFadingOutDelegate;
    // Leave does not touch the background itself: it stays behind the panel until the panel's
    // fade-out is done and then goes at once.
    containerAAS->IsDoneFadingOutDelegate = [c, beforeOut] {
        if (beforeOut) beforeOut();
        if (c && c->backgroundAAS) c->backgroundAAS->AnimateInstantOut();
    };
}

void SSView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    App::instance().SetContext<SSView>();
    // Without a controller the view is still entered and has its context, but nothing is animated.
    if (!ssc) return;
    HookPanelFades();
    if (ssc->backgroundAAS) ssc->backgroundAAS->AnimateIn();
    if (containerAAS) containerAAS->FadeIn(false);
    if (auto* menu = ssc->MenuButtonAAS()) menu->FadeIn(false);
}

void SSView::Leave(State* newState) {
    if (ssc) {
        for (auto* tile : {ssc->product1AAS.get(), ssc->product2AAS.get(), ssc->product3AAS.get()})
            ssc->FadeOutPlusCheck(tile);
        for (const auto& image : ssc->ProductImages())
            ssc->FadeOutPlusCheck(image ? image->gameObject().GetComponent<AnimationAndSound>() : nullptr);
        if (containerAAS) containerAAS->FadeOut(true, false);
        if (auto* menu = ssc->MenuButtonAAS()) menu->FadeOut(true, false);
    }
    // The empty context replaces the one set in Enter, so bus paths meant for this panel stop with
    // it.
    App::instance().SetContext(std::string());
    State::Leave(newState);
}

}  // namespace zelto
