/*
 * Runs the host and guest sides of anchor placement as two asynchronous paths that meet in
 * PlacePair. On the host, AcquireAnchor arms the search in FixedUpdate, which hands a new AR
 * anchor to the stored callback; PlaceHostAnchor takes such an anchor, places the pair at once and
 * reports the cloud result later. On the guest, nothing is placed until the service has resolved
 * the id. Both service callbacks hold a weak reference to the component, so an answer that arrives
 * after its deletion is dropped and the caller hears nothing.
 */
#include "multiuser/MultizeltoCloudAnchorController.h"

#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "ar/Travlox.h"
#include "core/TilkController.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/Scene.h"
#include "engine/Application.h"
#include "engine/Transform.h"
#include "multiuser/MultiZelto.h"
#include "placement/ProductObject.h"
#include "placement/ProductObjectContainer.h"

namespace zelto {

namespace {

void Log(const std::string& text) {
    engine::PlatformLog::Log(text);
}

platform::ARService* Service() {
    return Travlox::Instance ? Travlox::Instance->Service : nullptr;
}

}  // namespace

// Nothing is searched here: the following fixed steps do it, and arming again replaces the earlier
// callback.
void MultizeltoCloudAnchorController::AcquireAnchor(std::function<void(const platform::ARAnchor&)> onAcquire) {
    _localSavedAction = std::move(onAcquire);
    _doAcquire = true;
}

void MultizeltoCloudAnchorController::ResetResolve() {
    _doAcquire = false;
}

void MultizeltoCloudAnchorController::FixedUpdate() {
    if (!_doAcquire) return;
    auto* service = Service();
    // Every early return from here on leaves the search armed, so a missing service, hit or anchor
    // is simply tried again at the next step.
    if (!service) return;
    glm::vec2 centre(engine::Screen::width * 0.5f, engine::Screen::height * 0.5f);
    auto hits = service->Raycast(centre, platform::ARHitFlags::PlaneWithinPolygon);
    if (hits.empty()) return;
    const auto& hit = hits.front();
    bool tracked = false;
    // The plane that was hit may not be tracking at the moment, so its state is looked up by id; a
    // plane missing from the list counts as untracked.
    for (const auto& plane : service->planes())
        if (plane.id == hit.trackable) tracked = plane.trackingState == platform::ARTrackingState::Tracking;
    if (!tracked) return;
    auto id = service->CreateAnchor(hit.trackable, hit.pose);
    if (!id) return;
    auto anchor = service->GetAnchor(id.value());
    if (!anchor) return;
    // Disarmed first, so Acquiring() already reads false inside the callback.
    _doAcquire = false;
    if (_localSavedAction) _localSavedAction(*anchor);
}

void MultizeltoCloudAnchorController::PlaceHostAnchor(const platform::ARAnchor& newAnchor,
                                                      Signaling::HostingType hostingType,
                                                      std::function<void(bool, const std::string&)> onResult) {
    auto* service = Service();
    // This failure is answered before the call returns, unlike the hosting answer below.
    if (hostingType != Signaling::HostingType::ARCORE_CLOUD_ANCHOR || !service) {
        // World-map hosting needs the iOS platform's maps, which this platform lacks.
        Log("=== signal arkit2");
        if (onResult) onResult(false, std::string());
        return;
    }
    Log("=== signal non arkit2");
    if (auto* scan = ScanningController::instance) scan->ToggleScanVisualFeedback(false, true);
    // The pair stands before the cloud answers, and a failed hosting leaves it in place until the
    // next placement or Shutdown.
    PlacePair(newAnchor.pose.position, newAnchor.pose.rotation);
    engine::Ref<MultizeltoCloudAnchorController> self = this;
    service->HostCloudAnchor(newAnchor.id, [self, onResult](platform::ARCloudAnchorState state, std::string id) {
        if (!self) return;
        if (state != platform::ARCloudAnchorState::Success) {
            Log(std::string("== Cloud Failed ") + platform::ToString(state));
            if (onResult) onResult(false, std::string());
            return;
        }
        Log(std::string("Cloud anchor was created and saved.") + platform::ToString(state));
        Log("== Cloud OK anchor was created and AnchorId:" + id);
        if (onResult) onResult(true, id);
    });
}

void MultizeltoCloudAnchorController::ResolveClientARAnchor(Signaling::HostingType hostingType,
                                                            const std::string& cloudAnchorId,
                                                            std::function<void(bool)> onResolve, const glm::vec3&,
                                                            const glm::quat&) {
    auto* service = Service();
    if (hostingType != Signaling::HostingType::ARCORE_CLOUD_ANCHOR || !service) {
        Log("Signaling returned a null AR map...");
        if (onResolve) onResolve(false);
        return;
    }
    Log("== Start resolve cloudAnchorId " + cloudAnchorId);
    engine::Ref<MultizeltoCloudAnchorController> self = this;
    service->ResolveCloudAnchor(
        cloudAnchorId,
        [self, cloudAnchorId, onResolve](platform::ARCloudAnchorState state, std::optional<platform::ARAnchor> anchor) {
            if (!self) return;
            // Success without an anchor also counts as failure, since the pose below needs one;
            // nothing is placed and an earlier pair stays.
            if (state != platform::ARCloudAnchorState::Success || !anchor) {
                engine::PlatformLog::Error(std::string("== Error resolving anchor: ") + platform::ToString(state));
                Log("== Cloud anchor id used " + cloudAnchorId);
                if (onResolve) onResolve(false);
                return;
            }
            Log(std::string("== ResolveClientARAnchor: ResolveCloudAnchor returned ") + platform::ToString(state) +
                " so instantiating flatpack anchor");
            // Only the heading: the guest's frame stays level whatever tilt the service reports.
            float heading = engine::QuatToEuler(anchor->pose.rotation).y;
            self->PlacePair(anchor->pose.position, engine::EulerToQuat({0.f, heading, 0.f}));
            // Answered after PlacePair, so the callback already finds the new pair.
            if (onResolve) onResolve(true);
        });
}

void MultizeltoCloudAnchorController::PlacePair(const glm::vec3& position, const glm::quat& rotation) {
    // A retry places a fresh pair; the earlier one goes first, so the scene holds exactly one anchor.
    DeletePair();
    auto* tilk = TilkController::instance;
    engine::Transform* trackingRoot = tilk ? tilk->TrackingHandler() : nullptr;
    // Each template is optional: without one, that half of the pair stays empty, because
    // DeletePair has just cleared it.
    if (ARCoreAnchorModelTemplate) {
        auto& model = engine::Instantiate(*ARCoreAnchorModelTemplate, position, rotation, trackingRoot);
        model.SetActive(true);
        _anchorModel = &model;
    }
    if (_anchorTemplate) {
        auto& anchor = engine::Instantiate(*_anchorTemplate, position, rotation, nullptr);
        anchor.SetActive(true);
        _anchor = &anchor;
    }
}

// Switches off only the renderers, so the object and its children stay active; CheckFT switches
// the object itself.
void MultizeltoCloudAnchorController::HideAnchorModel() {
    if (!_anchorModel) return;
    auto renderers = _anchorModel->GetComponentsInChildren<engine::MeshRenderer>(true);
    Log("There are " + std::to_string(renderers.size()) + " renderers");
    for (auto* r : renderers) r->SetEnabled(false);
}

void MultizeltoCloudAnchorController::Shutdown() {
    CancelInvoke();
    StopAllCoroutines();
    DeletePair();
}

void MultizeltoCloudAnchorController::DeletePair() {
    if (_anchorModel) {
        auto* tilk = TilkController::instance;
        engine::Transform* trackingRoot = tilk ? tilk->TrackingHandler() : nullptr;
        auto* rooms = RoomController::instance;
        if (rooms && rooms->CurrentRoom) {
            const ProductObject* modelsRecord = nullptr;
            for (const auto& record : rooms->CurrentRoom->productObjects) {
                auto* container = record ? record->Container() : nullptr;
                if (!container) continue;
                // The model may itself be listed as a product. Its record is only noted here and
                // removed after the loop, because removing it now would change the list being
                // walked.
                if (&container->gameObject() == _anchorModel.get()) modelsRecord = record.get();
                // A product left under either object would be destroyed with it, so each moves to
                // the tracking root with its world pose kept.
                container->transform().SetParent(trackingRoot, true);
            }
            if (modelsRecord) rooms->RemoveProductFromCurrentRoom(modelsRecord);
        }
        _anchorModel->scene().Destroy(*_anchorModel);
        _anchorModel = nullptr;
    }
    if (_anchor) {
        // Products outside the current room's list may still sit under it: they keep their world pose.
        auto* trackingRoot = TilkController::instance ? TilkController::instance->TrackingHandler() : nullptr;
        // Taken as a copy, because each SetParent takes a child out of the anchor's own list.
        std::vector<engine::Transform*> children = _anchor->transform().children();
        for (auto* child : children) child->SetParent(trackingRoot, true);
        _anchor->scene().Destroy(*_anchor);
        _anchor = nullptr;
    }
}

}  // namespace zelto
