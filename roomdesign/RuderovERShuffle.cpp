// Shuffle, series and locks of a furnished room: the next layout of the stored answer or a new request
// furnished around the locked products, the series the random picks prefer, the locked products described
// to the furnishing service as fixed furniture, and the 3D view of the drawn room.

#include "roomdesign/RuderovER.h"

#include "ar/Room.h"
#include "ar/RoomController.h"
#include "catalogue/ProductModel.h"
#include "core/AnimationAndSound.h"
#include "core/Debug.h"
#include "core/TilkController.h"
#include "engine/Animator.h"
#include "placement/ProductObject.h"
#include "placement/ProductObjectContainer.h"
#include "roomdesign/SmartSuggestionsController.h"

#include <algorithm>
#include <cmath>

namespace zelto {
namespace {

// Coordinates are cut to two decimals for the log. snprintf never writes past the buffer, so a
// very long text is shortened to 95 characters.
std::string Vec(glm::vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}

}  // namespace

// Turns p1 around p2 in the horizontal plane and keeps p1's own height. The factor is pi / 180, so
// the angle is in degrees. A positive angle takes +x towards +z: (1, 0, 0) about the origin by 90
// gives (0, 0, 1).
glm::vec3 RuderovER::RotatePoint(glm::vec3 p1, glm::vec3 p2, float angle) {
    float a = angle * 0.017453292f;
    glm::vec3 d = p1 - p2;
    return {p2.x + d.x * std::cos(a) - d.z * std::sin(a), p1.y, p2.z + d.x * std::sin(a) + d.z * std::cos(a)};
}

// Doubles an offset from the centre into a full size and flips the sign of the second value. An
// offset of 0.8 and -0.45 gives {1.6, 0.9}, so the second size is positive when b is negative.
std::vector<double> RuderovER::FromZeltoTo3dioSize(float a, float b) {
    return {2.0 * a, -2.0 * b};
}

// Reads the lock flags of the room's own records rather than _lockedFurniture, which is filled
// only by GetLockedProducts. Empty entries are skipped, and having no current room counts as
// having no lock.
bool RuderovER::HasLockedItem() const {
    auto* rooms = RoomController::instance;
    if (!rooms || !rooms->CurrentRoom) return false;
    const auto& products = rooms->CurrentRoom->productObjects;
    return std::any_of(products.begin(), products.end(), [](const auto& p) { return p && p->_locked; });
}

// Removes everything except the records in _lockedFurniture. It furnishes the room again only if
// no product in it is locked; with a lock present it just clears, and Shuffle sends the request
// itself.
void RuderovER::ClearRoom() {
    std::vector<std::shared_ptr<ProductObject>> keep;
    for (const auto& [record, furniture] : _lockedFurniture) keep.push_back(record);
    if (auto* rooms = RoomController::instance) rooms->ClearRoomExcept(keep);
    if (!HasLockedItem()) {
        // A stored answer is reused while the index still points into it. With no answer, or an
        // index past its end, a new request is made instead.
        if (fr && fr->result && ActiveGroupIndex < fr->result->furnishings.size()) {
            StartCoroutine(PlaceFurnishProducts(fr->result->furnishings[ActiveGroupIndex], nullptr));
        } else {
            DoAutofurnish([this](const Archilogic::Furnishings& l, ProductPtr c) { PFPHelper(l, std::move(c)); },
                          nullptr);
        }
    }
    _oldActiveGroupIndex = ActiveGroupIndex;
}

// Moves on to another layout. With locks it requests new furniture and leaves ActiveGroupIndex
// alone; without locks it steps through the stored answer, and ClearRoom does the placing. Calls
// made while the control rests are ignored.
void RuderovER::Shuffle(engine::Animator* animator) {
    if (!shuffleUsable) return;
    // The list is rebuilt from the room first, because the branch below, EditCustomizedData and
    // ClearRoom all read it.
    GetLockedProducts(std::nullopt);
    if (!_lockedFurniture.empty()) {
        // The customised entries must carry the locked positions before the request starts.
        EditCustomizedData();
        std::vector<std::shared_ptr<ProductObject>> keep;
        for (const auto& [record, furniture] : _lockedFurniture) keep.push_back(record);
        if (auto* rooms = RoomController::instance) rooms->ClearRoomExcept(keep);
        DoAutofurnish([this](const Archilogic::Furnishings& l, ProductPtr c) { PFPHelper(l, std::move(c)); }, nullptr);
    } else {
        size_t layouts = fr && fr->result ? fr->result->furnishings.size() : 0;
        // The index wraps at the end: with 3 layouts, 1 goes to 2 and 2 goes to 0. With no stored
        // layouts it becomes 0, and ClearRoom then makes a new request.
        ActiveGroupIndex = ActiveGroupIndex + 1 < layouts ? ActiveGroupIndex + 1 : 0;
    }
    OnShuffled.Raise(ActiveGroupIndex, _lockedFurniture.size());
    ClearRoom();

    // The control rests for 3 s: 1 s pressed in, 2 s held, 1 s back out.
    shuffleUsable = false;
    if (animator) animator->SetEnabled(true);
    engine::Transform* shape = shuffleButton ? &shuffleButton->transform() : nullptr;
    if (shape) {
        engine::Tweens::Vector3([shape](glm::vec3 v) { shape->SetLocalScale(v); }, shape->localScale(),
                                glm::vec3(0.95f), 1.0)
            .SetTarget(*this);
    }
    // Started even without an animator, since this routine is what makes the control usable again.
    StartCoroutine(TurnOffAnimator(animator, 2.f));
}

// Undoes the pressed look after the wait. The animator is held through a Ref and tested again at
// the end because it may be gone by then, and the button is looked up after the wait for the same
// reason. With 2 seconds passed in, the button grows back from second 2 to 3 and the next shuffle
// is allowed at 3.
engine::Routine RuderovER::TurnOffAnimator(engine::Animator* animator, float seconds) {
    engine::Ref<engine::Animator> held(animator);
    co_await engine::WaitForSeconds(seconds);
    engine::Transform* shape = shuffleButton ? &shuffleButton->transform() : nullptr;
    if (shape) {
        engine::Tweens::Vector3([shape](glm::vec3 v) { shape->SetLocalScale(v); }, shape->localScale(), glm::vec3(1.f),
                                1.0)
            .SetTarget(*this);
    }
    co_await engine::WaitForSeconds(1.f);
    shuffleUsable = true;
    if (held) held->SetEnabled(false);
}

// Sets the preferred series and refurnishes through ClearRoom. A given name is taken as it is;
// without one, the selector decides. A selector value outside the offered series changes nothing
// and raises no event.
void RuderovER::ChangeSeries(std::optional<std::string> series) {
    if (!series) {
        std::vector<const std::vector<ProductPtr>*> offered;
        // The selector counts only series with more than one product. With series of 3, 1 and 2
        // products, value 1 means the third one. This also guarantees that front() below has a
        // product to return.
        for (const auto& [name, products] : productSeries)
            if (products.size() > 1) offered.push_back(&products);
        int selected = productSeriesSelector ? productSeriesSelector->value() : 0;
        if (selected < 0 || static_cast<size_t>(selected) >= offered.size()) return;
        series = offered[static_cast<size_t>(selected)]->front()->ProductName;
    }
    // Stored before the event and before ClearRoom, which can start placing furniture straight
    // away.
    activeSeries = series;
    OnSeriesChanged.Raise(*activeSeries);
    ClearRoom();
}

// Rebuilds _lockedFurniture from the containers under RuderovERObjectParent, pairing each record
// with its description as furniture. The old list is dropped even when there is no parent. Sizes
// come from the asset's bounding box, or else from the record's offset.
void RuderovER::GetLockedProducts(std::optional<std::vector<double>> fakePosition) {
    _lockedFurniture.clear();
    if (!RuderovERObjectParent) return;
    // With a fake position the request is a suggestion's temporary room around one table: other locked
    // products stand outside it, and each would be sent as a second table at the same spot.
    auto* hub = TilkController::instance;
    ProductObjectContainer* suggestionTable =
        fakePosition && hub && hub->SmartSuggestionsController ? hub->SmartSuggestionsController->POC() : nullptr;
    for (auto* container : RuderovERObjectParent->gameObject().GetComponentsInChildren<ProductObjectContainer>()) {
        const auto& record = container->ProductObject();
        if (!record || !record->_locked) continue;
        if (suggestionTable && container != suggestionTable) continue;
        // The container's product, or the record's one for a container restored from a saved room.
        const auto& product = container->Product() ? container->Product() : record->ProductInformation;
        std::optional<AABB> box;
        if (product && product->LatestAsset)
            box = product->LatestAsset->GetProperty<AABB>(AssetInfo::AssetProperty::AABB);
        glm::vec3 offset = record->_ruderoverPosOffset;
        std::vector<double> fallback = FromZeltoTo3dioSize(offset.x, offset.z);
        if (box)
            Debug::Log()("Locked item AABB min: " + Vec({box->minX, box->minY, box->minZ}) +
                         " and max: " + Vec({box->maxX, box->maxY, box->maxZ}));
        engine::Transform& t = container->transform();
        Debug::Log()("rotation y: " + std::to_string(t.localEulerAngles().y));
        // The world yaw goes with the world position used below; the local angle is only logged.
        float yaw = t.eulerAngles().y;
        glm::vec3 world = t.position();
        // z is negated for the corner calculation and negated back in cornerPosition. For a
        // product at (2, 0, 3) with offset x 0.5, z -0.4 and yaw 90, the centre is (2, 0, -3), the
        // corner (1.5, 0, -2.6), the turned corner (1.6, 0, -3.5) and the result (1.6, 0, 3.5).
        glm::vec3 centre{world.x, world.y, -world.z};
        Debug::Log()("Upd pos: " + Vec(centre));
        glm::vec3 corner{centre.x - offset.x, centre.y, centre.z - offset.z};
        Debug::Log()("updatedPositionVecTopLeft; " + Vec(corner));
        glm::vec3 rotated = RotatePoint(corner, centre, yaw);
        Debug::Log()("newPointTopLeft; " + Vec(rotated));
        std::vector<double> cornerPosition{rotated.x, rotated.y, -rotated.z};
        const std::string& globalId =
            product && !product->GlobalProductId.empty() ? product->GlobalProductId : record->_globalProductID;
        bool round = std::find(_ssdRoundTables.begin(), _ssdRoundTables.end(), globalId) != _ssdRoundTables.end();
        Archilogic::Furniture f;
        f.targetCount = 1;
        if (round) {
            // Box values are divided by 1000, and the width is halved for the radius: x from -600
            // to 600 gives 0.6. std::abs makes the order of min and max irrelevant.
            double r = box ? std::abs(box->minX - box->maxX) / 1000.0 / 2 : fallback[0];
            double h = box ? std::abs(box->minY - box->maxY) / 1000.0 : fallback[1];
            f.type = "dining_table";
            f.position = cornerPosition;
            f.rotation = 0;
            f.shape = std::make_shared<Archilogic::Cylinder>(r, h, "cylinder");
        } else {
            double a = box ? std::abs(box->minX - box->maxX) / 1000.0 : fallback[0];
            double b = box ? std::abs(box->minZ - box->maxZ) / 1000.0 : fallback[1];
            // The fallback holds just two horizontal sizes, so a missing box leaves the height at
            // 1.0.
            double h = box ? std::abs(box->minY - box->maxY) / 1000.0 : 1.0;
            f.type = fakePosition ? "dining_table" : record->_ruderoverTag;
            f.position = fakePosition ? *fakePosition : cornerPosition;
            f.rotation = -yaw;
            f.shape = std::make_shared<Box>(a, b, h, "box");
        }
        _lockedFurniture.emplace_back(record, std::move(f));
    }
}

void RuderovER::EditCustomizedData() {
    // Each locked product takes its own entry: the first customised entry of its type that no other lock
    // took, or, for a further lock of a type already taken, a copy of that entry for one piece. The locked
    // entries go to the end of the list in the order of the locks.
    std::vector<Archilogic::Furniture> moved;
    // With a chair entry and a sofa entry for two pieces, two locked sofas give chair, sofa (still
    // two pieces) and a sofa copy for one. A further shuffle with the same locks finds both sofa
    // entries and adds no copy.
    for (const auto& lockedEntry : _lockedFurniture) {
        const auto& locked = lockedEntry.second;
        auto free = std::find_if(customizedFurnitureData.begin(), customizedFurnitureData.end(),
                                 [&](const auto& c) { return c.type == locked.type; });
        Archilogic::Furniture entry;
        if (free != customizedFurnitureData.end()) {
            // Copied before the erase, which invalidates the iterator.
            entry = *free;
            customizedFurnitureData.erase(free);
        } else {
            auto taken = std::find_if(moved.begin(), moved.end(), [&](const auto& c) { return c.type == locked.type; });
            if (taken == moved.end()) continue;  // no customised entry of its type: the service is not told
            entry = *taken;
            entry.targetCount = 1;
        }
        // Position, rotation, shape and customData are replaced; the entry's other fields stay as
        // customised.
        entry.position = locked.position;
        entry.rotation = locked.rotation;
        entry.shape = locked.shape;
        entry.customData = Archilogic::CustomData("testing");
        moved.push_back(std::move(entry));
    }
    for (auto& entry : moved) customizedFurnitureData.push_back(std::move(entry));
}

// The stored description is dropped in both directions. A newly locked product therefore joins
// _lockedFurniture at the next GetLockedProducts, with its position at that time.
void RuderovER::ToggleProductLocked(ProductObjectContainer* container) {
    if (!container) return;
    container->SetLocked(!container->IsLocked());
    DropLock(container);
}

void RuderovER::UnlockProduct(ProductObjectContainer* container) {
    if (!container) return;
    container->SetLocked(false);
    DropLock(container);
}

// Matches by record identity, not by product, so a second piece of the same product keeps its
// lock. A record that is not listed changes nothing.
void RuderovER::DropLock(ProductObjectContainer* container) {
    const auto& record = container->ProductObject();
    std::erase_if(_lockedFurniture, [&](const auto& entry) { return entry.first == record; });
}

// Switches between the furnished layout and the drawn room. shouldBeIn3d must change before the
// view does, because RuderovERMainView::Enter reads it and would otherwise send the user straight
// back to ThreeDView.
void RuderovER::Toggle3D() {
    auto floorMaterial = [this](const std::shared_ptr<engine::Material>& m) {
        if (!activeFloor || !m) return;
        // The renderer gets its own copy, so later changes to the floor's material leave the
        // stored one untouched.
        if (auto* renderer = activeFloor->GetComponent<engine::MeshRenderer>())
            renderer->sharedMaterials = {std::make_shared<engine::Material>(*m)};
    };
    if (IsMainView("ThreeDView")) {
        shouldBeIn3d = false;
        floorMaterial(floorMatOriginal);
        SwitchMainView("RuderovERMainView");
    } else {
        shouldBeIn3d = true;
        floorMaterial(floor3DMat);
        SwitchMainView("ThreeDView");
    }
}

}  // namespace zelto
