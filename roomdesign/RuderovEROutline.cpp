// The outlining steps of RuderovER: corners under the cross-hair, the walls between them, closing the
// outline, the wall-height drag, the step machine with its way back, cancel and retry.

#include "roomdesign/RuderovER.h"

#include "ar/ScanningController.h"
#include "ar/Travlox.h"
#include "catalogue/LanguageController.h"
#include "core/AnimationAndSound.h"
#include "core/Debug.h"
#include "core/TilkController.h"
#include "core/UITween.h"
#include "engagement/ChatController.h"
#include "engine/Input.h"
#include "engine/Instantiate.h"
#include "engine/LayerMask.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "placement/ExternalAssetController.h"
#include "placement/ProductObjectContainer.h"
#include "platform/Haptics.h"
#include "roomdesign/FurnishObj.h"
#include "roomdesign/WallPinMover.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdio>

namespace zelto {
namespace {

// The layer of the wall markers while corners are being set. NextStep moves them to the
// "RuderovER" layer once the outline is closed, which lets the height drag and HitWallPoint find
// them, and PreviousStep moves them back.
constexpr int kWallMarkerLayer = 13;

std::string Tr(const std::string& key) {
    auto* language = LanguageController::Instance();
    return language ? language->GetTranslation(key) : key;
}

std::string Vec(const glm::vec3& v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return text;
}

std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", v);
    return text;
}

// The count is set before the points, since a point can only be written at an index that exists.
// An empty list clears the line.
void SetLine(engine::LineRenderer* line, const std::vector<glm::vec3>& points) {
    if (!line) return;
    line->SetPositionCount(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) line->SetPosition(static_cast<int>(i), points[i]);
}

}  // namespace

// Flag and component are switched together. SetupMapping may clear the flag alone, and Update then
// switches the component off on its next run.
void RuderovER::SetThisActive(bool active) {
    autofurnishModeActive = active;
    SetEnabled(active);
}

// Can be called repeatedly with the same direction: a control already where it should be is left
// alone. The step methods rely on this and call it without checking the current state first.
void RuderovER::Slide(const engine::Ref<AnimationAndSound>& control, bool in) {
    if (!control) return;
    if (in) {
        // A control still in view with a move under way is on its way out (its slide out may not have
        // begun yet): it comes back.
        bool leaving = control->IsIn() && !control->isAnimatingIn &&
                       UITween::IsRunning(control->gameObject(), UITween::Kind::Move);
        if (!control->IsIn() || leaving) control->AnimateIn();
    } else {
        // A slide-in still waiting for its delay, or under way, would otherwise end in view after the
        // slide out.
        if (!control->isAnimatingOut) UITween::Stop(control->gameObject(), UITween::Kind::Move);
        if (control->IsIn()) control->AnimateOut();
    }
}

void RuderovER::DestroyNow(engine::GameObject& object) {
    // Gone from every walk and every parent's list at once; the engine frees it at the end of the frame.
    object.SetActive(false);
    // Detaching changes the parent's child list at once, so a caller that walks over children has
    // to copy the list first, as Cancel does.
    object.transform().SetParent(nullptr);
    object.scene().Destroy(object);
}

// Active markers that belong to a wall, including those of windows, which SetWallHeight tells
// apart by their obj. Markers without a wall are left out, so callers may use parentWall without a
// test.
std::vector<FurnishObj*> RuderovER::Markers() const {
    std::vector<FurnishObj*> out;
    for (auto* marker : gameObject().scene().FindObjectsOfType<FurnishObj>(false)) {
        if (marker->parentWall) out.push_back(marker);
    }
    return out;
}

// Queued messages wait their turn. An immediate one clears the queue and removes the popup on
// screen first, so instructions of an earlier step cannot appear after it.
void RuderovER::Popup(const std::string& message, bool enqueue) {
    auto* chat = ChatController::instance;
    if (!chat) return;
    if (enqueue) {
        chat->EnqueuePopup(message, POPUPTYPE::NONE, false);
        return;
    }
    if (chat->HasPopUp()) {
        chat->popupQueue.clear();
        chat->DestroyPopUpImmediate();
    }
    chat->CreateNewPopup(message, POPUPTYPE::NONE, false, nullptr);
}

