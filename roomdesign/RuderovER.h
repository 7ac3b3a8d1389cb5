#pragma once

// Room design: outlining a room and having it furnished. The scene singleton of the room-design mode.
// It keeps the room-type tables and the customisation panel that turns count sliders into the wanted
// furniture, builds the floor mesh of the outline with its orientation and area, and reads the
// furnishing service's footprints (ShapeInfoConverter). The outlining steps and the placing of furnished
// products come with room design. Main thread.

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/Tween.h"
#include "platform/Json.h"
#include "roomdesign/ArchilogicRecords.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Dropdown.h"

#include <glm/glm.hpp>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <optional>

namespace zelto {

class AnimationAndSound;
class CustomizeableSlider;

// One adjustable furniture count of a room type.
struct CustomizeableRoomItem {
    int min = 0;
    int max = 0;
    std::string labelText;  // already translated
    int defaulto = 0;
};

class RuderovER : public engine::Behaviour {
    ENGINE_COMPONENT(RuderovER)

public:
    // Reads a footprint by its "type"; never writes.
    struct ShapeInfoConverter {
        static bool ReadJson(platform::JsonValue v, std::shared_ptr<ShapeInfo>& out, platform::JsonReadError& err);
        static engine::Result<void> WriteJson();
    };

    using RoomTable = std::vector<std::pair<std::string, CustomizeableRoomItem>>;
    static constexpr size_t kRoomTypeCount = 6;
    static constexpr double kBlurSeconds = 0.75;

    static inline RuderovER* instance = nullptr;

    // ---- scene settings ----
    engine::Ref<engine::GameObject> _sliderCustomizeableItem;  // the row template
    engine::Ref<engine::GameObject> _customizeableItemsHolder;
    engine::Ref<AnimationAndSound> _panelAas;
    engine::Ref<ui::CanvasGroup> _blur;
    engine::Ref<ui::Button> _buttonBackground;  // the furnish control
    engine::Ref<ui::Dropdown> RoomSelector;
    engine::Ref<engine::GameObject> activeFloor;
    std::shared_ptr<engine::Material> floorMatOriginal;

    // ---- state ----
    bool autofurnishModeActive = false;
    int StepNumber = 0;
    bool wallsAreClockwise = false;
    bool hasPlayedWallPinAnim = false;
    bool hasWelcomedToNewRoom = false;
    std::vector<std::string> roomTypes{"dining", "living", "dining_living", "bedroom", "home_office", "ss_table"};
    std::array<RoomTable, kRoomTypeCount> _dictionariesArray;
    std::vector<engine::Ref<CustomizeableSlider>> sliders;
    std::vector<engine::Ref<engine::GameObject>> sliderObjects;
    std::vector<Archilogic::Furniture> customizedFurnitureData;
    std::vector<glm::vec3> pts;  // the outline's corners in drawing order

    void Awake() override;
    void OnDestroy() override;

    void Cancel(bool) { autofurnishModeActive = false; }
    // Returns the main machine to the room-design step in progress. First form: the steps come with room
    // design.
    void HandleStepsAfterOnFocus() {}

    // Starts outlining the floor. First form: the mode and the first step, with the wanted furniture
    // taken from the panel; the outlining steps come with room design.
    void EnterWallPlacement();

    // The screen point under which corners are taken.
    static glm::vec2 crossHairPosition();
    // Where the ray through a screen point meets the scanned floor.
    std::optional<glm::vec3> GroundPointAt(glm::vec2 screenPoint) const;

    // ---- room types and the customisation panel ----
    void FillRoomProperties(bool loaded);
    void ClearRoomsetsProperties();
    void CustomizeLayout(int roomType);
    void AddSliderData(int roomType);
    void ClearSliders();
    void ClearSliderObjects();
    void AllSlidersCombined();
    void CloseCustomizeableLayout();
    void GetUpdatedData();
    void FillCustomizedData(const std::string& type, int min, int max, std::optional<std::vector<double>> position);
    // `tableSize` in metres (the table's AABB size); `chairBox` the chair's bounding box in millimetres
    // (min, max), none when it has none.
    void GetUpdatedDataSmartSuggestions(glm::vec3 tableSize,
                                        const std::optional<std::pair<glm::vec3, glm::vec3>>& chairBox,
                                        const std::string& chairGlobalId);
    void FillCustomizedDataSmartSuggestions(const std::string& type, int min, int max,
                                            std::optional<std::vector<double>> position, std::optional<double> rotation,
                                            std::shared_ptr<ShapeInfo> shape,
                                            std::optional<Archilogic::CustomData> customData);
    void ToggleBlur(bool active, bool blocking);
    void EnableHiddenLayer();

    // ---- floor ----
    void UpdateFloorMesh(engine::Mesh& mesh);
    float GetActiveFloorSurfaceArea() const;

    // A screen touch (the AR camera's ray through it) for the outlining flow, which acts by its step.
    // First form: the touch is kept; the steps come with room design.
    void OnScreenTouch(const engine::Ray& ray) { lastTouch = ray; }
    std::optional<engine::Ray> lastTouch;

private:
    void BlurUpdate(float value);
    void BlurComplete();
    static void SwitchMainView(const char* view);

    engine::Connection languageLoaded_;
    engine::Tween blurTween_;
};

}  // namespace zelto
