#pragma once

// The shared anchor of a session. The host arms a search that, at every fixed-rate step, casts a ray from
// the screen centre against the polygons of tracked planes and makes an AR anchor at the first hit; it
// places the anchor object (carrying MultiZeltoAnchor, at the top level) and the visible anchor model
// (under the tracking root) at that pose and hosts the anchor with the AR service's cloud anchors. The
// guest resolves the host's cloud id and places the same pair level, at the resolved position with only
// its heading. The controller decides nothing about the session: it answers through callbacks. Both
// objects are placed once and do not follow later corrections of the AR anchor. World-map rooms do not
// occur on this platform, so their branches answer failure. Scene component; main thread.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "multiuser/Signaling.h"
#include "platform/ARService.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <string>

namespace zelto {

class MultiZeltoAnchor;

class MultizeltoCloudAnchorController : public engine::Behaviour {
    ENGINE_COMPONENT(MultizeltoCloudAnchorController)

public:
    // Scene settings: the visible anchor models and the anchor object's template.
    engine::Ref<engine::GameObject> ARCoreAnchorModelTemplate;
    engine::Ref<engine::GameObject> ARKitAnchorModelTemplate;
    engine::Ref<engine::GameObject> _anchorTemplate;

    // The placed pair, or none.
    engine::Ref<engine::GameObject> _anchorModel;
    engine::Ref<engine::GameObject> _anchor;

    bool InClearRoomScreen() const { return _inClearRoomScreen; }
    void SetInClearRoomScreen(bool value) { _inClearRoomScreen = value; }
    // The host name when set, else the listener name; nothing sets them here.
    const std::string& ConnectedDevice() const { return _connectedHost.empty() ? _connectedListener : _connectedHost; }

    void FixedUpdate() override;

    // Arms the screen-centre search; `onAcquire` gets the new AR anchor.
    void AcquireAnchor(std::function<void(const platform::ARAnchor&)> onAcquire);
    void ResetResolve();
    bool Acquiring() const { return _doAcquire; }

    void PlaceHostAnchor(const platform::ARAnchor& newAnchor, Signaling::HostingType hostingType,
                         std::function<void(bool, const std::string&)> onResult);
    void ResolveClientARAnchor(Signaling::HostingType hostingType, const std::string& cloudAnchorId,
                               std::function<void(bool)> onResolve, const glm::vec3& flatpackPos,
                               const glm::quat& flatpackRot);

    void HideAnchorModel();
    // Shows or hides the anchor model object.
    void CheckFT(bool isOn) {
        if (_anchorModel) _anchorModel->SetActive(isOn);
    }
    void PlaceAnchorModelOnGround() {}
    // Stops pending timed work and deletes the pair, moving the products out first so none goes with it.
    void Shutdown();

private:
    void PlacePair(const glm::vec3& position, const glm::quat& rotation);
    void DeletePair();

    bool _doAcquire = false;
    std::function<void(const platform::ARAnchor&)> _localSavedAction;
    std::string _connectedHost, _connectedListener;
    bool _inClearRoomScreen = false;
};

}  // namespace zelto