void RuderovER::FromDottedToSolidLines() {
    // Redraws the whole line from the stored points, so the same call serves after adding a corner
    // and after removing one.
    SetLine(_solidLine.get(), listPositions);
}

// ---- entering ----

void RuderovER::EnterWallPlacement() {
    // Passes up to three gates: the floor scan, the pin hint, and then the outlining itself. A
    // call that finds a gate closed starts that part and returns, and outlining begins only in a
    // call that finds the hint marked as played. Without a scanning controller the first gate
    // counts as open.
    ToggleBlur(false, false);
    if (_panelAas) _panelAas->AnimateOut();
    auto* scan = ScanningController::instance;
    if (scan && !scan->IsReady) {
        engine::Ref<RuderovER> self(this);
        StartScanFirst([self] {
            if (!self) return;
            if (self->_wallPinAnimation) {
                self->_wallPinAnimation->SetActive(true);
            } else {
                self->hasPlayedWallPinAnim = true;
                self->EnterWallPlacement();
            }
        });
        return;
    }
    if (!hasPlayedWallPinAnim) {
        if (_wallPinAnimation) {
            StartCoroutine(DelayedPinHint());
            return;
        }
        hasPlayedWallPinAnim = true;  // a scene without the hint goes straight on
    }
    BeginOutlining();
}

engine::Routine RuderovER::DelayedPinHint() {
    co_await engine::WaitForSeconds(_wallPinAnimDelay);
    // Tested again after the wait, as the hint object may have disappeared in the meantime.
    if (_wallPinAnimation) _wallPinAnimation->SetActive(true);
}

void RuderovER::StartScanFirst(std::function<void()> afterScan) {
    auto* chat = ChatController::instance;
    auto* placement = ExternalAssetController::instance;
    auto* hub = TilkController::instance;
    // The floor scan runs as it does before a first placement: a product is pending and a container waits.
    engine::Ref<ProductObjectContainer> temporary;
    if (placement) placement->CustomProductSelected("not null");
    auto& holder = gameObject().scene().CreateGameObject("RuderovER Scan Container", &transform());
    temporary = holder.AddComponent<ProductObjectContainer>();
    if (hub) hub->SetActiveProductObjectContainer(temporary.get());
    if (chat) chat->DestroyPopUpImmediate();
    if (chat) chat->CreateNewPopup(Tr("popup_message_6"), POPUPTYPE::SCAN, false, nullptr);
    SwitchMainView("HideAllView");
    // Held as a checked reference because the scan can outlast the holder; the callback destroys
    // it only if it still exists.
    engine::Ref<engine::GameObject> holderRef(&holder);
    auto done = [holderRef, afterScan = std::move(afterScan)] {
        if (holderRef) DestroyNow(*holderRef);
        if (auto* p = ExternalAssetController::instance) p->ResetPlaceProduct();
        if (afterScan) afterScan();
    };
    if (auto* scan = ScanningController::instance) {
        scan->StartOnboardinScanning(false, done, false, SCANNINGSTATE::ONBOARDING);
    } else {
        // Without a scanner the callback runs at once, so the caller's flow continues instead of
        // stopping on hidden views.
        done();
    }
}

void RuderovER::BeginOutlining() {
    GetUpdatedData();
    if (wallPin) wallPin->gameObject().SetActive(true);
    // The view goes first: leaving the retry view slides its controls out, Cancel among them.
    SwitchMainView("RoomMappingView");
    Slide(cancelButton, true);
    Slide(_backButton, true);
    // Needed on each entry, because Cancel switches the mode off and Update does no work without
    // it.
    SetThisActive(true);
    // Corners come from screen taps, which a failed request's hidden views had stopped catching.
    if (rayCatcher) rayCatcher->SetActive(true);
    Popup(Tr("roomsets_corner") + ":EXTIMED", true);
}

