/*
 * Runs the photo search state of the camera screen. Entering clears the helper window's image and
 * turns the view button into the way back. The first tap then places the crop box, shows a still
 * picture and uploads a resized copy of it. The alpha of the helper image is the shared state that
 * links the steps: 0 means waiting for a tap, 1 means a photo is held. Leaving restores the
 * button, hides the box and cancels the running search, but resets the photo state only for two
 * target views.
 */
#include "visualsearch/VisualSearchView.h"

#include "ar/Travlox.h"
#include "catalogue/LanguageController.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/FiniteStateMachine.h"
#include "core/PressHandler.h"
#include "core/TilkController.h"
#include "core/TwoPointZeroInstantiator.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engagement/TealiumInitializer.h"
#include "engine/Application.h"
#include "engine/Instantiate.h"
#include "engine/Texture2D.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "visualsearch/VSBoundingBox.h"
#include "visualsearch/VisualSearch.h"
#include "visualsearch/VisualSearchAPI.h"

namespace zelto {
namespace {

// Without a language controller the key itself is returned, so a popup shows the raw key rather
// than empty text.
std::string Tr(const std::string& key) {
    auto* language = LanguageController::Instance();
    return language ? language->GetTranslation(key) : key;
}

void Track(const std::string& site, const std::string& content) {
    if (auto* t = TealiumInitializer::Instance) t->TrackEvent({site}, "camera_view", "tap", content, {}, "", false);
}

// The camera-view button as registered, or as the scene set-up made it under its template's name.
engine::GameObject* ViewButton() {
    if (auto* item = UIController::GetUIItem("VSViewButton")) return &item->gameObject();
    auto* instantiator = TwoPointZeroInstantiator::Instance;
    return instantiator ? instantiator->t1.get() : nullptr;
}

// The view button goes to a button group (its command as well).
void SwitchViewButton(BUTTONENUM group) {
    auto* item = ViewButton();
    auto* press = item ? item->GetComponentInChildren<PressHandler>(true) : nullptr;
    if (press) press->ChangeFunctionality(group, true);
}

std::vector<AnimationAndSound*> VSButtonAnimations() {
    std::vector<AnimationAndSound*> out;
    auto* buttons = TilkController::instance ? TilkController::instance->ButtonScript() : nullptr;
    if (!buttons) return out;
    for (auto& go : buttons->VSList())
        if (auto* anim = go ? go->GetComponentInChildren<AnimationAndSound>(true) : nullptr) out.push_back(anim);
    return out;
}

void CancelFind() {
    if (auto& api = WebAPI::Instance().api) api->VSApi().CancelBoundingLoader();
}

}  // namespace

// The window set on this view wins; the hub's window is only the fallback.
engine::GameObject* VisualSearchView::HelperWindow() const {
    if (_vsHelperWindow) return _vsHelperWindow.get();
    return TilkController::instance ? TilkController::instance->VsHelperWindow() : nullptr;
}

void VisualSearchView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    if (auto* window = HelperWindow()) {
        window->SetActive(true);
        if (auto* image = window->GetComponentInChildren<ui::Image>(true)) {
            // Dropping the sprite and zeroing the alpha makes the view ready for a new tap, since
            // ClickInWindow refuses to work while the alpha is 0.5 or more.
            image->sprite.reset();
            image->color.a = 0;
        }
    }
    if (auto* chat = ChatController::instance) {
        engine::Ref<ChatController> c = chat;
        // The new popup is created from the completion callback, so it follows the removal of the
        // old one. The Ref is tested there because the controller may be gone by then.
        chat->DestroyPopup([c] {
            if (c) c->CreateNewPopup(Tr("visual_search_1"), POPUPTYPE::NONE, false, nullptr);
        });
    }
    if (EnterVSViewButton) {
        EnterVSViewButton->sprite = _close;
        EnterVSViewButton->color = {1, 1, 1, 1};
    }
    SwitchViewButton(BUTTONENUM::LIVEVIEW);
    if (auto* item = ViewButton())
        if (auto* anim = item->GetComponentInChildren<AnimationAndSound>(true)) anim->AnimateIn();
    if (auto* vs = VisualSearch::Instance) vs->ShowLoader(false);
    Track("camera_view", "image_search");
}

