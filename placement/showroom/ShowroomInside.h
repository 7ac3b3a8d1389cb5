#pragma once

// What changes as the visitor walks into the showroom and out again: the stencil value and render layers
// (`MaterialSwitcher`), the wardrobe's back panels (`BackboardHandler`), the doorway objects
// (`PortalStateToggler`), the room's music (`FadeOnEnterPortal`), the reflection probe's permission
// (`ReflectionProbeController`), the shelves by the side of the doorway the camera is on (`ShelfHandler`
// with `InsideQuorlinCheck`), and objects hidden from the start (`InsidesHandler`). Template components;
// main thread.

#include "engine/AnimationCurve.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/Physics.h"

#include <memory>
#include <string_view>
#include <vector>

namespace zelto {

class Portal;
class PortalSwitcher;
class QuorlinAnimationUpdater;

class MaterialSwitcher : public engine::Behaviour {
    ENGINE_COMPONENT(MaterialSwitcher)

public:
    static constexpr std::string_view kStencilId = "_StencilId";

    engine::Ref<PortalSwitcher> portalCheck;
    std::vector<std::shared_ptr<engine::Material>> stencilMaterials;
    engine::Ref<engine::GameObject> model;

    void SetAsInRoom();
    void SetAsOutOfRoom();
    bool IsInsideRoom() const { return _isInsideRoom; }
    static void ChangeLayersRecursively(engine::Transform& trans, std::string_view layerName);

    void Awake() override;
    void OnDestroy() override;

private:
    void Switch(float stencil, bool inside, std::string_view layer);
    bool _isInsideRoom = false;
    engine::ConnectionSet hooks_;
};

class BackboardHandler : public engine::Behaviour {
    ENGINE_COMPONENT(BackboardHandler)

public:
    engine::Ref<engine::GameObject> _backboard, _insideBackboard, _reverseBackboard;
    engine::Ref<PortalSwitcher> _portalCheck;

    void Awake() override;

private:
    engine::ConnectionSet hooks_;
};

class InsideQuorlinCheck : public engine::Behaviour {
    ENGINE_COMPONENT(InsideQuorlinCheck)

public:
    engine::Event<void()> OnInside, OnOutside;
    engine::Ref<engine::BoxCollider> collider;

    bool IsInside() const { return _isInside; }
    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::Camera> _camera;
    bool _isInside = false;
};

class ShelfHandler : public engine::Behaviour {
    ENGINE_COMPONENT(ShelfHandler)

public:
    float doorOpening = 0.5f;
    std::vector<engine::Ref<engine::GameObject>> leftShelfs, rightShelfs;
    engine::Ref<PortalSwitcher> _switcher;
    engine::Ref<Portal> _portal;
    engine::Ref<InsideQuorlinCheck> _insideQuorlinCheck;

    void Toggle(bool enable);
    void ToggleLeft(bool enable);
    void ToggleRight(bool enable);
    void InsideQuorlin();
    void OutsideQuorlin();

    void Awake() override;
    void Update() override;

private:
    bool _shouldToggle = true;
    bool toggledLastUpdate = false;
    engine::ConnectionSet hooks_;
};

class FadeOnEnterPortal : public engine::Behaviour {
    ENGINE_COMPONENT(FadeOnEnterPortal)

public:
    float _fadeTimeInSecs = 1;
    engine::AnimationCurve _fadeCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    engine::Ref<PortalSwitcher> _switcher;

    float Volume() const { return _volume; }
    void SetVolume(float volume) {
        _volume = volume;
        UpdateSound();
    }
    virtual void UpdateSound();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::AudioSource> _audioRef;
    float _volumeDefault = 1;
    float _ratio = 0;
    float _volume = 0;
};

class ReflectionProbeController : public engine::Behaviour {
    ENGINE_COMPONENT(ReflectionProbeController)

public:
    engine::Ref<PortalSwitcher> _portalSwitcher;
    // A probe object of the template; nothing here drives it.
    engine::Ref<engine::GameObject> _probe;

    void OnEnteredPortal() { _canUpdate = true; }
    void OnExitedPortal() { _canUpdate = false; }
    // Called by a lamp as it lights; the probe is baked, so there is nothing to redo.
    void UpdateProbe() {}
    bool CanUpdate() const { return _canUpdate; }

    void Awake() override;

private:
    bool _canUpdate = false;
    engine::ConnectionSet hooks_;
};

class PortalStateToggler : public engine::Behaviour {
    ENGINE_COMPONENT(PortalStateToggler)

public:
    engine::Ref<PortalSwitcher> portalCheck;
    engine::Ref<QuorlinAnimationUpdater> animationUpdater;
    engine::Ref<engine::GameObject> entryPortal, exitPortal;

    void EnteredPortal();
    void ExitedPortal();
    void PortalReady();
    void ShowRoom();
    void ShowCamera();
    void Toggle();
    bool ShowingRoom() const { return _showingRoom; }

    void Awake() override;
    void OnDestroy() override;

private:
    bool _showingRoom = true;
    engine::Connection ready_;
    engine::ConnectionSet hooks_;
};

class InsidesHandler : public engine::Behaviour {
    ENGINE_COMPONENT(InsidesHandler)

public:
    std::vector<engine::Ref<engine::GameObject>> insides;

    void Hide();
    void Awake() override { Hide(); }
};

}  // namespace zelto