// ---- touches ----

void RuderovER::OnScreenTouch(const engine::Ray& ray) {
    // The step number decides what a tap means: 1 sets a corner, 2 starts the height drag on a
    // wall, 4 goes to the window handling, and taps in other steps are ignored. In step 1 the
    // tap's own position does not matter, since the corner lies under the cross-hair.
    if (StepNumber == 1) {
        if (!GroundPointAt(crossHairPosition())) return;
        // A ground point is required even though the pin's position is preferred, so a tap while
        // the cross-hair is off the ground sets no corner.
        glm::vec3 corner = wallPin ? wallPin->transform().position() : *GroundPointAt(crossHairPosition());
        NewWallPoint(corner);
        if (pts.size() == 1) Popup(Tr("roomsets_corner_2") + ":EXTIMED", false);
        if (pts.size() == 2) Popup(Tr("roomsets_corner_connect") + ":EXTIMED", false);
        if (CornerPin && CornerPinsParent) {
            engine::GameObject& pin = engine::Instantiate(*CornerPin, CornerPinsParent.get());
            pin.SetActive(true);
            pin.transform().SetPosition(corner);
            pin.transform().SetRotation(glm::quat(1, 0, 0, 0));
            // One pin per tapped corner, in the order of pts. RemoveLastWallPoint compares the two
            // sizes to know whether the last corner has a pin.
            _cornerPins.emplace_back(&pin);
        }
        FromDottedToSolidLines();
        OnOutlineChanged.Raise();
    } else if (StepNumber == 2) {
        std::vector<engine::RaycastHit> hits(16);
        int count = engine::Physics::RaycastNonAlloc(ray, hits);
        int layer = engine::LayerMask::NameToLayer("RuderovER");
        // The first hit on the wall layer settles the tap: the drag starts if it belongs to a
        // marker and a finger is down, and further hits are not looked at.
        for (int i = 0; i < count; ++i) {
            engine::GameObject& object = hits[static_cast<size_t>(i)].collider->gameObject();
            if (object.layer != layer) continue;
            if (object.GetComponentInParent<FurnishObj>() && engine::Input::touchCount() > 0) {
                StartDragWallHeight(engine::Input::GetTouch(0).position);
            }
            break;
        }
    } else if (StepNumber == 4) {
        TouchInWindowStep();
    }
}

// ---- corners and walls ----

void RuderovER::NewWallPoint(glm::vec3 point) {
    // Both lists grow together but serve different ends: pts holds the corners that are measured
    // and sent, listPositions the line on screen, whose height OnUpdateAnchor rewrites.
    pts.push_back(point);
    listPositions.push_back(point);
    if (wallPin) wallPin->AddLinePoint(point, listPositions[0]);
    if (pt1) {
        // Taken from the list again instead of trusting pt1, because RemoveLastWallPoint drops
        // corners and leaves pt1 as it was. After A, B, C with C removed, a new corner D must be
        // joined to B.
        pt1 = pts[pts.size() - 2];
        pt2 = point;
        AddWall(*pt1, *pt2);
        // Four corners, meaning three walls, are the least that bring up the next button. Later
        // corners find it already in view.
        if (pts.size() == 4) Slide(nextStepButton, true);
        pt1 = pt2;
        pt2.reset();
    } else {
        pt1 = point;
    }
}

