/*
 * Keeps named screen items in a static list and dictionary, and places them by turning an anchor
 * preset and an offset into a rectangle position. Awake moves listed items into the dictionary and
 * places everything; a later safe-area offset rewrites the vertical offsets and places everything
 * again. Layout and lookup read the dictionary, while the list feeds it at wake-up. The closing
 * methods drive the panels' own animations and schedule scroll resets, and the search opening runs
 * on tweens that check the controller at each step.
 */
#include "core/UIController.h"

#include "browse/Browse.h"
#include "browse/SearchBehaviour.h"
#include "core/AnimationAndSound.h"
#include "core/Debug.h"
#include "core/PressManager.h"
#include "core/SetCanvasBounds.h"
#include "core/TilkController.h"
#include "core/UITween.h"
#include "engagement/Settings.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/StaticResets.h"
#include "engine/Tween.h"
#include "ui/CanvasGroup.h"
#include "ui/CanvasScaler.h"
#include "ui/InputField.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"
#include "ui/Slider.h"
#include "ui/Text.h"

#include <cmath>

namespace zelto {
namespace {

// The registry is static and would otherwise keep its items when statics are reset; the constant
// exists only for the registration its initializer makes.
[[maybe_unused]] const bool kStaticsReset = engine::StaticResets::Add([] {
    UIController::_uiItems.clear();
    UIController::_uiDictionary.clear();
});

// The object's own animation wins over one found in its children; null means the panel cannot be
// animated.
AnimationAndSound* PanelAnimation(engine::GameObject* go) {
    if (!go) return nullptr;
    if (auto* a = go->GetComponent<AnimationAndSound>()) return a;
    return go->GetComponentInChildren<AnimationAndSound>(true);
}

void AnimateOutOf(engine::GameObject* go) {
    if (auto* a = PanelAnimation(go)) a->AnimateOut();
}

}  // namespace

void UIController::Awake() {
    engine::Input::gyro().enabled = true;
    if (instance && instance != this) {
        engine::PlatformLog::Error("Only one instance of this class is allowed.", this);
    } else {
        instance = this;
    }
    for (auto& item : _uiItems) {
        if (!item) continue;
        // The scene object's name replaces the stored one, so lookups go by the object's name
        // wherever an element is set.
        if (item->uiTransform) item->name = item->uiTransform->gameObject().name();
        if (auto it = _uiDictionary.find(item->name); it != _uiDictionary.end()) {
            // An item handed in through the static AddItemToList is already registered: not a duplicate.
            if (it->second != item) Debug::LogWarning()("Duplicate UI item: " + item->name);
            continue;
        }
        _uiDictionary[item->name] = item;
    }
    // Forced positioning only places the items; their animations are not restarted at wake-up.
    UpdateUI(true, true);
}

void UIController::Start() {
    ScaleProductsGridIphone();
    safeOffset_ = SetCanvasBounds::OnGetSafeOffset.Subscribe([this](float f) { OnSafeOffset(f); });
}

void UIController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// ---- Registry ----

void UIController::AddItemToList(const std::string& name, std::shared_ptr<UIItem> item) {
    // A repeated name is added to the list again but replaces the dictionary entry, so the latest
    // item is the one laid out.
    _uiItems.push_back(item);
    _uiDictionary[name] = std::move(item);
}

std::shared_ptr<UIItem> UIController::AddItemToList(const std::string& name, ui::RectTransform* uiTransform,
                                                    float offsetX, float offsetY, AnchorPresets iphoneAnchor,
                                                    AnchorPresets ipadAnchor, float extraPaddingX,
                                                    float extraPaddingY) {
    auto item = std::make_shared<UIItem>(UIItem{name,
                                                engine::Ref<ui::RectTransform>(uiTransform),
                                                {offsetX, offsetY},
                                                iphoneAnchor,
                                                ipadAnchor,
                                                {extraPaddingX, extraPaddingY}});
    // When the name is taken, the returned item is in neither container, so changing it has no
    // effect on the layout.
    if (!_uiDictionary.contains(name)) {
        AddItemToList(name, item);
        SetAnchor(uiTransform, iphoneAnchor, offsetX, offsetY);
    }
    return item;
}

void UIController::RemoveItemFromList(const std::string& name) {
    // Layout and lookup read the dictionary, so the item drops out of both, and the name is free
    // to be registered again.
    _uiDictionary.erase(name);
}

ui::RectTransform* UIController::GetUIItem(const std::string& name) {
    auto it = _uiDictionary.find(name);
    return it == _uiDictionary.end() || !it->second ? nullptr : it->second->uiTransform.get();
}

// ---- Layout ----

void UIController::SetAnchor(ui::RectTransform* rt, AnchorPresets anchor, float x, float y) {
    if (!rt) {
        Debug::LogWarning()("SetAnchor: rectTransform == NULL");
        return;
    }
    struct Place {
        glm::vec2 anchor;
        glm::vec2 position;
    };
    Place p;
    // Offsets count inwards from the anchored edge, so x is negated at the right and y at the top,
    // and a centred axis ignores its offset. Top-right with (10, 20) gives anchor (1, 1) and
    // position (-10, -20); bottom-middle with the same offset gives (0.5, 0) and (0, 20).
    switch (anchor) {
        case AnchorPresets::AlignTopLeft:
            p = {{0, 1}, {x, -y}};
            break;
        case AnchorPresets::AlignTopMiddle:
            p = {{0.5f, 1}, {0, -y}};
            break;
        case AnchorPresets::AlignTopRight:
            p = {{1, 1}, {-x, -y}};
            break;
        case AnchorPresets::AlignMiddleLeft:
            p = {{0, 0.5f}, {x, 0}};
            break;
        case AnchorPresets::AlignCenter:
            p = {{0.5f, 0.5f}, {0, 0}};
            break;
        case AnchorPresets::AlignMiddleRight:
            p = {{1, 0.5f}, {-x, 0}};
            break;
        case AnchorPresets::AlignBottomLeft:
            p = {{0, 0}, {x, y}};
            break;
        case AnchorPresets::AlignBottomMiddle:
            p = {{0.5f, 0}, {0, y}};
            break;
        case AnchorPresets::AlignBottomRight:
            p = {{1, 0}, {-x, y}};
            break;
        case AnchorPresets::None:
            // Leaves the element where the scene put it; going on would apply a place that was
            // never filled in.
            return;
    }
    rt->SetAnchors(p.anchor, p.anchor);
    rt->SetAnchoredPosition(p.position);
}

void UIController::UpdateUI(bool, bool forcePosition) {
    if (_canvasScaler) {
        _canvasScaler->matchWidthOrHeight = 0;
        _canvasScaler->Apply();
    }
    if (_ppContainter && _ppContainter->gameObject().activeInHierarchy())
        if (auto* parent = _ppContainter->transform().parent())
            if (auto* a = parent->gameObject().GetComponent<AnimationAndSound>()) a->SetEnabled(true);
    for (auto& [name, item] : _uiDictionary) {
        if (!item) continue;
        SetAnchor(item->uiTransform.get(), item->iphoneAnchor, item->offset.x, item->offset.y);
        // With forcePosition off, each placed item that carries an animation also has it
        // restarted, after its new position is set.
        if (forcePosition || !item->uiTransform) continue;
        if (auto* a = item->uiTransform->gameObject().GetComponent<AnimationAndSound>()) a->Restart();
    }
}

void UIController::OnSafeOffset(float f) {
    Debug::Log()("Safe Area fired: " + MessageText(f));
    if (f > 0) {
        for (auto& [name, item] : _uiDictionary) {
            // An item without a vertical offset has no sign to keep and stays where it is.
            if (!item || item->offset.y == 0) continue;
            // The size comes from the safe area and only the sign from the old offset. With f =
            // 88, an offset of -20 and padding 1.5, y becomes -44 and then -66. Since the old size
            // is not used, the same f gives the same result when it arrives again.
            float y = std::copysign(f / 2, item->offset.y);
            if (item->iphoneXExtraPadding.y > 0) y *= item->iphoneXExtraPadding.y;
            item->offset.y = y;
        }
    }
    UpdateUI(true, false);
}

void UIController::ScaleProductsGridIphone() {
    if (!_browse || !_grid) return;
    // Two columns share the width left after 90 units, and cells keep a 330 to 500 shape: a width
    // of 750 gives cells of 330 by 500.
    float cell = (_browse->rect().width - 90) * 0.5f;
    _grid->cellSize = {cell, cell / 330 * 500};
    _grid->constraint = ui::GridLayoutGroup::Constraint::FixedColumnCount;
    _grid->constraintCount = 2;
}

// ---- Closing panels ----

void UIController::ScheduleScrollReset(engine::GameObject& view, double delay) {
    // The view may be destroyed before the delay ends, so the call holds a reference and tests it
    // instead of keeping a pointer.
    engine::Ref<engine::GameObject> ref(&view);
    engine::Tweens::DelayedCall(delay, [ref] {
        if (!ref) return;
        if (auto* scroll = ref->GetComponentInChildren<ui::ScrollRect>(true)) {
            scroll->horizontalNormalizedPosition = 1;
            scroll->verticalNormalizedPosition = 1;
        }
    }).SetTarget(view);
}

void UIController::CloseViews(bool resetScrolls) {
    engine::GameObject* browsePanel = Browse::instance ? &Browse::instance->gameObject() : nullptr;
    engine::GameObject* browseView = Browse::instance ? Browse::instance->BrowseView.get() : nullptr;
    engine::GameObject* myRooms = TilkController::instance ? TilkController::instance->MyRooms() : nullptr;
    engine::GameObject* settings = _settings ? &_settings->gameObject() : nullptr;
    for (auto& ref : _views) {
        engine::GameObject* view = ref.get();
        if (!view) continue;
        AnimationAndSound* a = PanelAnimation(view);
        bool browse = view == browsePanel || view == browseView;
        if (a) {
            // The browse panel, the rooms and the settings play their way out, the browse view
            // goes through AnimateIn2, and other views use AnimateOutDirect with 0.
            if (view == browsePanel || view == myRooms || view == settings)
                a->AnimateOut();
            else if (view == browseView)
                a->AnimateIn2();
            else
                a->AnimateOutDirect(0.f);
        }
        // The reset waits for the move out, so the content does not jump while still moving: time
        // 0.3 and delay 0.2 give 0.5. Browse views and views without an animation are reset with
        // no delay.
        if (resetScrolls) ScheduleScrollReset(*view, browse || !a ? 0.0 : a->MoveOutTime + a->MoveOutDelay);
    }
}

void UIController::CloseAllViews() {
    CloseViews(true);
    if (_settings)
        if (auto* s = _settings->gameObject().GetComponent<Settings>()) s->OnClickExitSettings();
    if (TilkController::instance) TilkController::instance->Blur(false, true);
}

// Static, so it also works without a controller; then only the scroll resets are left out. Unlike
// CloseAllViews it animates just the browse panel, the rooms and the favourites.
void UIController::CloseAllObjects() {
    if (Browse::instance) AnimateOutOf(&Browse::instance->gameObject());
    if (TilkController::instance) AnimateOutOf(TilkController::instance->MyRooms());
    if (instance)
        for (auto& view : instance->_views)
            if (view) ScheduleScrollReset(*view, 0);
    if (Settings::instance) Settings::instance->OnClickExitSettings();
    if (Browse::instance && Browse::instance->MyFavoritesAAS) Browse::instance->MyFavoritesAAS->AnimateOut();
    if (TilkController::instance) TilkController::instance->Blur(false, false);
}

void UIController::CloseRescanClick() {
    // Scroll positions are kept here, and the settings' own exit handler is not called.
    CloseViews(false);
    if (TilkController::instance) TilkController::instance->Blur(false, true);
}

void UIController::CloseAllObjectsClick() {
    // Closes nothing itself: once the press manager accepts the click, it asks the state machine
    // for LiveView.
    if (!PressManager::instance || !PressManager::instance->CheckClick()) return;
    if (TilkController::instance && TilkController::instance->FSM)
        TilkController::instance->FSM->SwitchState("LiveView");
}

// ---- Search box ----

void UIController::OnClickSearch() {
    if (!searchObj) return;
    searchObj->SetActive(true);
    // Both groups start invisible and the slider at 0.1, the first value of the tween below, so
    // the box does not jump when the tween begins.
    if (cgSearch) cgSearch->alpha = 0;
    if (inputObj) inputObj->alpha = 0;
    if (searchInput) searchInput->text.clear();
    if (sliderSearchBox) {
        sliderSearchBox->SetValue(0.1f);
        sliderSearchBox->gameObject().SetActive(true);
    }
    // The tweens run on searchObj and may outlast this controller, so their callbacks hold a
    // reference and test it first.
    engine::Ref<UIController> self(this);
    UITween::ValueTo(
        *searchObj, 0.1f, 1.0f,
        [self](float v) {
            if (!self) return;
            if (self->sliderSearchBox) self->sliderSearchBox->SetValue(v);
            // The factor makes the fade run ahead of the slider: alpha reaches 1 when v is about
            // 0.67.
            if (self->cgSearch) self->cgSearch->alpha = 1.5f * v;
        },
        UITween::Settings(0.5, 0.5, engine::Ease::OutQuad).Done([self] {
            if (!self || !self->inputObj) return;
            auto* field = self->inputObj->gameObject().GetComponent<ui::InputField>();
            if (!field) return;
            field->text.clear();
            auto* search = SearchBehaviour::instance;
            // The state is checked when the tween ends, because the user may have left the search
            // by then; the field is activated only if it is still being entered.
            if (search && search->FsmSearch && search->FsmSearch->IsCurrentState("FsmSearchEnter"))
                field->ActivateInputField();
        }))
        .SetId("fadeinsearchslider");
    if (inputObj) {
        // The input group fades by its own tween, with a different timing and a linear curve, so
        // it does not follow the slider.
        UITween::ValueTo(
            *searchObj, 0, 1,
            [self](float v) {
                if (self && self->inputObj) self->inputObj->alpha = v;
            },
            UITween::Settings(0.75, 0.5, engine::Ease::Linear))
            .SetId("fadeinsearchslider");
    }
}

}  // namespace zelto
