/*
 * Runs the screens around a furnished room as states: Enter brings in a view's controls, Leave
 * takes them away, and shared helpers show or hide the drawn walls and floors. The furnished
 * layout hides the drawn room and the 3D view shows it; leaving the 3D view or the long-press menu
 * hides it again unless the next state is on a short keep list. The views share the RuderovER
 * instance, whose shouldBeIn3d flag can send the layout on to the 3D view. The long-press menu
 * fixes a world point on entry and follows it on screen until it is left. Delayed steps hold their
 * view through a Ref and test it before use.
 */
#include "roomdesign/RuderovERViews.h"

#include "catalogue/LanguageController.h"
#include "core/Buttons.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/TweenUIAnimation.h"
#include "core/UIController.h"
#include "core/TilkController.h"
#include "engagement/ChatController.h"
#include "engine/Input.h"
#include "engine/LayerMask.h"
#include "engine/LineRenderer.h"
#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "placement/ProductObjectContainer.h"
#include "roomdesign/FurnishObj.h"
#include "roomdesign/RuderovER.h"

#include <array>
#include <string_view>

namespace zelto {
namespace {

// Without a language controller the key itself is shown.
std::string Tr(const std::string& key) {
    auto* language = LanguageController::Instance();
    return language ? language->GetTranslation(key) : key;
}

void ShowFloors(bool active) {
    if (auto* room = RuderovER::instance)
        for (auto& floor : room->floorMeshes)
            if (floor) floor->SetActive(active);
}

void AnimateAll(std::vector<engine::Ref<AnimationAndSound>>& panels, bool in) {
    for (auto& panel : panels)
        if (panel) in ? panel->AnimateIn() : panel->AnimateOut();
}

}  // namespace

// Tells a leaving view whether the drawn walls and floor may stay. Type names must match exactly,
// and a null next state counts as not keeping them.
bool KeepsTheRoom(const State* next) {
    static constexpr std::array<std::string_view, 5> keep{"LiveView", "RuderovERMainView", "OrientationView",
                                                          "OnMinimizeView", "RestartARKit"};
    return next && std::find(keep.begin(), keep.end(), next->TypeName()) != keep.end();
}

// Switches one mesh and the first outline of each marker that has a parentWall. The search
// includes inactive objects, so hidden walls are reached too.
void ToggleWalls(engine::Scene& scene, bool showMesh, bool showLines) {
    bool clockwise = RuderovER::instance && RuderovER::instance->wallsAreClockwise;
    for (auto* marker : scene.FindObjectsOfType<FurnishObj>(true)) {
        if (!marker->parentWall) continue;
        auto meshes = marker->GetComponentsInChildren<engine::MeshRenderer>(true);
        // A wall carries one mesh per winding; a window (draggable) has one.
        bool window = marker->GetComponent<Draggable>() != nullptr;
        // A clockwise room uses mesh 1, any other mesh 0, and a window always 0. The other
        // winding's mesh is left as it was, and a wall without the chosen mesh is skipped.
        size_t index = window ? 0 : (clockwise ? 1 : 0);
        if (index < meshes.size()) meshes[index]->SetEnabled(showMesh);
        auto lines = marker->GetComponentsInChildren<engine::LineRenderer>(true);
        if (!lines.empty()) lines.front()->SetEnabled(showLines);
    }
}

// ---- the furnished layout ----

void RuderovERMainView::Enter(State* oldState, const std::string& otherFSMState) {
    // Drops a delay left from an earlier entry, so quick re-entry does not bring the panels in
    // twice.
    delayed_.Kill();
    engine::Ref<RuderovERMainView> self(this);
    delayed_ = engine::Tweens::DelayedCall(0.5, [self] {
                   if (self) self->Delayed();
               }).SetTarget(*this);
    auto* room = RuderovER::instance;
    if (room && !room->hasWelcomedToNewRoom) {
        // Set before the delay starts, so entering again within that half second does not queue a
        // second welcome.
        room->hasWelcomedToNewRoom = true;
        engine::Tweens::DelayedCall(0.5, [self] {
            if (self) self->Welcome();
        }).SetTarget(*this);
    }
    ShowFloors(false);
    // Every mesh and line of each marker goes off here, both windings included, whereas
    // ToggleWalls touches just the chosen one.
    for (auto* marker : gameObject().scene().FindObjectsOfType<FurnishObj>(true)) {
        for (auto* mesh : marker->GetComponentsInChildren<engine::MeshRenderer>(true)) mesh->SetEnabled(false);
        for (auto* line : marker->GetComponentsInChildren<engine::LineRenderer>(true)) line->SetEnabled(false);
    }
    auto* hub = TilkController::instance;
    // Coming back to this view while 3D is still wanted leads on to ThreeDView. Toggle3D clears
    // the flag first when the user really wants the layout.
    if (room && room->shouldBeIn3d && hub && hub->FSM) hub->FSM->SwitchState("ThreeDView");
    if (hub) hub->RayCatcherActive(true);
    State::Enter(oldState, otherFSMState);
}

// Brings in the panels half a second after entry. The shopping bag is recognised by its object
// name and left out when the hub is absent or not in shopping mode.
void RuderovERMainView::Delayed() {
    auto* hub = TilkController::instance;
    bool shopping = hub && hub->ECommerce();
    for (auto& panel : ToggleOnEnter) {
        if (!panel) continue;
        if (!shopping && ShoppingBagButton && panel->gameObject().name() == ShoppingBagButton->name()) continue;
        panel->AnimateIn();
    }
}

// Replaces any open popup with the greeting and starts the second one 4 s later, about 4.5 s after
// entry.
void RuderovERMainView::Welcome() {
    if (auto* chat = ChatController::instance) {
        chat->DestroyPopUpImmediate();
        chat->EnqueuePopup(Tr("roomsets_newroom") + ":TIMED", POPUPTYPE::NONE, false);
    }
    engine::Ref<RuderovERMainView> self(this);
    engine::Tweens::DelayedCall(4.0, [self] {
        if (self) self->SecondPopup();
    }).SetTarget(*this);
}

void RuderovERMainView::SecondPopup() {
    if (auto* chat = ChatController::instance) {
        chat->DestroyPopUpImmediate();
        chat->CreateNewPopup(Tr("roomsets_explain") + ":EXTIMED", POPUPTYPE::NONE, false, nullptr);
    }
    // PlayerPrefs outlast the session, so the hint does not come back on the next start once its
    // flag is written.
    if (engine::PlayerPrefs::GetInt(kHintShownKey) == 0) ShowHintText();
}

// Fades the hint in, holds it and fades it out. The labels take 1 s to appear, stay for 5 s and
// are gone after another 0.5 s, so they last about 6.5 s; the lines take 1.5 s to appear and
// firstTimeTextDelay to go.
void RuderovERMainView::ShowHintText() {
    engine::PlayerPrefs::SetInt(kHintShownKey, 1);
    for (auto& line : Lines) {
        if (!line) continue;
        line->SetEnabled(true);
        line->color.a = 0.01f;
        ui::Image* image = line.get();
        engine::Tweens::Float([image](float a) { image->color.a = a; }, 0.01f, 1.f, 1.5)
            .SetUnscaled()
            .SetTarget(*image);
    }
    for (auto& label : UiText) {
        if (!label) continue;
        label->SetEnabled(true);
        label->color = {1, 1, 1, 0};
    }
    engine::Ref<RuderovERMainView> self(this);
    // One setter serves both label fades. It tests the view on every step, since the view can
    // vanish during the hint.
    auto labels = [self](float a) {
        if (!self) return;
        for (auto& label : self->UiText)
            if (label) label->color = {1, 1, 1, a};
    };
    engine::Tweens::Float(labels, 0.f, 1.f, 1.0)
        .OnComplete([self, labels] {
            if (!self) return;
            engine::Tweens::DelayedCall(5.0, [self, labels] {
                if (!self) return;
                for (auto& line : self->Lines) {
                    if (!line) continue;
                    ui::Image* image = line.get();
                    // Starts from the line's present alpha, so the fade-out begins without a jump.
                    engine::Tweens::Float([image](float a) { image->color.a = a; }, image->color.a, 0.f,
                                          self->firstTimeTextDelay)
                        .SetTarget(*image);
                }
                engine::Tweens::Float(labels, 1.f, 0.f, 0.5).SetTarget(*self);
            }).SetTarget(*self);
        })
        .SetTarget(*this);
}

// Hides the hint labels and removes every click listener of this object's button, not just one
// belonging to the hint.
void RuderovERMainView::DisableFirstTimeRuderoverText() {
    for (auto& label : UiText)
        if (label) label->SetEnabled(false);
    if (auto* button = GetComponent<ui::Button>()) button->onClick.Clear();
}

void RuderovERMainView::Leave(State* newState) {
    // Leaving within the first half second must cancel the pending entry, or the panels would come
    // in over the next view.
    delayed_.Kill();
    AnimateAll(ToggleOnEnter, false);
    State::Leave(newState);
}

// ---- the drawn room in 3D ----

void ThreeDView::Enter(State* oldState, const std::string& otherFSMState) {
    delayed_.Kill();
    engine::Ref<ThreeDView> self(this);
    delayed_ = engine::Tweens::DelayedCall(0.25, [self] {
                   if (self) AnimateAll(self->ToggleOnEnter, true);
               }).SetTarget(*this);
    // The swap is kept apart from delayed_, so Leave does not cancel it. Enter and Leave each swap
    // once, and a quick visit still ends with the icon it began with.
    engine::Tweens::DelayedCall(0.25, [self] {
        if (self) self->SwapIcon();
    }).SetTarget(*this);
    ToggleWalls(gameObject().scene(), true, false);
    ShowFloors(true);
    State::Enter(oldState, otherFSMState);
}

// Flips between two sprites by looking at the present one. Any sprite other than aricon, including
// none, becomes aricon.
void ThreeDView::SwapIcon() {
    if (!threedButtonImage) return;
    threedButtonImage->sprite = threedButtonImage->sprite == aricon ? threedicon : aricon;
}

void ThreeDView::Leave(State* newState) {
    delayed_.Kill();
    engine::Ref<ThreeDView> self(this);
    engine::Tweens::DelayedCall(0.25, [self] {
        if (self) self->SwapIcon();
    }).SetTarget(*this);
    AnimateAll(ToggleOnEnter, false);
    // The walls and floor shown by Enter are hidden here unless the next state keeps the room.
    if (!KeepsTheRoom(newState)) {
        ToggleWalls(gameObject().scene(), false, false);
        if (auto* room = RuderovER::instance) room->ToggleFloor(false);
    }
    State::Leave(newState);
}

// ---- retry ----

void RuderovERRetryView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    if (RetryButton) RetryButton->AnimateIn();
    if (CancelButton) CancelButton->AnimateIn();
}