void RuderovER::AddWall(glm::vec3 start, glm::vec3 end) {
    auto wall = std::make_shared<Archilogic::FloorWall>();
    glm::vec3 d = end - start;
    wall->x = start.x;
    wall->y = start.y;
    wall->z = start.z;
    wall->l = glm::length(d);
    // The sign makes a turn about the y axis carry the marker's x axis onto the wall. From (0, 0,
    // 0) to (0, 0, 2) the length is 2 and the angle -90 degrees.
    wall->ry = -std::atan2(d.z, d.x) * 180.0 / 3.14159265358979323846;
    wall->h = wallHeight;
    wall->hCeiling = wallHeight;
    walls.push_back(wall);

    if (wallTemplate && WallParent) {
        engine::GameObject& marker = engine::Instantiate(*wallTemplate, WallParent.get());
        marker.SetActive(true);
        SetLayerRecursively(marker, kWallMarkerLayer);
        marker.transform().SetPosition(start);
        marker.transform().SetRotation(glm::angleAxis(glm::radians(static_cast<float>(wall->ry)), glm::vec3(0, 1, 0)));
        // The template is stretched to the wall's length along x and to its height along y,
        // starting at the first corner.
        marker.transform().SetLocalScale({static_cast<float>(wall->l), wallHeight, 1.f});
        auto* furnish = marker.GetComponent<FurnishObj>();
        if (!furnish) furnish = marker.AddComponent<FurnishObj>();
        // The marker and the walls list share one wall object, so a height written through either
        // is seen by both.
        furnish->parentWall = wall;
    }

    // The first wall creates the floor with an empty mesh, and later walls refresh that mesh.
    // CloseOutline relies on this and refuses an outline that has no floor yet.
    if (!activeFloor && floorTemplate) {
        engine::GameObject& floor = engine::Instantiate(*floorTemplate, &transform());
        // Each outline gets a mesh of its own: the template's would be shared by every copy.
        if (auto* filter = floor.GetComponent<engine::MeshFilter>())
            filter->sharedMesh = std::make_shared<engine::Mesh>();
        if (auto* renderer = floor.GetComponent<engine::MeshRenderer>(); renderer && floorMatOriginal) {
            renderer->sharedMaterials = {std::make_shared<engine::Material>(*floorMatOriginal)};
        }
        glm::vec3 p = floor.transform().localPosition();
        floor.transform().SetLocalPosition({p.x, p.y - 0.01f, p.z});
        activeFloor = &floor;
    } else if (activeFloor) {
        if (auto* filter = activeFloor->GetComponent<engine::MeshFilter>(); filter && filter->sharedMesh) {
            UpdateFloorMesh(*filter->sharedMesh);
        }
    }
    Debug::Log()("New wall: " + Vec(start) + ". l:" + Num(wall->l) + " ry:" + Num(wall->ry));
}

void RuderovER::HandleCloseLoop() {
    // A copy is stored and pts stays filled, so PreviousStep can still take corners away from a
    // closed outline.
    closedLoops.push_back(pts);
    if (activeFloor) floorMeshes.push_back(activeFloor);
    pt1.reset();
    pt2.reset();
}

float RuderovER::CurrentOutlineArea() const {
    // The shoelace area of the corners as they are now, not of a mesh built before a corner was removed.
    if (pts.size() < 3) return 0;
    double twice = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const glm::vec3& a = pts[i];
        // The last corner is paired with the first, so the area is right before the closing corner
        // is added, and a repeated first corner adds zero. Corners (0,0), (4,0), (4,3), (0,3) sum
        // to 24 and give 12; the absolute value makes the direction of walking round irrelevant.
        const glm::vec3& b = pts[(i + 1) % pts.size()];
        twice += static_cast<double>(a.x) * b.z - static_cast<double>(b.x) * a.z;
    }
    return static_cast<float>(std::abs(twice) / 2);
}

// Refuses an outline that has no floor or is too small and begins again through Retry. The warning
// replaces the current popup before Retry, whose own corner message is queued behind it.
void RuderovER::CloseOutline() {
    if (!activeFloor || CurrentOutlineArea() < MIN_FLOOR_SURFACE) {
        Popup(Tr("roomsets_warning_9") + ":EXTIMED", false);
        Retry();
        return;
    }
    // Closing goes through NewWallPoint so that the last side gets a wall and a marker like the
    // others: four corners become five points and four walls.
    if (!pts.empty() && glm::length(pts.front() - pts.back()) > 1e-5f) {
        NewWallPoint(pts.front());
    }
    // An outline whose last corner lies on its first is closed as it stands.
    HandleCloseLoop();
}

