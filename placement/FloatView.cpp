/*
 * Runs the view in which a product, or after an orientation pass the whole room, floats until it
 * is put down. Enter takes one of two paths by the type of the state it came from: the plain path
 * shows the floating buttons and the product-group button, the orientation path gathers the room's
 * containers under one group object. Leave then only starts that group's descent; Finish, called
 * when it has landed, gives the containers back to their old parents and destroys the group. The
 * group and its container are therefore kept past Leave, and Finish can run when the view is no
 * longer the current one.
 */
#include "placement/FloatView.h"

#include "ar/OrientPOC.h"
#include "ar/RoomController.h"
#include "ar/Room.h"
#include "ar/ScanningController.h"
#include "ar/ViewSteps.h"
#include "browse/Browse.h"
#include "browse/ProductTypeDrawer.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductModel.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/App.h"
#include "core/Buttons.h"
#include "core/CloseButton.h"
#include "core/Debug.h"
#include "core/OrientationView.h"
#include "core/PressHandler.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "ui/RectTransform.h"
#include "placement/ObjectManipulationController.h"
#include "placement/ProductObjectContainer.h"
#include "roomdesign/SmartSuggestionsController.h"

#include <vector>

namespace zelto {
namespace {

// Built afresh from the room's records on every call, so a product removed meanwhile drops out.
// Records without a container are skipped, and without a current room the list is empty.
std::vector<engine::Ref<ProductObjectContainer>> RoomContainers() {
    std::vector<engine::Ref<ProductObjectContainer>> out;
    if (auto* rooms = RoomController::instance; rooms && rooms->CurrentRoom)
        for (auto& record : rooms->CurrentRoom->productObjects)
            if (record && record->Container()) out.emplace_back(record->Container());
    return out;
}

// Without a scanning controller the caller's own height is kept, so the group stays where it is.
float LowestY(float fallback) {
    return ScanningController::instance ? ScanningController::instance->GetLowestY() : fallback;
}

void SetHeight(engine::Transform& t, float y) {
    glm::vec3 p = t.position();
    t.SetPosition({p.x, y, p.z});
}

// The height is relative to the parent: 0 puts the object level with its container, wherever the
// floor lies in the world.
void SetLocalHeight(engine::Transform& t, float y) {
    glm::vec3 p = t.localPosition();
    t.SetLocalPosition({p.x, y, p.z});
}

AnimationAndSound* CheckButtonAnimation() {
    auto* item = UIController::GetUIItem("Check Button");
    return item ? item->gameObject().GetComponent<AnimationAndSound>() : nullptr;
}

PressHandler* CheckButton() {
    auto* item = UIController::GetUIItem("Check Button");
    return item ? item->gameObject().GetComponent<PressHandler>() : nullptr;
}

SmartSuggestionsController* SmartSuggestions() {
    auto* hub = TilkController::instance;
    return hub ? hub->SmartSuggestionsController.get() : nullptr;
}

}  // namespace

// The text key is what callers bind by, so renaming the method alone leaves the key valid, while
// changing the key breaks them.
std::function<void()> FloatView::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<FloatView> table{{"Finish", &FloatView::Finish}};
    return table.Bind(this, name);
}

void FloatView::Init() {
    State::Init();
}

// Reads the remembered state, so the answer is false until Enter has stored one.
bool FloatView::FromOrientation() const {
    return dynamic_cast<OrientationView*>(_oldState.get()) != nullptr;
}

void FloatView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    OnEnter(this);
    // Must be stored before the branch below, because FromOrientation looks at this field and not
    // at the parameter.
    _oldState = oldState;
    Debug::Log()("ENTERED FLOATVIEW");
    auto* hub = TilkController::instance;
    if (FromOrientation()) {
        EnterOrientation();
    } else {
        bool fromProductDetail = oldState && oldState->gameObject().name() == "VSProductView";
        if (fromProductDetail && Browse::instance && Browse::instance->BrowseAnim)
            Browse::instance->BrowseAnim->AnimateOut();
        if (hub && hub->ButtonScript()) hub->ButtonScript()->EnableOnlyFloatingButtons(true);
    }
    // The product that floats now was made active just before the view was entered.
    OnActiveContainerSet(hub && !FromOrientation() ? hub->ActiveProductObjectContainer() : nullptr);
    // The subscription is held in a field and dropped in Leave, so the close button deletes a
    // product only while this view is on.
    closeClick_ = CloseButton::OnClick.Subscribe([] {
        if (RoomController::instance) RoomController::instance->DeleteProductFromCurrentRoom();
    });
    if (hub) {
        // Clearing first keeps a handler from an earlier Enter from running beside the new one. It
        // also removes handlers that others have put on this event.
        hub->OnActiveProductContainerSet.Clear();
        engine::Ref<FloatView> self(this);
        activeSet_ = hub->OnActiveProductContainerSet.Subscribe([self](ProductObjectContainer* c) {
            if (self) self->OnActiveContainerSet(c);
        });
    }
    if (auto* suggestions = SmartSuggestions()) suggestions->TestCTA();
    OnEntered(this);
}

