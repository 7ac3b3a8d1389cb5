/*
 * Holds the app's single MultiZelto and its sweeps over product publishers. Anchoring walks the
 * current room's records, while forcing, unlinking and removing search the scene, so those can
 * also reach products the room does not list. Removal tells mirrors by their room keys, which
 * unlinking empties, so it has to run first.
 */
#include "multiuser/MultiZelto.h"

#include "ar/RoomController.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/StaticResets.h"
#include "engine/Transform.h"
#include "multiuser/MultiZeltoTransformable.h"
#include "placement/ProductObject.h"
#include "placement/ProductObjectContainer.h"

#include <memory>

namespace zelto {

namespace {

std::unique_ptr<MultiZelto>& Slot() {
    static std::unique_ptr<MultiZelto> slot;
    return slot;
}

// After a statics reset the next Instance() call builds a fresh object with no anchor, so
// references from before must not be kept.
[[maybe_unused]] const bool kStaticsReset = engine::StaticResets::Add([] { Slot().reset(); });

}  // namespace

MultiZelto& MultiZelto::Instance() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<MultiZelto>();
    return *slot;
}

void MultiZelto::AnchorMultiZeltoTransformables(engine::Scene& scene, MultiZeltoAnchor* a) {
    // With no anchor passed or found this becomes empty, nothing is reparented and the second log
    // line reports 0.
    Anchor = a ? a : scene.FindObjectOfType<MultiZeltoAnchor>(true);
    auto publishers = scene.FindObjectsOfType<MultiZeltoTransformable>(true);
    engine::PlatformLog::Log("Num of MultiZeltoTransformables: " + std::to_string(publishers.size()));
    int moved = 0;
    auto* rooms = RoomController::instance;
    if (Anchor && rooms && rooms->CurrentRoom) {
        for (const auto& record : rooms->CurrentRoom->productObjects) {
            auto* container = record ? record->Container() : nullptr;
            if (!container || !container->GetComponent<MultiZeltoTransformable>()) continue;
            container->transform().SetParent(&Anchor->transform(), true);
            ++moved;
        }
    }
    engine::PlatformLog::Log("Num of CurrentRoom objects: " + std::to_string(moved));
}

void MultiZelto::ForceUpdateOfAllTransformables(engine::Scene& scene) {
    for (auto* t : scene.FindObjectsOfType<MultiZeltoTransformable>(true)) t->ForceMultizeltoUpdate();
}

void MultiZelto::ClearAllExternReferences(engine::Scene& scene) {
    for (auto* t : scene.FindObjectsOfType<MultiZeltoTransformable>(true)) t->ExternUniqueId.clear();
}

void MultiZelto::RemoveMirroredProducts(engine::Scene& scene) {
    auto* rooms = RoomController::instance;
    for (auto* t : scene.FindObjectsOfType<MultiZeltoTransformable>(true)) {
        // For own id A, an empty key means the room has not echoed it and key A means this phone's
        // own product, so both stay; key B marks a mirror.
        if (t->ExternUniqueId.empty() || t->ExternUniqueId == t->UniqueId) continue;
        auto* container = t->GetComponent<ProductObjectContainer>();
        if (rooms && container)
            rooms->DeleteProductFromCurrentRoom(container);
        else
            scene.Destroy(t->gameObject());
    }
}

void MultiZelto::AddArkit2(engine::Scene& scene) {
    Anchor = scene.FindObjectOfType<MultiZeltoAnchor>(true);
}

}  // namespace zelto