// ---- the step machine ----

void RuderovER::NextStep() {
    // The number is raised before the work and the old value selects the transition. The order
    // matters for a refused outline, where Retry sets the step back to 1 and a later increase
    // would undo that.
    int old = StepNumber++;
    auto hide = [](const engine::Ref<engine::GameObject>& object) {
        if (object) object->SetActive(false);
    };
    auto show = [](const engine::Ref<engine::GameObject>& object) {
        if (object) object->SetActive(true);
    };
    switch (old) {
        case 1: {
            size_t loops = closedLoops.size();
            CloseOutline();
            if (closedLoops.size() == loops) return;  // refused: Retry has begun again
            // From now on raycasts look for walls on this layer, both for the height drag and in
            // HitWallPoint.
            if (WallParent) SetLayerRecursively(WallParent->gameObject(), engine::LayerMask::NameToLayer("RuderovER"));
            // The pins are kept and only moved to another layer, so that PreviousStep can bring
            // them back. If no such layer is defined they stay as they are.
            int hidden = engine::LayerMask::NameToLayer("Hidden");
            for (auto& pin : _cornerPins)
                if (pin && hidden >= 0) SetLayerRecursively(*pin, hidden);
            Slide(nextStepButton, true);
            if (wallPin) wallPin->gameObject().SetActive(false);
            hide(bottomLeftWindowIndicator);
            show(wallHeightIcons);
            TurnWallsVisible(true, floorMatOriginal);
            ToggleFloor(false);
            Popup(Tr("roomsets_room_height") + ":EXTIMED", false);
            break;
        }
        case 2: {
            Popup(Tr("roomsets_windows") + ":EXTIMED", false);
            show(bottomLeftWindowIndicator);
            engine::Ref<RuderovER> self(this);
            // Step 6 can lead back to this transition, so an older timer is killed before a new
            // one starts and only one can advance the step.
            bottomLeftWindowTween.Kill();
            bottomLeftWindowTween =
                engine::Tweens::Float([](float) {}, 0.f, 1.f, kWindowHintSeconds).SetTarget(*this).OnComplete([self] {
                    // When the time is up the machine moves on by itself, but only from step 3:
                    // the user may have cancelled while the hint was showing.
                    if (self && self->StepNumber == 3) self->NextStep();
                });
            hide(wallHeightIcons);
            TurnWallsVisible(false, wall3DMaterial);
            Slide(nextStepButton, false);
            ToggleFloor(false);
            break;
        }
        case 3:
            Popup(Tr("roomsets_window_corner") + ":EXTIMED", false);
            StartCoroutine(ContinuousWindowPlacement());
            hide(bottomLeftWindowIndicator);
            break;
        case 4: {
            DiscardFollowingWindows();
            Popup(Tr("roomsets_loading") + ":EXTIMED", false);
            // Comes before the request, which sends the windows list along with the outline.
            GetWindows();
            hide(bottomLeftWindowIndicator);
            Slide(nextStepButton, false);
            Slide(newWindowButton, false);
            // Nothing is shown while waiting; the view that follows is chosen by the reply, the
            // failure path or the end of placing.
            SwitchMainView("HideAllView");
            engine::Ref<RuderovER> self(this);
            DoAutofurnish(
                [self](const Archilogic::Furnishings& layout, ProductPtr chosen) {
                    if (self) self->PFPHelper(layout, std::move(chosen));
                },
                nullptr);
            break;
        }
        default:
            break;
    }
    // A refused outline returns before this line, as Cancel has already raised the event on that
    // path.
    OnOutlineChanged.Raise();
}

