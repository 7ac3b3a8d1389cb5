#pragma once

// Room design: outlining a room and having it furnished. The scene singleton of the room-design mode.
// It keeps the room-type tables and the customisation panel that turns count sliders into the wanted
// furniture, leads the user through the numbered steps (corners, wall height, windows), builds the floor
// mesh of the outline with its orientation and area, sends the room to the furnishing service and places
// a catalogue product for every item of the first layout it answers (RuderovERFurnish.cpp). The steps are
// in RuderovEROutline.cpp, the windows in RuderovERWindows.cpp. Main thread.

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/Mesh.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "platform/Json.h"
#include "roomdesign/ArchilogicRecords.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Dropdown.h"

#include <glm/glm.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zelto {

class AnimationAndSound;
class ProductObject;
class ProductObjectContainer;
class CustomizeableSlider;
class FurnishObj;
class ProductModel;
class WallPinMover;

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
    static constexpr double kWindowHintSeconds = 2.0;  // the windows hint's animation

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
    std::shared_ptr<engine::Material> floor3DMat, wall3DMaterial;
    engine::Ref<engine::GameObject> CornerPin, wallTemplate, windowTemplate, doorTemplate, floorTemplate;
    engine::Ref<engine::Transform> CornerPinsParent, WallParent, OpeningsParent, RuderovERObjectParent;
    engine::Ref<WallPinMover> wallPin;
    engine::Ref<engine::LineRenderer> _solidLine, _dottedLine, _dottedLine2;
    engine::Ref<AnimationAndSound> nextStepButton, _backButton, cancelButton, retryButton, newWindowButton;
    engine::Ref<engine::GameObject> bottomLeftWindowIndicator, wallHeightIcons, _wallPinAnimation, loader, rayCatcher,
        DesignAssistant;
    // The windows hint's animation; it ends the hint step (NextStep) when it completes.
    engine::Tween bottomLeftWindowTween;
    float _wallPinAnimDelay = 0.5f;
    engine::Ref<AnimationAndSound> shuffleButton;
    engine::Ref<ui::Dropdown> productSeriesSelector;
    // The catalogue ids of the category table's rows per market kind (deployment data), in row order.
    std::vector<std::string> kyvCategoryIds, vuzCategoryIds;

    // ---- state ----
    static constexpr float MIN_FLOOR_SURFACE = 2.0f;
    // A height outside this range is no room; the service is never sent one.
    static constexpr float kMinWallHeight = 0.5f, kMaxWallHeight = 10.f;
    bool autofurnishModeActive = false;
    int StepNumber = 1;
    bool wallsAreClockwise = false;
    bool hasPlayedWallPinAnim = false;
    bool hasWelcomedToNewRoom = false;
    std::vector<std::string> roomTypes{"dining", "living", "dining_living", "bedroom", "home_office", "ss_table"};
    std::array<RoomTable, kRoomTypeCount> _dictionariesArray;
    std::vector<engine::Ref<CustomizeableSlider>> sliders;
    std::vector<engine::Ref<engine::GameObject>> sliderObjects;
    std::vector<Archilogic::Furniture> customizedFurnitureData;
    std::vector<glm::vec3> pts;  // the outline's corners in drawing order
    std::vector<glm::vec3> listPositions;
    std::optional<glm::vec3> pt1, pt2;
    std::vector<std::vector<glm::vec3>> closedLoops;
    std::vector<std::vector<double>> ptsV2;
    std::vector<std::shared_ptr<Archilogic::FloorWall>> walls;
    std::vector<Archilogic::Openings> windows;
    Archilogic::Openings opening;
    std::vector<engine::Ref<engine::GameObject>> floorMeshes;
    std::vector<engine::Ref<engine::GameObject>> _cornerPins;
    float wallHeight = 2.4f;
    float wallDraggingEasing = 0.01f;
    bool isDragging = false;
    glm::vec2 wallDraggingStartPos{0.f};
    bool isEven = true;

    // ---- furnishing ----
    struct MappingRow {
        std::vector<std::string> tags;
        std::string catalogueId;
    };
    using ProductPtr = std::shared_ptr<ProductModel>;
    std::vector<MappingRow> productCategoryMappings;
    std::map<std::string, std::string> WarningAndErrorTranslations;
    int maxFurnishingResults = 10;
    std::optional<Archilogic::ResponseObj<Archilogic::FurnishResult>> fr;
    unsigned ActiveGroupIndex = 0;
    std::map<std::string, std::vector<ProductPtr>> productSeries;
    std::optional<std::string> activeSeries;
    std::vector<std::string> _ssdHighArmrests, _ssdRoundTables;
    // Random draws among a row's candidates; a scene may fix the seed so that its runs repeat.
    std::mt19937 random{std::random_device{}()};
    // After a corner, a step change or a cancel: for the trace.
    static inline engine::Event<void()> OnOutlineChanged;
    // A furnished item's product placed (the container's object), for the trace.
    static inline engine::Event<void(engine::GameObject&)> OnItemFurnished;
    // A shuffle (the layout index then, the number of locked products) and a series chosen, for the trace.
    static inline engine::Event<void(unsigned, size_t)> OnShuffled;
    static inline engine::Event<void(const std::string&)> OnSeriesChanged;
    // The request body as posted, for the trace.
    static inline engine::Event<void(const std::string&)> OnFurnishRequested;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    void SetThisActive(bool active);
    // Starts outlining the floor: the scan first when it is not done, then the pin hint, then the steps.
    void EnterWallPlacement();
    void NextStep();
    void PreviousStep();
    void Retry();
    void Cancel(bool toLiveView);
    void NewWallPoint(glm::vec3 point);
    void AddWall(glm::vec3 start, glm::vec3 end);
    void HandleCloseLoop();
    void RemoveLastWallPoint();
    // Returns the main machine to the room-design step in progress.
    void HandleStepsAfterOnFocus();
    void OnUpdateAnchor(float lowestY);
    void StartDragWallHeight(glm::vec2 position);
    void ToggleFloor(bool active);
    void TurnWallsVisible(bool visible, const std::shared_ptr<engine::Material>& material);
    static void SetLayerRecursively(engine::GameObject& object, int layer);
    void Popup(const std::string& message, bool enqueue);
    void FromDottedToSolidLines();
    // The floor area of the current corners, square metres.
    float CurrentOutlineArea() const;

    // The screen point under which corners are taken.
    static glm::vec2 crossHairPosition();
    static glm::vec2 centerOfTheScreen();
    // Where the ray through a screen point meets the scanned floor.
    std::optional<glm::vec3> GroundPointAt(glm::vec2 screenPoint) const;
    struct WallHit {
        glm::vec3 point{0.f};
        std::shared_ptr<Archilogic::Wall> wall;  // in: kept when the hit object is no marked wall
        glm::vec3 planeNormal{0.f, 0.f, 1.f};
        engine::GameObject* object = nullptr;
    };
    // The nearest object of the "RuderovER" layer under a screen point.
    bool HitWallPoint(glm::vec2 screenPoint, WallHit& hit) const;

    // ---- windows ----
    engine::GameObject* PlaceObjectOnWall(bool isDoor, const engine::GameObject& objectTemplate, bool clampToGround,
                                          glm::vec2 screenPoint);
    engine::GameObject* PlaceWindow(std::optional<glm::vec2> screenPoint = std::nullopt);
    engine::GameObject* PlaceDoor();
    void NewWindowButtonClick();
    void RemoveLastWindow();
    void GetWindows();
    void DiscardFollowingWindows();

    // ---- furnishing ----
    void SetupMapping();
    using LayoutCallback = std::function<void(const Archilogic::Furnishings&, ProductPtr)>;
    void DoAutofurnish(LayoutCallback onSuccess, ProductPtr chosen);
    void DoAutofurnish(const std::vector<std::vector<double>>& floorPoints,
                       const std::vector<Archilogic::Furniture>& furniture,
                       std::function<void(Archilogic::ResponseObj<Archilogic::FurnishResult>)> onResult,
                       std::function<void(const std::string&)> onHttpError);
    std::vector<std::vector<double>> ConvertLastClosedLoopToV2();
    void PFPHelper(const Archilogic::Furnishings& layout, ProductPtr chosen);
    void ProcessProductResult(const Archilogic::Furniture* item, int id, bool randomDraw, ProductPtr chosen);
    void EnableLoaderAnimation();
    std::vector<ProductPtr> ProductsOfRow(const MappingRow& row) const;
    std::map<std::string, ProductPtr> SearchRuvoProducts(const std::string& text, int op) const;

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

    // ---- shuffle, series and locks ----
    // The locked products as fixed furniture, in the order found; a product's record is its key.
    std::vector<std::pair<std::shared_ptr<ProductObject>, Archilogic::Furniture>> _lockedFurniture;
    unsigned _oldActiveGroupIndex = 0;
    bool shouldBeIn3d = false;
    bool shuffleUsable = true;  // false while the shuffle control rests
    void ClearRoom();
    void Shuffle(engine::Animator* animator);
    void ChangeSeries(std::optional<std::string> series);
    bool HasLockedItem() const;
    void GetLockedProducts(std::optional<std::vector<double>> fakePosition);
    void EditCustomizedData();
    void ToggleProductLocked(ProductObjectContainer* container);
    void UnlockProduct(ProductObjectContainer* container);
    void Toggle3D();
    static glm::vec3 RotatePoint(glm::vec3 p1, glm::vec3 p2, float angle);
    static std::vector<double> FromZeltoTo3dioSize(float a, float b);
    engine::Routine TurnOffAnimator(engine::Animator* animator, float seconds);

    // ---- floor ----
    void UpdateFloorMesh(engine::Mesh& mesh);
    float GetActiveFloorSurfaceArea() const;

    // A screen touch (the AR camera's ray through it) for the outlining flow, which acts by its step.
    void OnScreenTouch(const engine::Ray& ray);