void FloatView::EnterOrientation() {
    auto* hub = TilkController::instance;
    if (auto* anim = CheckButtonAnimation()) anim->AnimateIn();
    if (!hub) return;
    hub->InstantiateOrientPOC();
    orientGroup_ = hub->OrientPOC;
    if (!orientGroup_) {
        Debug::LogError()("No orientation group template");
        return;
    }
    engine::Transform& group = orientGroup_->transform();
    const float floor = LowestY(group.position().y);
    SetHeight(group, floor);
    Debug::Log()("POC Y 1: " + std::to_string(floor));
    if (auto* manipulation = ObjectManipulationController::instance) {
        manipulation->ToggleManupulation(&group);
        manipulation->ToggleManupulation(nullptr);
    }
    orientContainer_ = orientGroup_->GetComponent<ProductObjectContainer>();
    if (orientContainer_) {
        // Taken after the height was set, so the remembered location already lies on the lowest
        // floor.
        orientContainer_->SetLocationOnPreviousPlane(group.position());
        orientContainer_->SetOnGround(false);
        if (orientContainer_->Model) orientContainer_->Model->SetActive(true);
    }
    auto* orient = orientGroup_->GetComponent<OrientPOC>();
    auto containers = RoomContainers();
    // The first container is special: the group takes its position, and it alone keeps its
    // corners. With three products, index 0 places the group and 1 and 2 lose their corners;
    // Finish enables them again for all.
    for (size_t i = 0; i < containers.size(); ++i) {
        ProductObjectContainer* c = containers[i].get();
        c->SetOnGround(false);
        // With the model level in its container, the container's height alone decides where the
        // product stands.
        if (c->Model) SetLocalHeight(c->Model->transform(), 0);
        SetHeight(c->transform(), floor);
        c->SetLocationOnPreviousPlane(c->transform().position());
        if (c->Scb) c->Scb->gameObject().SetActive(true);
        if (i == 0)
            group.SetPosition(c->transform().position());
        else if (c->Scb)
            c->Scb->DisableCorners();
        if (orient && c->ShadowPlane) orient->AddShadow(&c->ShadowPlane->gameObject());
        if (orient && c->Scb) orient->AddSelectionCircle(&c->Scb->gameObject());
    }
    hub->RescanActive = true;
    engine::Transform* groupRoot = orient && orient->UOR ? orient->UOR.get() : &group;
    // A separate pass, since the loop above moves the group and would drag along containers
    // already attached to it. The old parent is saved before SetParent replaces it; Finish needs
    // it to undo the grouping.
    for (auto& ref : containers) {
        ProductObjectContainer* c = ref.get();
        c->gameObject().SetActive(true);
        c->SetLastParent(c->transform().parent());
        c->transform().SetParent(groupRoot, true);
    }
    // Applied once the containers are children, so the whole room moves with the group. The value
    // serves one entry only; without it the group stays at the first product's position.
    if (OrientPOCPosition) group.SetPosition(*OrientPOCPosition);
    OrientPOCPosition.reset();
    if (auto* chat = ChatController::instance) {
        // The new popup is made in the callback, after the old one is gone, and the controller is
        // looked up again because it may have disappeared by then.
        chat->DestroyPopup([] {
            if (auto* c = ChatController::instance)
                c->CreateNewPopup(ViewSteps::Translate("popup_place_product"), POPUPTYPE::SCAN, false, nullptr);
        });
    }
    if (auto* check = CheckButton()) check->ChangeFunctionality(BUTTONENUM::CHECKGROUP);
}

void FloatView::TryEnter(State* oldState, const std::string& otherFSMState) {
    State::TryEnter(oldState, otherFSMState);
    if (auto* suggestions = SmartSuggestions()) suggestions->TestCTA();
}

// Repeated on each step so that a selection circle switched off elsewhere comes back while the
// room floats as a group.
void FloatView::FixedUpdate() {
    if (!FromOrientation()) return;
    for (auto& ref : RoomContainers())
        if (ref->Scb) ref->Scb->gameObject().SetActive(true);
}