// Goes back by one action, not always by one step: in step 1 it removes a corner, in steps 3 and 4
// a window. While the request is under way, in step 5, it changes nothing.
void RuderovER::PreviousStep() {
    switch (StepNumber) {
        case 1:
            RemoveLastWallPoint();
            break;
        case 2:
            // NextStep has no work for an old value of 0, so this lands in step 1. The lines after
            // it undo what closing the outline did to the pin, the icons and the layers, and the
            // closing corner is then removed.
            StepNumber = 0;
            NextStep();
            SetThisActive(true);
            if (wallPin) wallPin->gameObject().SetActive(true);
            if (wallHeightIcons) wallHeightIcons->SetActive(false);
            if (WallParent) SetLayerRecursively(WallParent->gameObject(), kWallMarkerLayer);
            for (auto& pin : _cornerPins)
                if (pin) SetLayerRecursively(*pin, 0);
            RemoveLastWallPoint();
            break;
        case 3:
        case 4:
            RemoveLastWindow();
            break;
        case 6:
            // Replays the transition from wall height to windows, so the user arrives in step 3
            // with the hint and its timer running again.
            StepNumber = 2;
            NextStep();
            break;
        default:
            break;
    }
    OnOutlineChanged.Raise();
}

void RuderovER::RemoveLastWallPoint() {
    // The next button is hidden first and returns at the end if at least four points remain. With
    // no corner left, going back leaves outlining altogether for the layout choice.
    ToggleFloor(false);
    Slide(nextStepButton, false);
    if (pts.empty()) {
        Cancel(false);
        CustomizeLayout(RoomSelector ? RoomSelector->value() : 0);
        return;
    }
    // With the only corner gone there is nothing to draw a wall from, so the next tap must count
    // as a first corner.
    if (pts.size() == 1) pt1.reset();
    // Equal sizes mean the last corner was tapped and has a pin. The closing corner has none: with
    // five points and four pins, removing it must leave all four pins standing.
    if (pts.size() == _cornerPins.size() && !_cornerPins.empty()) {
        if (_cornerPins.back()) DestroyNow(*_cornerPins.back());
        _cornerPins.pop_back();
    }
    pts.pop_back();
    if (wallPin) {
        if (pts.empty()) {
            if (wallPin->dottedLine) wallPin->dottedLine->SetPositionCount(0);
            if (wallPin->dottedLine2) wallPin->dottedLine2->SetPositionCount(0);
        } else if (wallPin->dottedLine) {
            SetLine(wallPin->dottedLine.get(), {pts.back(), wallPin->transform().position()});
        }
    }
    if (!listPositions.empty()) listPositions.pop_back();
    FromDottedToSolidLines();
    if (!walls.empty()) {
        // Relies on the newest wall's marker being the last child of the parent, which holds
        // because AddWall appends them in order.
        if (WallParent && WallParent->childCount() > 0) {
            DestroyNow(WallParent->GetChild(WallParent->childCount() - 1)->gameObject());
        }
        walls.pop_back();
    }
    if (pts.size() > 3) Slide(nextStepButton, true);
}

// Returns everything to the state before the first corner. It is also the first half of Retry,
// which passes false so that the live view does not appear in between.
void RuderovER::Cancel(bool toLiveView) {
    listPositions = {};
    StepNumber = 1;
    Slide(nextStepButton, false);
    Slide(newWindowButton, false);
    if (wallPin) {
        if (wallPin->dottedLine) wallPin->dottedLine->SetPositionCount(0);
        if (wallPin->dottedLine2) wallPin->dottedLine2->SetPositionCount(0);
        wallPin->gameObject().SetActive(false);
    }
    if (_solidLine) _solidLine->SetPositionCount(0);
    SetThisActive(false);
    pts.clear();
    closedLoops.clear();
    floorMeshes.clear();
    pt1.reset();
    pt2.reset();
    if (activeFloor) DestroyNow(*activeFloor);
    // Cleared so that the first wall of the next outline builds a new floor instead of updating a
    // destroyed one.
    activeFloor = nullptr;
    // Active ones only: the templates carry a marker too.
    for (auto* marker : gameObject().scene().FindObjectsOfType<FurnishObj>(false)) DestroyNow(marker->gameObject());
    walls.clear();
    Slide(retryButton, false);
    Slide(cancelButton, false);
    Slide(_backButton, false);
    for (engine::Transform* parent : {WallParent.get(), CornerPinsParent.get()}) {
        if (!parent) continue;
        // A copy of the list, because DestroyNow detaches each child and would change the list
        // during the walk.
        std::vector<engine::Transform*> children = parent->children();
        for (auto* child : children) DestroyNow(child->gameObject());
    }
    _cornerPins.clear();
    if (toLiveView) SwitchMainView("LiveView");
    OnOutlineChanged.Raise();
}

