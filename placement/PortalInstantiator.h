#pragma once

// The hidden walk-in showroom that a held add button opens: at the 2 s mark the haptic pulses start and
// the showroom template is loaded from its bundle; at the 5 s mark it is built as a placed product
// (record "1") in the current room, floating like any new product (after the floor scan when the floor
// is not yet found); set down, it is pinned to the floor and opens. A release before the build mark
// builds nothing. Scene component; main thread.

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

#include <functional>
#include <string>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace zelto {

class AddButton;
class LoadAssets;
class Portal;
class ProductObjectContainer;

class PortalInstantiator : public engine::Behaviour {
    ENGINE_COMPONENT(PortalInstantiator)

public:
    static inline PortalInstantiator* instance = nullptr;
    // Frames a build waits for a node of the template before it gives up.
    static constexpr int kNodeSearchFrames = 300;

    engine::Ref<Portal> portal;  // not read
    // The scene's bundle source: the bundle's and the template's names, and whether it is ready.
    engine::Ref<LoadAssets> _la;
    engine::Ref<ProductObjectContainer> poc;
    bool Canceling = false;
    bool StillHolding = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Remembers the add button, told when the showroom has been built.
    void RegisterDone(AddButton* b) { _addButton = b; }
    void LongPressDetected(int i);
    void Cancel();
    void Place();
    static void FixShaders(ProductObjectContainer& container);
    bool IsOpening() const { return _opening; }
    Portal* InstantiatedPortal() const { return _instantiatedPortal.get(); }
    engine::GameObject* LoadedTemplate() const { return template_.get(); }

    engine::Routine LoadRoutine(std::string assetBundleName, std::string assetName);
    engine::Routine InstantiatePartII(std::string assetName, double startTime);
    engine::Routine MakeClickableAgain();

private:
    void BuildLog(const std::string& assetName, double startTime);
    // Waits for the named child of `parent`, a frame at a time; null when it never comes.
    engine::Routine WaitForChild(engine::Transform* parent, std::string name, engine::Ref<engine::Transform>& out);

    AddButton* _addButton = nullptr;  // owned by its press handler
    bool _opening = false;
    engine::Ref<Portal> _instantiatedPortal;
    [[maybe_unused]] bool _instantiateOnStart = false;  // not read
    engine::Ref<engine::GameObject> template_;
    engine::Ref<engine::GameObject> templateHolder_;
    engine::Ref<engine::Transform> baseT;
    engine::Ref<engine::Transform> CardboardAndPortal;
    std::function<void()> groundedBefore_;
};

}  // namespace zelto