private:
    void BlurUpdate(float value);
    void BlurComplete();
    static void SwitchMainView(const char* view);
    static bool IsMainView(const char* view);
    void StartScanFirst(std::function<void()> afterScan);
    void BeginOutlining();
    void CloseOutline();
    void DragWallHeight();
    void SetWallHeight(float height);
    void TouchInWindowStep();
    engine::Routine ContinuousWindowPlacement();
    engine::Routine DelayedPinHint();
    engine::Routine OnFocusRuderover();
    engine::Routine PlaceFurnishProducts(Archilogic::Furnishings layout, ProductPtr chosen);
    void OnFurnishReply(Archilogic::ResponseObj<Archilogic::FurnishResult> reply, bool chosen);
    void OnFurnishHttpError(bool chosen);
    void LeaveForRetryOrLive(bool chosen);
    // Hides the loader, and cancels its delayed showing when the reply came first.
    void HideLoader();
    std::vector<FurnishObj*> Markers() const;
    static void DestroyNow(engine::GameObject& object);
    void DropLock(ProductObjectContainer* container);
    static void Slide(const engine::Ref<AnimationAndSound>& control, bool in);

    engine::Connection languageLoaded_, anchorUpdated_, secondPart_;
    engine::Tween blurTween_;
    engine::Tween pendingLoader_;
};

}  // namespace zelto