void VisualSearchView::ClickInWindow(glm::vec2 screenPosition) {
    auto* window = HelperWindow();
    auto* image = window ? window->GetComponentInChildren<ui::Image>(true) : nullptr;
    // One photo per visit: Enter writes alpha 0 and a capture writes 1, so a second tap sees 1 >=
    // 0.5 and stops here.
    if (image && image->color.a >= 0.5f) return;
    auto* layout = UIController::instance;
    // This exit comes before the alpha is raised, so a later tap can still capture.
    if (!layout) return;
    // The box is created once and kept in the UI controller; later taps reuse it, as Leave may
    // merely hide it.
    if (!layout->BoundingBox) {
        auto* instantiator = TwoPointZeroInstantiator::Instance;
        auto* home = layout->HomeCanvas();
        if (instantiator && instantiator->VSBoundingBoxTemplate() && home) {
            auto& box = engine::Instantiate(*instantiator->VSBoundingBoxTemplate(), home);
            auto* buttons = TilkController::instance ? TilkController::instance->ButtonScript() : nullptr;
            // Sibling indices compare only under one parent, hence the check. With the buttons at
            // index 4, the box is given 4 too.
            if (buttons && buttons->transform().parent() == home)
                box.transform().SetSiblingIndex(buttons->transform().GetSiblingIndex());
            layout->BoundingBox = &box;
        }
    }
    auto* box = layout->BoundingBox ? layout->BoundingBox->GetComponent<VSBoundingBox>() : nullptr;
    if (box) box->SetInitialPosition(screenPosition);
    if (auto* chat = ChatController::instance) {
        engine::Ref<ChatController> c = chat;
        chat->DestroyPopup([c] {
            // The suffix is added after translation, so it is not part of the lookup key.
            if (c) c->CreateNewPopup(Tr("visual_search_4") + ":EXTIMED", POPUPTYPE::NONE, false, nullptr);
        });
    }
    std::shared_ptr<engine::Texture2D> photo;
    if (auto* ar = Travlox::Instance) photo = ar->GetBackgroundTexture2D();
    // A screen-sized texture stands in when no camera picture is available, because the lines
    // below dereference the photo.
    if (!photo) photo = std::make_unique<engine::Texture2D>(engine::Screen::width, engine::Screen::height);
    photo->name = "VisualSearchPhoto";
    if (auto* hub = TilkController::instance) hub->DisplayCapturedImage(photo);
    if (image) image->color.a = 1;
    // The resize works on a separate texture, so the one handed over for display keeps its size.
    auto copy = std::make_shared<engine::Texture2D>(*photo);
    if (auto* vs = VisualSearch::Instance) {
        vs->ResizeForVisualSearch(*copy);
        vs->UploadVSImage(copy);
    }
    if (layout->BoundingBox) layout->BoundingBox->SetActive(true);
    Track("image_search", "image_search_start");
}

void VisualSearchView::ChangeIconToOriginal() {
    if (!EnterVSViewButton) return;
    EnterVSViewButton->sprite = _enter;
    EnterVSViewButton->color = {1, 1, 1, 1};
}

void VisualSearchView::Leave(State* newState) {
    SwitchViewButton(BUTTONENUM::VISUALSEARCH);
    engine::Ref<VisualSearchView> self = this;
    for (auto* anim : VSButtonAnimations()) {
        // The callback is set before the animation starts so that its completion cannot be missed;
        // the Ref covers a view destroyed in the meantime.
        anim->OnCompleteAnimateOut = [self] {
            if (self) self->ChangeIconToOriginal();
        };
        anim->AnimateOut();
    }
    // Also restores the icon at once, which covers the case of no button animations.
    ChangeIconToOriginal();
    auto* layout = UIController::instance;
    if (layout && layout->BoundingBox) layout->BoundingBox->SetActive(false);
    CancelFind();
    // A null next state gives an empty name, which matches neither view below, so the window and
    // its photo stay as they are.
    std::string next = newState ? newState->gameObject().name() : std::string();
    if (next == "LiveView" || next == "OnMinimizeView") {
        if (auto* window = HelperWindow()) {
            if (auto* image = window->GetComponentInChildren<ui::Image>(true)) image->color.a = 0;
            window->SetActive(false);
        }
        VisualSearch::DestroyBoundingBox();
        CancelFind();
    }
    Track("image_search", "image_search_leave");
    State::Leave(newState);
}

}  // namespace zelto