void RuderovER::Retry() {
    Cancel(false);
    EnterWallPlacement();
    if (rayCatcher) rayCatcher->SetActive(true);
}

// The scan hid all views, so the one that fits the current step is brought back. In step 1 the
// next button needs more than two walls, the same limit of four corners that NewWallPoint uses.
void RuderovER::HandleStepsAfterOnFocus() {
    if (StepNumber >= 2 && StepNumber <= 4) {
        Slide(nextStepButton, true);
        SwitchMainView("RoomMappingView");
    } else if (StepNumber == 5) {
        SwitchMainView("RuderovERMainView");
    } else if (StepNumber == 1) {
        SwitchMainView("RoomMappingView");
        if (walls.size() > 2) Slide(nextStepButton, true);
    }
}

// The blur is closed both on leaving and on returning, while the check for a needed scan starts
// only on returning.
void RuderovER::OnApplicationPause(bool paused) {
    if (_blur && _blur->gameObject().activeSelf()) {
        ToggleBlur(false, false);
        if (_panelAas) _panelAas->AnimateOut();
    }
    if (!paused) StartCoroutine(OnFocusRuderover());
}

engine::Routine RuderovER::OnFocusRuderover() {
    co_await engine::WaitForSeconds(0.25f);
    auto* scan = ScanningController::instance;
    // A new scan is started only if tracking has been lost while outlining is active. Past step 4
    // the outline has already been sent, so the user is not interrupted.
    if (!scan || scan->IsReady || !autofurnishModeActive || StepNumber > 4) co_return;
    engine::Ref<RuderovER> self(this);
    StartScanFirst([self] {
        if (self) self->HandleStepsAfterOnFocus();
    });
}

// Moves the root and flattens both lines to the new floor height, keeping x and z.
void RuderovER::OnUpdateAnchor(float lowestY) {
    transform().SetPosition({0, lowestY, 0});
    for (engine::LineRenderer* line : {_dottedLine.get(), _solidLine.get()}) {
        if (!line) continue;
        for (int i = 0; i < line->positionCount(); ++i) {
            glm::vec3 p = line->GetPosition(i);
            line->SetPosition(i, {p.x, lowestY, p.z});
        }
    }
    // The stored points have to follow too, or the next redraw of the solid line would put it back
    // at the old height.
    for (auto& p : listPositions) p.y = lowestY;
}

// ---- wall height ----

void RuderovER::Update() {
    if (!autofurnishModeActive) {
        SetEnabled(false);
        return;
    }
    if (isDragging) DragWallHeight();
}

void RuderovER::StartDragWallHeight(glm::vec2 position) {
    isDragging = true;
    // Replaced on every frame of the drag, so each update measures only the movement since the
    // previous one.
    wallDraggingStartPos = position;
    if (wallHeightIcons) wallHeightIcons->SetActive(false);
}