void RuderovERRetryView::Leave(State* newState) {
    State::Leave(newState);
    if (RetryButton) RetryButton->AnimateOut();
    if (CancelButton) CancelButton->AnimateOut();
}

}  // namespace zelto

namespace zelto {

// ---- the long-press menu ----

bool LongPressView::OpensOnLongPress() {
    // Only the furnished layout and the 3D view open the menu; without a hub or state machine the
    // answer is no.
    auto* hub = TilkController::instance;
    FiniteStateMachine* fsm = hub ? hub->FSM.get() : nullptr;
    return fsm && (fsm->IsCurrentState("RuderovERMainView") || fsm->IsCurrentState("ThreeDView"));
}

// Finds the product under a screen point by casting a ray and climbing from each hit on the 3D
// layer to the nearest container. At most 32 hits are looked at, in the order the physics call
// returns them.
ProductObjectContainer* LongPressView::FurnishedProductAt(glm::vec2 screenPoint) {
    auto* hub = TilkController::instance;
    auto* room = RuderovER::instance;
    engine::Camera* camera = hub ? hub->ARCamera() : nullptr;
    if (!camera || !room || !room->RuderovERObjectParent) return nullptr;
    std::vector<engine::RaycastHit> hits(32);
    int count = engine::Physics::RaycastNonAlloc(camera->ScreenPointToRay(screenPoint), hits);
    int layer = engine::LayerMask::NameToLayer("3D");
    for (int i = 0; i < count; ++i) {
        if (!hits[i].collider || hits[i].collider->gameObject().layer != layer) continue;
        for (engine::Transform* t = &hits[i].collider->transform(); t; t = t->parent()) {
            auto* container = t->gameObject().GetComponent<ProductObjectContainer>();
            if (!container) continue;
            // The container must hang below the furnished room's parent. If the first one found
            // does not, the search ends with null and later hits are not tried.
            for (engine::Transform* up = t; up; up = up->parent())
                if (up == room->RuderovERObjectParent.get()) return container;
            return nullptr;
        }
    }
    return nullptr;
}

glm::vec2 LongPressView::MenuScreenPoint() const {
    if (engine::Input::touchCount() > 0) return engine::Input::GetTouch(0).position;
    // Entered without a finger on the screen: the point last held over, else the screen centre.
    auto* hub = TilkController::instance;
    engine::Camera* camera = hub ? hub->ARCamera() : nullptr;
    if (hasLastHit_ && camera) {
        glm::vec3 s = camera->WorldToScreenPoint(lastHit);
        // A point behind the camera has a depth of zero or less and no usable screen position, so
        // the centre is used.
        if (s.z > 0) return {s.x, s.y};
    }
    return RuderovER::centerOfTheScreen();
}

void LongPressView::Enter(State* oldState, const std::string& otherFSMState) {
    engine::Tweens::Kill(*this);  // a menu hidden on the last leave stays up now
    auto* hub = TilkController::instance;
    if (UIController::instance) UIController::instance->CloseAllViews();
    if (hub && hub->ButtonScript()) hub->ButtonScript()->HideAll();
    if (hub) hub->RayCatcherActive(true);
    for (auto& object : ToggleOnEnter)
        if (object) object->SetActive(true);
    // Must be read before lastHit is overwritten below, since without a touch it is worked out
    // from the previous lastHit.
    glm::vec2 point = MenuScreenPoint();
    if (engine::Camera* camera = hub ? hub->ARCamera() : nullptr) {
        engine::Ray ray = camera->ScreenPointToRay(point);
        std::vector<engine::RaycastHit> hits(32);
        int count = engine::Physics::RaycastNonAlloc(ray, hits);
        int layer = engine::LayerMask::NameToLayer("3D");
        bool hit = false;
        // Stops at the first hit on the 3D layer; hits on other layers are passed over.
        for (int i = 0; i < count && !hit; ++i) {
            if (!hits[i].collider || hits[i].collider->gameObject().layer != layer) continue;
            lastHit = hits[i].point;
            hit = true;
        }
        // Nothing of the 3D layer under the finger: the menu is held a metre along the ray.
        if (!hit) lastHit = ray.origin + ray.direction * 1.f;
        hasLastHit_ = true;
    }
    if (longPressMenu) {
        cv = longPressMenu->GetComponent<ui::CanvasGroup>();
        // OnButtonClickAnimateOut leaves the alpha at 0, so a reopened menu would be invisible
        // without this.
        if (cv) cv->alpha = 1;
        // The lock button is found by name among the direct children, so renaming or nesting it
        // breaks this switch.
        for (auto* child : longPressMenu->transform().children())
            if (child->gameObject().name() == "Lock Button") child->gameObject().SetActive(LockButtonEnabled);
        longPressMenu->transform().SetPosition({point.x, point.y, 0});
        longPressMenu->SetActive(true);
    }
    State::Enter(oldState, otherFSMState);
}

// The menu follows its point only while this state is current. After a leave it stays put while
// its closing animations play.
void LongPressView::Update() {
    if (FSM() && FSM()->CurrentState.get() == this) FollowLastHit();
}

// Projects the fixed world point again on each call, so the menu stays with the furniture as the
// camera moves.
void LongPressView::FollowLastHit() {
    auto* hub = TilkController::instance;
    engine::Camera* camera = hub ? hub->ARCamera() : nullptr;
    if (!camera || !longPressMenu || !hasLastHit_) return;
    glm::vec3 s = camera->WorldToScreenPoint(lastHit);
    longPressMenu->transform().SetPosition({s.x, s.y, 0});
}

// Plays the closing animations and hides the menu once the longest one has had time to finish:
// durations of 0.2 and 0.35 give a wait of 0.35. All the menu's animations count towards that
// wait, not just those marked BeforeDisable. Enter cancels the pending hide.
void LongPressView::Leave(State* newState) {
    for (auto& object : ToggleOnEnter)
        if (object) object->SetActive(false);
    if (longPressMenu) {
        float longest = 0;
        auto animations = longPressMenu->GetComponentsInChildren<TweenUIAnimation>(true);
        for (auto* animation : animations) longest = std::max(longest, animation->Time);
        engine::Ref<LongPressView> self(this);
        engine::Tweens::DelayedCall(longest, [self] {
            if (self) self->setInactive();
        }).SetTarget(*this);
        for (auto* animation : animations)
            if (animation->AnimationID == "BeforeDisable") animation->DoAnimations();
    }
    if (!KeepsTheRoom(newState)) {
        ToggleWalls(gameObject().scene(), false, false);
        if (auto* room = RuderovER::instance) room->ToggleFloor(false);
    }
    State::Leave(newState);
}

// Turns a method name given as text into a call on this view. The table is built once and holds
// setInactive alone.
std::function<void()> LongPressView::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<LongPressView> table{{"setInactive", &LongPressView::setInactive}};
    return table.Bind(this, name);
}

