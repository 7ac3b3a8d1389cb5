/*
 * Turns the room types' count tables into slider rows and reads those rows back as the list of
 * wanted furniture; it also builds the floor mesh and measures it. Awake subscribes to the
 * language event, and a successful load fills the tables, because labels are stored already
 * translated. CustomizeLayout opens the panel from the tables, and the two GetUpdated methods
 * later rebuild customizedFurnitureData from the live rows. UpdateFloorMesh decides
 * wallsAreClockwise while triangulating the outline. Callbacks hold a Ref to the component and
 * test it, since they may fire after it is gone.
 */
#include "roomdesign/RuderovER.h"

#include "ar/ScanningController.h"
#include "ar/Travlox.h"
#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "core/AnimationAndSound.h"
#include "core/Debug.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Instantiate.h"
#include "engine/LayerMask.h"
#include "engine/Scene.h"
#include "roomdesign/CustomizeableSlider.h"
#include "roomdesign/EarClipper.h"
#include "roomdesign/FurnishingCatalogue.h"
#include "roomdesign/RuderoverSlider.h"

#include <glm/gtc/epsilon.hpp>

#include <cmath>

namespace zelto {
namespace {

// Holds the label's translation key, not its text, so the table can be built once and translated
// again on each language load.
struct Row {
    const char* type;
    const char* labelKey;
    int min, max, defaulto;
};

// The room types' adjustable counts, by the index of the type in roomTypes.
const std::vector<std::vector<Row>>& RoomRows() {
    // The order must match roomTypes and the outer size must stay at least kRoomTypeCount, since
    // FillRoomProperties indexes it without a check. The last type differs from the rest: its
    // table count starts at 1, and its sideboard and shelf have the range 0 to 0, so they cannot
    // be raised.
    static const std::vector<std::vector<Row>> rows{
        {{"dining_table", "roomsets_furniture_9", 0, 3, 1},
         {"dining_chair", "roomsets_furniture_10", 0, 7, 4},
         {"sideboard", "roomsets_furniture_4", 0, 3, 0},
         {"shelf", "roomsets_furniture_6", 0, 3, 0}},
        {{"sofa", "roomsets_furniture_1", 0, 3, 1},
         {"coffee_table", "roomsets_furniture_2", 0, 3, 1},
         {"armchair", "roomsets_furniture_3", 0, 3, 1},
         {"sideboard", "roomsets_furniture_4", 0, 3, 0},
         {"shelf", "roomsets_furniture_6", 0, 3, 0},
         {"free_standing_lamp", "roomsets_furniture_7", 0, 3, 1}},
        {{"sofa", "roomsets_furniture_1", 0, 3, 1},
         {"coffee_table", "roomsets_furniture_2", 0, 3, 1},
         {"armchair", "roomsets_furniture_3", 0, 3, 0},
         {"sideboard", "roomsets_furniture_4", 0, 3, 0},
         {"free_standing_lamp", "roomsets_furniture_7", 0, 3, 1},
         {"dining_table", "roomsets_furniture_9", 0, 3, 1},
         {"dining_chair", "roomsets_furniture_10", 0, 7, 4},
         {"shelf", "roomsets_furniture_6", 0, 3, 0}},
        {{"bed", "roomsets_furniture_13", 0, 3, 1},
         {"nightstand", "roomsets_furniture_14", 0, 3, 1},
         {"wardrobe", "roomsets_furniture_15", 0, 3, 1},
         {"armchair", "roomsets_furniture_3", 0, 3, 0},
         {"task_table", "roomsets_furniture_16", 0, 3, 0},
         {"task_chair", "roomsets_furniture_17", 0, 3, 0}},
        {{"task_table", "roomsets_furniture_16", 0, 3, 1},
         {"task_chair", "roomsets_furniture_17", 0, 3, 1},
         {"sideboard", "roomsets_furniture_4", 0, 3, 0},
         {"shelf", "roomsets_furniture_6", 0, 3, 1},
         {"sofa", "roomsets_furniture_1", 0, 3, 0}},
        {{"dining_table", "roomsets_furniture_9", 1, 2, 1},
         {"dining_chair", "roomsets_furniture_10", 0, 7, 4},
         {"sideboard", "roomsets_furniture_4", 0, 0, 0},
         {"shelf", "roomsets_furniture_6", 0, 0, 0}},
    };
    return rows;
}

// Without a language controller the key itself is returned behind a marker, so an untranslated
// label shows up on screen instead of being blank.
std::string Translate(const std::string& key) {
    auto* language = LanguageController::Instance();
    return language ? language->GetTranslation(key) : "#MISSING#" + key;
}

}  // namespace

void RuderovER::Awake() {
    // The first instance to wake keeps the singleton; OnDestroy clears it only for that same
    // instance, so destroying a duplicate leaves the pointer intact.
    if (!instance) instance = this;
    // The catalogue's categories are deployment data; a scene may have set its own.
    if (kyvCategoryIds.empty() && vuzCategoryIds.empty()) {
        auto catalogue = FurnishingCatalogue::Load();
        kyvCategoryIds = std::move(catalogue.KYV.Categories);
        vuzCategoryIds = std::move(catalogue.VUZ.Categories);
    }
    engine::Ref<RuderovER> self(this);
    languageLoaded_ = ApiV2::OnLoadLangCharacterSet.Subscribe([self](bool loaded) {
        if (self) self->FillRoomProperties(loaded);
    });
}

void RuderovER::Start() {
    engine::Ref<RuderovER> self(this);
    anchorUpdated_ = ScanningController::OnUpdateAnchor.Subscribe([self](float lowestY) {
        if (self) self->OnUpdateAnchor(lowestY);
    });
    secondPart_ = ApiV2::OnFinishedSecondPart.Subscribe([self] {
        if (self) self->SetupMapping();
    });
}

void RuderovER::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Integer division drops the odd pixel before the conversion: a 1081 by 1920 screen gives (540,
// 480), while centerOfTheScreen gives (540, 960).
glm::vec2 RuderovER::crossHairPosition() {
    return {static_cast<float>(engine::Screen::width / 2), static_cast<float>(engine::Screen::height / 4)};
}

glm::vec2 RuderovER::centerOfTheScreen() {
    return {static_cast<float>(engine::Screen::width / 2), static_cast<float>(engine::Screen::height / 2)};
}

// Empty when there is no AR session object or the ray meets no plane, so callers must test the
// result before using it.
std::optional<glm::vec3> RuderovER::GroundPointAt(glm::vec2 screenPoint) const {
    auto* ar = Travlox::Instance;
    glm::vec3 point{0.f};
    // The floor reaches past the scanned part of it: a room is outlined from where the user stands.
    if (!ar || !ar->HitTestPoint(screenPoint, point, Travlox::HitFilterType::InfinitePlane)) return std::nullopt;
    return point;
}

// ---- room types and the customisation panel ----

void RuderovER::FillRoomProperties(bool loaded) {
    if (!loaded) return;
    // The event can fire again, for instance with another language; without clearing first, each
    // load would append a second set of rows.
    ClearRoomsetsProperties();
    const auto& rows = RoomRows();
    for (size_t i = 0; i < kRoomTypeCount; ++i) {
        for (const Row& row : rows[i]) {
            _dictionariesArray[i].emplace_back(
                row.type, CustomizeableRoomItem{row.min, row.max, Translate(row.labelKey), row.defaulto});
        }
    }
}

void RuderovER::ClearRoomsetsProperties() {
    for (auto& table : _dictionariesArray) table.clear();
}

// Resets what the last customised room left behind, then rebuilds the rows. The old row objects
// are destroyed before ClearSliders drops the references to them, and both happen before
// AddSliderData adds the new type's rows.
void RuderovER::CustomizeLayout(int roomType) {
    EnableHiddenLayer();
    ToggleBlur(true, true);
    if (UIController::instance) UIController::instance->CloseAllViews();
    customizedFurnitureData = {};
    hasPlayedWallPinAnim = false;
    hasWelcomedToNewRoom = false;
    if (_customizeableItemsHolder) {
        for (engine::Transform* child : _customizeableItemsHolder->transform().children()) {
            child->gameObject().scene().Destroy(child->gameObject());
        }
    }
    ClearSliders();
    if (RoomSelector) RoomSelector->SetValue(roomType);
    AddSliderData(roomType);
    if (_panelAas) _panelAas->AnimateIn();
}

void RuderovER::AddSliderData(int n) {
    // The negative test comes first because the cast would turn -1 into a huge index. With six
    // room types, 0 to 5 pass and 6 is refused.
    if (n < 0 || static_cast<size_t>(n) >= kRoomTypeCount || !_sliderCustomizeableItem || !_customizeableItemsHolder) {
        return;
    }
    for (const auto& [type, item] : _dictionariesArray[static_cast<size_t>(n)]) {
        engine::GameObject& row =
            engine::Instantiate(*_sliderCustomizeableItem, &_customizeableItemsHolder->transform());
        row.SetActive(true);
        sliderObjects.emplace_back(&row);
        if (auto* cs = row.GetComponent<CustomizeableSlider>()) {
            if (cs->label) cs->label->text = item.labelText;
            cs->itemId = type;
            // The row starts at the full range; the slider's report below brings selectedMax down
            // to the default count.
            cs->selectedMin = item.min;
            cs->selectedMax = item.max;
            sliders.emplace_back(cs);
        }
        for (auto* slider : row.GetComponentsInChildren<RuderoverSlider>(true)) {
            slider->itemId = type;
            if (!slider->maxSlider) continue;
            slider->maxSlider->minValue = static_cast<float>(item.min);
            slider->maxSlider->maxValue = static_cast<float>(item.max);
            // Setting the value makes the slider report the count to its row; a value it already holds
            // reports nothing, so the row is told directly too.
            float value = static_cast<float>(item.max - item.defaulto);
            if (slider->maxSlider->value() == value) {
                slider->UpdateSliderValueMax();
            } else {
                slider->maxSlider->SetValue(value);
            }
        }
    }
}

// Forgets the row components without destroying their objects; AllSlidersCombined then sums only
// rows added afterwards.
void RuderovER::ClearSliders() {
    sliders.clear();
}

void RuderovER::ClearSliderObjects() {
    for (auto& object : sliderObjects) {
        if (!object) continue;
        object->SetActive(false);
        object->scene().Destroy(*object);
    }
    sliderObjects = {};
}

// Lets the user furnish only when at least one item is wanted: if every count is 0 the button is
// disabled. Rows already destroyed are skipped.
void RuderovER::AllSlidersCombined() {
    int total = 0;
    for (const auto& slider : sliders) {
        if (slider) total += slider->selectedMax;
    }
    if (_buttonBackground) _buttonBackground->interactable = total != 0;
}

// Two state switches are requested in turn, LiveView and then BrowseView, so BrowseView is the
// last one asked for.
void RuderovER::CloseCustomizeableLayout() {
    ToggleBlur(false, false);
    if (_panelAas) _panelAas->AnimateOut();
    SwitchMainView("LiveView");
    SwitchMainView("BrowseView");
}

// Rebuilds the list from scratch out of the rows under the holder, so calling it twice does not
// double the furniture. Without a holder the list ends up empty.
void RuderovER::GetUpdatedData() {
    customizedFurnitureData = {};
    if (!_customizeableItemsHolder) return;
    for (auto* row : _customizeableItemsHolder->GetComponentsInChildren<CustomizeableSlider>()) {
        FillCustomizedData(row->itemId, 0, row->selectedMax, std::nullopt);
    }
}

// The minimum is accepted but ignored; only the maximum, which is the count chosen on the slider,
// goes into the record.
void RuderovER::FillCustomizedData(const std::string& type, int, int max, std::optional<std::vector<double>> position) {
    customizedFurnitureData.push_back(Archilogic::Furniture1(type, max, std::move(position)));
}

void RuderovER::GetUpdatedDataSmartSuggestions(glm::vec3 tableSize,
                                               const std::optional<std::pair<glm::vec3, glm::vec3>>& chairBox,
                                               const std::string& chairGlobalId) {
    std::shared_ptr<ShapeInfo> footprint;
    if (chairBox) {
        // The box is in millimetres and the footprint in metres: a chair 450 wide and 500 deep
        // becomes 0.45 by 0.5. Height (y) is not used.
        footprint = std::make_shared<Box>((chairBox->second.x - chairBox->first.x) / 1000.0,
                                          (chairBox->second.z - chairBox->first.z) / 1000.0, 1.0, "box");
    } else {
        footprint = std::make_shared<Box>(0.45, 0.512, 1.0, "box");
        Debug::LogError()("We guessed the shape of: " + chairGlobalId);
    }
    Archilogic::CustomData shared;
    customizedFurnitureData = {};
    if (!_customizeableItemsHolder) return;
    // Both sides must be at most 0.9 m: a 0.8 by 0.8 table counts as small, a 0.8 by 1.2 table
    // does not.
    bool smallTable = tableSize.x <= 0.9f && tableSize.z <= 0.9f;
    for (auto* row : _customizeableItemsHolder->GetComponentsInChildren<CustomizeableSlider>()) {
        // Overrides the chosen chair count, and writes it into the row itself, so the 2 is still
        // there when the row is read again.
        if (smallTable && row->itemId == "dining_chair") row->selectedMax = 2;
        FillCustomizedDataSmartSuggestions(row->itemId, 0, row->selectedMax, std::nullopt, 0.0, footprint, shared);
    }
}

void RuderovER::FillCustomizedDataSmartSuggestions(const std::string& type, int, int max,
                                                   std::optional<std::vector<double>> position,
                                                   std::optional<double> rotation, std::shared_ptr<ShapeInfo> shape,
                                                   std::optional<Archilogic::CustomData> customData) {
    customizedFurnitureData.push_back(
        Archilogic::Furniture1(type, max, std::move(position), rotation, std::move(shape), std::move(customData)));
}

// Fades the blur from its present alpha, so reversing a half-finished fade does not jump. The
// object is activated before a fade in, but on the way out it stays active until BlurComplete;
// `blocking` is applied only when fading in.
void RuderovER::ToggleBlur(bool active, bool blocking) {
    if (!_blur) return;
    if (active) {
        _blur->gameObject().SetActive(true);
        _blur->blocksRaycasts = blocking;
    }
    // Old tweens must be killed before the new one starts, or two of them would write the alpha at
    // once and an earlier completion could switch the object off.
    blurTween_.Kill();
    engine::Tweens::Kill(*this);
    engine::Ref<RuderovER> self(this);
    blurTween_ = engine::Tweens::Float(
                     [self](float value) {
                         if (self) self->BlurUpdate(value);
                     },
                     _blur->alpha, active ? 1.f : 0.f, kBlurSeconds)
                     .SetTarget(*this)
                     .OnComplete([self] {
                         if (self) self->BlurComplete();
                     });
}

void RuderovER::BlurUpdate(float value) {
    if (_blur) _blur->alpha = value;
}

void RuderovER::BlurComplete() {
    // A fade ends at 0 or 1, so the halfway test tells which direction has finished; only a
    // finished fade out deactivates the object.
    if (_blur && _blur->alpha < 0.5f) _blur->gameObject().SetActive(false);
}

void RuderovER::EnableHiddenLayer() {
    auto* ar = Travlox::Instance;
    int layer = engine::LayerMask::NameToLayer("Hidden");
    if (!ar || !ar->Camera || layer < 0) return;
    // Clears the layer's bit so that the AR camera stops drawing objects on it; layer 9, for
    // example, clears the bit of value 512. The check above keeps a negative layer out of the
    // shift.
    ar->Camera->cullingMask &= ~(1u << static_cast<unsigned>(layer));
}

void RuderovER::SwitchMainView(const char* view) {
    auto* hub = TilkController::instance;
    if (hub && hub->FSM) hub->FSM->SwitchState(view);
}

bool RuderovER::IsMainView(const char* view) {
    auto* hub = TilkController::instance;
    return hub && hub->FSM && hub->FSM->IsCurrentState(view);
}

// ---- floor ----

void RuderovER::UpdateFloorMesh(engine::Mesh& mesh) {
    std::vector<glm::vec3> input;
    std::vector<Vector2z> corners;
    for (const auto& p : pts) {
        input.emplace_back(p.x, 0.f, p.z);
        corners.emplace_back(p);
    }
    // The outline may have been drawn in either direction, so both are triangulated and the one
    // yielding at least as many indices wins. A simple outline of 5 corners needs 3 triangles, or
    // 9 indices.
    std::vector<int> forward = EarClipper::Triangulate(corners);
    std::vector<int> reversed = EarClipper::Triangulate(EarClipper::Reverse(corners));
    // When the forward result is empty or not whole triangles, the mesh and wallsAreClockwise keep
    // their previous values and only the log lines below run.
    if (!forward.empty() && forward.size() % 3 == 0) {
        wallsAreClockwise = forward.size() >= reversed.size();
        if (activeFloor) activeFloor->SetActive(true);
        auto* hub = TilkController::instance;
        if (hub && hub->FSM && hub->FSM->IsCurrentState("RuderovERMainView") && ChatController::instance) {
            ChatController::instance->CreateNewPopup(Translate("roomsets_corner_done") + ":EXTIMED", POPUPTYPE::NONE,
                                                     false, nullptr);
        }
        // Triangle indices refer to the corner order they were computed from, so the vertices must
        // be reversed together with the triangles; mixing the two would join the wrong corners.
        mesh.vertices = wallsAreClockwise ? input : EarClipper::Reverse(input);
        const std::vector<int>& triangles = wallsAreClockwise ? forward : reversed;
        mesh.normals.clear();
        mesh.subMeshes = {std::vector<uint32_t>(triangles.begin(), triangles.end())};
        mesh.RecalculateBounds();
        mesh.uv.clear();
        // Floor coordinates serve directly as texture coordinates: a corner at x 2, z 3 gets (2,
        // 3), so the pattern keeps its scale in a larger room instead of stretching.
        for (const auto& v : mesh.vertices) mesh.uv.emplace_back(v.x, v.z);
        if (activeFloor && floorMatOriginal) {
            if (auto* renderer = activeFloor->GetComponent<engine::MeshRenderer>()) {
                // A copy of the material is assigned, so later changes to this floor's material
                // leave floorMatOriginal untouched.
                renderer->sharedMaterials = {std::make_shared<engine::Material>(*floorMatOriginal)};
            }
        }
    }
    Debug::Log()("Indices: " + std::to_string(forward.size()));
    Debug::Log()("Reversed: " + std::to_string(reversed.size()));
}

// Sums the triangles of the first submesh in the mesh's own space, without the object's scale.
// Returns 0 when there is no floor, filter, mesh or submesh.
float RuderovER::GetActiveFloorSurfaceArea() const {
    if (!activeFloor) {
        Debug::Log()("activeFloor is null");
        return 0;
    }
    auto* filter = activeFloor->GetComponent<engine::MeshFilter>();
    if (!filter || !filter->sharedMesh || filter->sharedMesh->subMeshes.empty()) return 0;
    const engine::Mesh& mesh = *filter->sharedMesh;
    const auto& t = mesh.subMeshes[0];
    float area = 0;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        glm::vec3 A = mesh.vertices.at(t[k]), B = mesh.vertices.at(t[k + 1]), C = mesh.vertices.at(t[k + 2]);
        // Half the cross product's length is a triangle's area, whatever its winding. Corners
        // (0,0,0), (4,0,0) and (0,0,3) give a length of 12 and so an area of 6.
        area += 0.5f * glm::length(glm::cross(A - C, B - C));
    }
    return area;
}

}  // namespace zelto