void RuderovER::DragWallHeight() {
    if (engine::Input::touchCount() == 0) {
        isDragging = false;
        return;
    }
    glm::vec2 now = engine::Input::GetTouch(0).position;
    glm::vec2 d = now - wallDraggingStartPos;
    float travel = glm::length(d);
    // The length of the whole movement counts, sideways included, and the vertical direction only
    // gives the sign: a move of (3, 4) raises the wall by 5 times the easing, (3, -4) lowers it by
    // as much.
    SetWallHeight(wallHeight + (d.y < 0 ? -travel : travel) * wallDraggingEasing);
    wallDraggingStartPos = now;
    int tenth = static_cast<int>(std::floor(wallHeight * 10));
    bool even = tenth % 2 == 0;
    // isEven holds the parity that clicks next, which gives one tick per tenth. If it is true,
    // reaching 2.4 (24, even) clicks and flips it, and the next click comes at 2.5 (25, odd).
    // Staying within a tenth gives no further ticks.
    if (even == isEven) {
        platform::Haptics::Instance().TriggerImpact(platform::HapticImpact::Light);
        isEven = !isEven;
        Debug::Log()("Click! " + Num(wallHeight));
    }
}

void RuderovER::SetWallHeight(float height) {
    // Bounded: a room of no height (or of a negative one) would reach the furnishing service.
    wallHeight = std::clamp(height, kMinWallHeight, kMaxWallHeight);
    for (auto* marker : Markers()) {
        for (auto& wall : walls) {
            wall->h = wallHeight;
            wall->hCeiling = wallHeight;
        }
        if (marker->obj) continue;  // a window keeps its own height
        marker->parentWall->h = wallHeight;
        glm::vec3 scale = marker->transform().localScale();
        // Only the y scale changes, since x carries the wall's length set in AddWall.
        marker->transform().SetLocalScale({scale.x, wallHeight, scale.z});
    }
}

// ---- helpers of the scene ----

void RuderovER::ToggleFloor(bool active) {
    if (activeFloor) activeFloor->SetActive(active);
}

// Only the renderers are switched. The objects stay active, so Markers and raycasts still find
// walls that are not drawn. Each renderer gets its own copy of the material, and a null material
// leaves the present one in place.
void RuderovER::TurnWallsVisible(bool visible, const std::shared_ptr<engine::Material>& material) {
    for (auto* marker : Markers()) {
        for (auto* renderer : marker->gameObject().GetComponentsInChildren<engine::MeshRenderer>(true)) {
            renderer->SetEnabled(visible);
            if (material) renderer->sharedMaterials = {std::make_shared<engine::Material>(*material)};
        }
    }
}

// Children are included because a raycast tests the layer of the object holding the collider,
// which may lie below the marker.
void RuderovER::SetLayerRecursively(engine::GameObject& object, int layer) {
    object.layer = layer;
    for (auto* child : object.transform().children()) SetLayerRecursively(child->gameObject(), layer);
}

// Takes the first hit on the wall layer along the ray through the screen point and fills in the
// hit. It returns false without a camera or when nothing on that layer is hit.
bool RuderovER::HitWallPoint(glm::vec2 screenPoint, WallHit& hit) const {
    auto* ar = Travlox::Instance;
    if (!ar || !ar->Camera) return false;
    engine::Ray ray = ar->Camera->ScreenPointToRay(screenPoint);
    std::vector<engine::RaycastHit> hits(32);
    int count = engine::Physics::RaycastNonAlloc(ray, hits);
    int layer = engine::LayerMask::NameToLayer("RuderovER");
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& h = hits[static_cast<size_t>(i)];
        engine::GameObject& object = h.collider->gameObject();
        // An undefined layer comes back negative; it is refused so that it cannot match an object
        // by chance.
        if (layer < 0 || object.layer != layer) continue;
        hit.point = h.point;
        hit.object = &object;
        // The faces are thin boxes: the normal is the face's own z axis, turned towards the camera.
        glm::vec3 n = object.transform().forward();
        // A positive product means the normal points the same way as the ray, away from the
        // camera, so it is reversed.
        if (glm::dot(n, ray.direction) > 0) n = -n;
        hit.planeNormal = n;
        // The wall is set only when a marker is found above the object. The method still returns
        // true without one, so callers must be ready for a hit whose wall was not filled in.
        if (auto* marker = object.GetComponentInParent<FurnishObj>(); marker && marker->parentWall) {
            hit.wall = marker->parentWall;
        }
        return true;
    }
    return false;
}

}  // namespace zelto