// The given state serves just for its type name; the machine looks up the target by that name.
void LongPressView::OnButtonClickGotoState(const State& state) {
    if (FSM()) FSM()->SwitchState(std::string(state.TypeName()));
}

// Closes the menu after a button click. The clicked button plays its WhenClicked animation while
// the others play BeforeDisable, and the closing step runs when the click animation is done.
void LongPressView::OnButtonClickAnimateOut(engine::GameObject& clickedObj) {
    engine::Ref<LongPressView> self(this);
    auto done = [self] {
        if (!self) return;
        if (self->cv) self->setAlpha(0);
        auto* fsm = self->FSM();
        // The click may already have led to one of these three views; from any other state the
        // user is taken to LiveView.
        if (fsm && !fsm->IsCurrentState("RuderovERMainView") && !fsm->IsCurrentState("LiveView") &&
            !fsm->IsCurrentState("ThreeDView"))
            fsm->SwitchState("LiveView");
    };
    TweenUIAnimation* whenClicked = nullptr;
    for (auto* animation : clickedObj.GetComponents<TweenUIAnimation>())
        if (animation->AnimationID == "WhenClicked") {
            whenClicked = animation;
            break;
        }
    if (longPressMenu) {
        // The clicked object is left out, so its closing animation does not compete with its click
        // animation.
        for (auto* animation : longPressMenu->GetComponentsInChildren<TweenUIAnimation>(true))
            if (&animation->gameObject() != &clickedObj && animation->AnimationID == "BeforeDisable")
                animation->DoAnimations();
    }
    // A button without its click animation finishes at once.
    if (whenClicked)
        whenClicked->DoAnimations(done);
    else
        done();
}

void LongPressView::setAlpha(float alpha) {
    // cv stays empty until Enter has found the menu's canvas group.
    if (cv) cv->alpha = alpha;
}

void LongPressView::setInactive() {
    if (longPressMenu) longPressMenu->SetActive(false);
}

void LongPressView::resetPosition(const TweenParam& p) {
    if (!p.obj) return;
    // Hidden before it is moved, so the jump back is not seen.
    p.obj->gameObject().SetActive(false);
    p.obj->SetPosition(p.pos);
}

}  // namespace zelto