void FloatView::Leave(State* newState) {
    OnLeave(this);
    if (_oldState && _oldState->gameObject().name() == "OrientationView" && orientContainer_) {
        engine::Ref<FloatView> self(this);
        // The callback keeps its own reference to this group. If the view is entered again before
        // the landing, orientGroup_ names a newer group, and the comparison stops the old landing
        // from finishing that one.
        engine::Ref<engine::GameObject> group = orientGroup_;
        orientContainer_->OnGroundedDelegate = [self, group] {
            // A group that landed after the view gathered a newer one only goes away.
            if (self && self->orientGroup_.get() == group.get())
                self->Finish();
            else if (group)
                group->scene().Destroy(*group);
        };
        // The landing callback is set before the descent starts, so even an immediate landing is
        // reported to it.
        orientContainer_->SetOnGround(true);
        orientContainer_->PlaceOnGround();
        for (auto& ref : RoomContainers()) {
            ref->SetOnGround(true);
            if (ref->ShadowPlane) orientContainer_->CorrectOrientPOCShadow(&ref->ShadowPlane->gameObject());
            if (ref->Scb) orientContainer_->CorrectOrientPOCShadow(&ref->Scb->gameObject());
        }
        if (auto* chat = ChatController::instance) chat->DestroyPopup(nullptr);
    }
    closeClick_.reset();
    if (auto* hub = TilkController::instance) {
        // The smart-suggestion panel takes the floating buttons away even while a product is active.
        if (newState && newState->gameObject().name() == "SSView")
            hub->EnableOnlyFloatingButtonsNoCheck(false);
        else
            hub->EnableOnlyFloatingButtons(false);
    }
    if (auto* suggestions = SmartSuggestions()) suggestions->DisableCTA(true);
    State::Leave(newState);
}

void FloatView::Finish() {
    // A container deleted while the room floated has no record left to put back.
    for (auto& ref : RoomContainers()) {
        ProductObjectContainer* c = ref.get();
        // Containers leave the group before it is deactivated and destroyed below; still attached,
        // they would go with it.
        c->transform().SetParent(c->LastParent(), true);
        if (c->Scb) {
            c->Scb->gameObject().SetActive(false);
            c->Scb->EnableCorners();
        }
        if (c->ShadowPlane) SetLocalHeight(c->ShadowPlane->transform(), 0);
    }
    if (orientGroup_) {
        auto* hub = TilkController::instance;
        // The hub's reference is cleared only if it still points at this group, so a newer one is
        // left alone.
        if (hub && hub->OrientPOC.get() == orientGroup_.get()) hub->OrientPOC.reset();
        // Gone at once: the group takes no part in the rest of this frame.
        orientGroup_->SetActive(false);
        gameObject().scene().Destroy(*orientGroup_);
    }
    orientGroup_.reset();
    orientContainer_.reset();
    // Undoes the switch to the group action made on entering from orientation.
    if (auto* check = CheckButton()) check->ChangeFunctionality(BUTTONENUM::CHECKOBJ);
    OnFinished(this);
}

// Hides the button first and shows it only after the drawer has answered, so each early return
// leaves it hidden. The picker has to be enabled both in the hub and in the market's settings.
void FloatView::OnActiveContainerSet(ProductObjectContainer* container) {
    ShowProductGroupsButton(false);
    auto* hub = TilkController::instance;
    auto* drawer = ProductTypeDrawer::instance;
    const auto& api = WebAPI::Instance().api;
    const auto* market = api && api->Settings() ? api->Settings()->GetSettingLocale() : nullptr;
    if (!container || !drawer || !hub || !hub->ColorPickerEnbaled() || !market || !market->ColorAndTypesPickerEnabled)
        return;
    engine::Ref<FloatView> self(this);
    drawer->FillForProduct(
        container->Product(),
        [self](const std::vector<std::string>& ids) {
            const auto& store = WebAPI::Instance().api;
            bool any = false;
            // One related product with a 3D asset is enough: for two ids where only the second has
            // one, the result is true. Ids the store does not know count as having none, and an
            // empty list keeps the button hidden.
            for (const auto& id : ids) {
                auto p = store ? store->GetProductByGlobalProductId(id) : nullptr;
                any = any || (p && p->Has3DAsset());
            }
            if (self) self->ShowProductGroupsButton(any);
        },
        [self] {
            if (self) self->ShowProductGroupsButton(false);
        });
}

void FloatView::ShowProductGroupsButton(bool on) {
    auto* hub = TilkController::instance;
    Buttons* buttons = hub ? hub->ButtonScript() : nullptr;
    if (PressHandler* groups = buttons ? buttons->GetButtonByPressHandler(BUTTONENUM::CHANGEGROUP) : nullptr)
        groups->gameObject().SetActive(on);
}

}  // namespace zelto
