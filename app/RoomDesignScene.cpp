#include "app/RoomDesignScene.h"

#include "app/SceneItems.h"
#include "placement/ProductObjectContainer.h"
#include "catalogue/ApiV2.h"
#include "engine/LineRenderer.h"
#include "engine/MainThread.h"
#include "engine/Mesh.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/FiniteStateMachine.h"
#include "core/PressHandler.h"
#include "core/TweenUIAnimation.h"
#include "core/TilkController.h"
#include "engine/Camera.h"
#include "engine/LayerMask.h"
#include "engine/Physics.h"
#include "roomdesign/CustomizeableSlider.h"
#include "roomdesign/FurnishObj.h"
#include "roomdesign/RuderovER.h"
#include "roomdesign/RuderovERViews.h"
#include "roomdesign/RuderoverSlider.h"
#include "roomdesign/SmartSuggestionsController.h"
#include "roomdesign/WallPinMover.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Dropdown.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/Slider.h"
#include "ui/Text.h"

#include <glm/gtc/quaternion.hpp>

#include <cstdio>

namespace zelto::app {
namespace {

constexpr int kRoomDesignLayer = 14;
constexpr int kHiddenLayer = 15;

// A unit square in the x-y plane, from the origin or about it, drawn from both sides.
std::shared_ptr<engine::Mesh> UnitQuad(float from) {
    auto mesh = std::make_shared<engine::Mesh>();
    float to = from + 1;
    mesh->vertices = {{from, from, 0}, {to, from, 0}, {to, to, 0}, {from, to, 0}};
    mesh->subMeshes = {{0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}};
    mesh->RecalculateBounds();
    return mesh;
}

engine::GameObject& Face(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                         const std::shared_ptr<engine::Mesh>& quad, const std::shared_ptr<engine::Material>& look) {
    auto& face = scene.CreateGameObject(name, &parent);
    face.AddComponent<engine::MeshFilter>()->sharedMesh = quad;
    face.AddComponent<engine::MeshRenderer>()->sharedMaterials = {look};
    return face;
}

// A pin's model: a post with a flag at its top, crossed so that it shows from every side; `size` tall.
void PinModel(engine::Scene& scene, engine::Transform& pin, float size) {
    auto look = std::make_shared<engine::Material>("Standard", "RoomDesignCornerPin");
    look->SetMainColor({1.0f, 0.3f, 0.1f, 1});
    auto centred = UnitQuad(-0.5f);
    for (int turn = 0; turn < 2; ++turn) {
        glm::quat heading = glm::angleAxis(glm::radians(90.f * static_cast<float>(turn)), glm::vec3(0, 1, 0));
        auto& post = Face(scene, "Pin Post", pin, centred, look);
        post.transform().SetLocalPosition({0, size / 2, 0});
        post.transform().SetLocalRotation(heading);
        post.transform().SetLocalScale({size / 10, size, 1});
        auto& head = Face(scene, "Pin Head", pin, centred, look);
        head.transform().SetLocalPosition({0, size, 0});
        head.transform().SetLocalRotation(heading);
        head.transform().SetLocalScale({size / 3, size / 3, 1});
    }
}

// A step control of outlining: off screen until its step slides it in.
AnimationAndSound* StepButton(engine::Scene& scene, engine::Transform& canvas, RuderovER& room, const std::string& name,
                              glm::vec2 anchor, glm::vec2 position, std::function<void()> action) {
    auto& rt = Item(scene, name, canvas, anchor, position, {220, 120});
    rt.gameObject().AddComponent<ui::Image>()->color = {0.0f, 0.35f, 0.65f, 1};
    rt.gameObject().AddComponent<ui::Button>()->onClick.Bind(room, std::move(action));
    auto* look = rt.gameObject().AddComponent<ui::CanvasGroup>();
    auto* anim = rt.gameObject().AddComponent<AnimationAndSound>();
    anim->Animate = anim->ActivateCanvas = true;
    anim->OnScreenStart = false;
    anim->canvasCGItem = look;
    anim->OffScreenOffset = {0, -400, 0};
    anim->MoveInTime = anim->MoveOutTime = 0.25f;
    return anim;
}

// The drawn room's templates and parents, the step controls and the entry that opens the panel.
void AddOutlining(engine::Scene& scene, engine::Transform& canvas, RuderovER& room) {
    engine::LayerMask::SetLayerName(kRoomDesignLayer, "RuderovER");
    engine::LayerMask::SetLayerName(kHiddenLayer, "Hidden");
    auto quad = UnitQuad(0);
    auto wallLook = std::make_shared<engine::Material>("Standard", "RoomDesignWall");
    wallLook->SetMainColor({0.85f, 0.85f, 0.9f, 0.6f});
    room.wall3DMaterial = std::make_shared<engine::Material>("Standard", "RoomDesignWall3D");
    room.floor3DMat = std::make_shared<engine::Material>("Standard", "RoomDesignFloor3D");

    auto& root = room.transform();
    // Walls and pins stand where the corners were taken; the openings and the furnished products follow the
    // floor's height, which the room-design object takes on when the floor is found again.
    room.WallParent = &scene.CreateGameObject("Walls").transform();
    room.CornerPinsParent = &scene.CreateGameObject("Corner Pins").transform();
    room.OpeningsParent = &scene.CreateGameObject("Openings", &root).transform();
    room.RuderovERObjectParent = &scene.CreateGameObject("RuderovER Objects", &root).transform();

    // A wall: a unit face scaled to the wall's length and height, with a thin box on each side; the back
    // face is turned half a turn about x, which tells a hit on it.
    engine::Scene& assets = engine::Assets::Of(scene);  // the templates, outside the scene
    auto& wall = assets.CreateGameObject("Wall Template");
    wall.AddComponent<FurnishObj>();
    auto& front = Face(assets, "Front", wall.transform(), quad, wallLook);
    auto* frontBox = front.AddComponent<engine::BoxCollider>();
    frontBox->center = {0.5f, 0.5f, -0.011f};
    frontBox->size = {1, 1, 0.02f};
    auto& back = assets.CreateGameObject("Back", &wall.transform());
    back.transform().SetLocalRotation(glm::quat(0, 1, 0, 0));
    auto* backBox = back.AddComponent<engine::BoxCollider>();
    backBox->center = {0.5f, -0.5f, -0.011f};
    backBox->size = {1, 1, 0.02f};
    wall.SetActive(false);
    room.wallTemplate = &wall;

    // A window: its pane ("Quad", origin at the bottom-left corner) and its two corner handles.
    auto windowLook = std::make_shared<engine::Material>("Standard", "RoomDesignWindow");
    windowLook->SetMainColor({0.55f, 0.8f, 1.0f, 1});
    auto& window = assets.CreateGameObject("Window Template");
    window.AddComponent<FurnishObj>();
    window.AddComponent<Draggable>();
    auto* windowPart = window.AddComponent<RuderovERWindow>();
    auto& pane = Face(assets, "Quad", window.transform(), UnitQuad(-0.5f), windowLook);
    pane.transform().SetLocalPosition({0.5f, 0.5f, -0.03f});
    auto& blc = assets.CreateGameObject("BottomLeftCorner", &window.transform());
    blc.AddComponent<engine::LineRenderer>();
    auto& trcHolder = assets.CreateGameObject("TopRightHandle", &window.transform());
    trcHolder.transform().SetLocalPosition({0.75f, 0.75f, 0});
    auto& trc = assets.CreateGameObject("TopRightCorner", &trcHolder.transform());
    trc.transform().SetLocalPosition({0.2222222f, 0.2222222f, 0});
    trc.AddComponent<engine::LineRenderer>();
    windowPart->BottomLeftCorner = &blc;
    windowPart->TopRightCorner = &trc;
    window.SetActive(false);
    room.windowTemplate = &window;

    auto& pin = assets.CreateGameObject("Corner Pin Template");
    PinModel(assets, pin.transform(), 0.3f);
    pin.SetActive(false);
    room.CornerPin = &pin;
    room._solidLine = scene.CreateGameObject("Outline", &root).AddComponent<engine::LineRenderer>();
    room._dottedLine = scene.CreateGameObject("Outline Guide", &root).AddComponent<engine::LineRenderer>();
    room._dottedLine2 = scene.CreateGameObject("Outline Guide 2", &root).AddComponent<engine::LineRenderer>();

    auto hint = [&](const std::string& name) -> engine::GameObject& {
        auto& rt = Item(scene, name, canvas, {0.5f, 0.5f}, {0, -300}, {300, 300});
        rt.gameObject().AddComponent<ui::Image>()->color = {1, 1, 1, 0.5f};
        rt.gameObject().SetActive(false);
        return rt.gameObject();
    };
    room.wallHeightIcons = &hint("Wall Height Icons");
    room.bottomLeftWindowIndicator = &hint("Window Hint");
    room.loader = &hint("RoomDesign Loader");

    RuderovER* r = &room;
    room.nextStepButton =
        StepButton(scene, canvas, room, "RoomDesign Next", {1, 0}, {-150, 150}, [r] { r->NextStep(); });
    room._backButton =
        StepButton(scene, canvas, room, "RoomDesign Back", {0, 0}, {150, 150}, [r] { r->PreviousStep(); });
    room.cancelButton =
        StepButton(scene, canvas, room, "RoomDesign Cancel", {0, 1}, {150, -150}, [r] { r->Cancel(true); });
    room.retryButton = StepButton(scene, canvas, room, "RoomDesign Retry", {0.5f, 0}, {0, 150}, [r] { r->Retry(); });
    room.newWindowButton = StepButton(scene, canvas, room, "RoomDesign New Window", {0.5f, 0}, {0, 300},
                                      [r] { r->NewWindowButtonClick(); });

    // The entry of room design: it opens the customisation panel for the selected room type.
    // An AR button in the top row beside the bag's, so that it hides as little of the room as they do.
    auto& entry = Item(scene, "DesignAssistant", canvas, {1, 1}, {-230, -90}, {120, 120});
    entry.gameObject().AddComponent<ui::Image>()->color = {0.0f, 0.35f, 0.65f, 1};
    entry.gameObject().AddComponent<ui::Button>()->onClick.Bind(
        room, [r] { r->CustomizeLayout(r->RoomSelector ? r->RoomSelector->value() : 0); });
    room.DesignAssistant = &entry.gameObject();
    // It belongs to the AR screen, under the screens that open over it and under the black overlay that
    // the menu and the scans lay over the AR screen (only the shake view's own controls stay over that).
    for (engine::Transform* item : canvas.children())
        if (item->gameObject().name() == "Blur") {  // switched off until asked for: Find does not see it
            entry.SetSiblingIndex(item->GetSiblingIndex());
            break;
        }
    room._buttonBackground->onClick.Bind(room, [r] { r->EnterWallPlacement(); });
    // Outline taps reach room design through the screen-wide catcher of the placed products' touches.
    if (auto* hub = TilkController::instance ? TilkController::instance : scene.FindObjectOfType<TilkController>(true))
        room.rayCatcher = hub->_rayCatcherObject;

    room.random.seed(20260101u);  // the demo's draws repeat from run to run

    // The furnished room's controls: shuffle (its animator plays while it rests), the series drop-down
    // with a control that takes its next entry, and the 3D control. Locking goes through the long-press
    // menu.
    {
        engine::Animator* animator = nullptr;
        auto* shuffle = StepButton(scene, canvas, room, "RoomDesign Shuffle", {1, 0}, {-150, 450}, [] {});
        animator = shuffle->gameObject().AddComponent<engine::Animator>();
        animator->SetEnabled(false);
        shuffle->gameObject().GetComponent<ui::Button>()->onClick.Clear();
        shuffle->gameObject().GetComponent<ui::Button>()->onClick.Bind(room, [r, animator] { r->Shuffle(animator); });
        room.shuffleButton = shuffle;
        auto* seriesControl = StepButton(scene, canvas, room, "RoomDesign Series", {1, 0}, {-150, 600}, [] {});
        auto* selector = seriesControl->gameObject().AddComponent<ui::Dropdown>();
        room.productSeriesSelector = selector;
        seriesControl->gameObject().GetComponent<ui::Button>()->onClick.Clear();
        seriesControl->gameObject().GetComponent<ui::Button>()->onClick.Bind(room, [r, selector] {
            if (selector->options.empty()) return;
            selector->SetValue((selector->value() + 1) % static_cast<int>(selector->options.size()));
            r->ChangeSeries(std::nullopt);
        });
        auto* threeD = StepButton(scene, canvas, room, "RoomDesign 3D", {1, 0}, {-150, 900}, [r] { r->Toggle3D(); });
        room.floor3DMat = std::make_shared<engine::Material>("Standard", "RoomDesignFloor3D");
        // The furnished layout's views slide their controls in; the retry view its two step controls.
        if (auto* main = scene.FindObjectOfType<RuderovERMainView>(true))
            main->ToggleOnEnter = {shuffle, seriesControl, threeD};
        if (auto* three = scene.FindObjectOfType<ThreeDView>(true)) three->ToggleOnEnter = {threeD};
        if (auto* retry = scene.FindObjectOfType<RuderovERRetryView>(true)) {
            retry->RetryButton = room.retryButton;
            retry->CancelButton = room.cancelButton;
        }
    }
}

// The long-press menu over a furnished product (a long press on it opens the menu): its lock control
// locks or unlocks the product under the menu, its close control only fades the menu out.
void AddLongPressMenu(engine::Scene& scene, engine::Transform& canvas, RuderovER& room) {
    auto* view = scene.FindObjectOfType<LongPressView>(true);
    if (!view) return;
    auto& menu = Item(scene, "Long Press Menu", canvas, {0, 0}, {0, 0}, {360, 130});
    menu.SetPivot({0.5f, 0});
    menu.gameObject().AddComponent<ui::CanvasGroup>();
    view->longPressMenu = &menu.gameObject();
    LongPressView* v = view;
    RuderovER* r = &room;
    auto control = [&](const std::string& name, float x, std::function<void(engine::GameObject&)> action) {
        auto& rt = Item(scene, name, menu, {0.5f, 0.5f}, {x, 0}, {160, 110});
        rt.gameObject().AddComponent<ui::Image>()->color = {0.0f, 0.35f, 0.65f, 1};
        engine::GameObject* self = &rt.gameObject();
        rt.gameObject().AddComponent<ui::Button>()->onClick.Bind(*view, [self, action] { action(*self); });
        auto* fade = rt.gameObject().AddComponent<TweenUIAnimation>();
        fade->AnimationID = "WhenClicked";
        fade->AnimationsActivatedOn = TweenUIAnimation::ActivationType::CALLED_EXTERNALLY;
        fade->Time = 0.2f;
        fade->ScaleAnimation = true;
        fade->ScaleLoopType = TweenUIAnimation::LoopType::None;
        fade->ScaleTo = {0.9f, 0.9f};
    };
    // Back to the view the menu was opened from (the layout or the 3D view), as the menu fades out.
    auto back = [v](engine::GameObject& clicked) {
        auto* fsm = v->FSM();
        if (fsm && fsm->PreviousState) v->OnButtonClickGotoState(*fsm->PreviousState);
        v->OnButtonClickAnimateOut(clicked);
    };
    control("Lock Button", -90, [v, r, back](engine::GameObject& clicked) {
        // The furnished product the menu is held over: the one whose model is nearest that point.
        ProductObjectContainer* nearest = nullptr;
        float best = 0;
        if (r->RuderovERObjectParent)
            for (auto* c : r->RuderovERObjectParent->gameObject().GetComponentsInChildren<ProductObjectContainer>()) {
                float d = glm::length(c->transform().position() - v->lastHit);
                if (!nearest || d < best) nearest = c, best = d;
            }
        r->ToggleProductLocked(nearest);
        back(clicked);
    });
    control("Long Press Close", 90, back);
    menu.gameObject().SetActive(false);
}

// A faded control: its canvas group fades it in and out, and a press sends its group.
AnimationAndSound* FadedPress(engine::Scene& scene, engine::Transform& parent, const std::string& name,
                              BUTTONENUM group, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    auto& rt = Item(scene, name, parent, anchor, position, size);
    rt.gameObject().AddComponent<ui::Image>()->color = {0.0f, 0.35f, 0.65f, 1};
    auto* look = rt.gameObject().AddComponent<ui::CanvasGroup>();
    look->alpha = 0;
    auto* anim = rt.gameObject().AddComponent<AnimationAndSound>();
    anim->canvasCGItem = look;
    anim->blockRaycastsWhileOff = false;  // faded out, it lets touches through
    anim->FadeInTime = anim->FadeOutTime = 0.2f;
    anim->_bounceTime = 0.3f;
    anim->_bounceScale = {0.1f, 0.1f, 0};
    anim->scaleTime = 0.2f;
    anim->scaleFrom = {0.8f, 0.8f, 1};
    anim->scaleTo = {1, 1, 1};
    auto* handler = rt.gameObject().AddComponent<PressHandler>();
    handler->_group = group;
    handler->_anim = anim;
    handler->_canvasCGItem = look;
    handler->sender = handler;  // a chair tile is read by its object's name
    rt.gameObject().SetActive(false);
    return anim;
}

// Smart suggestions: the call-to-action beside the floating buttons, and the panel of three chair tiles
// (each with its thumbnail) over a background, with its close control.
void AddSmartSuggestions(engine::Scene& scene, engine::Transform& canvas) {
    auto& holder = scene.CreateGameObject("SmartSuggestions");
    auto* suggestions = holder.AddComponent<SmartSuggestionsController>();
    if (auto* hub = TilkController::instance ? TilkController::instance : scene.FindObjectOfType<TilkController>(true))
        hub->SmartSuggestionsController = suggestions;
    auto* cta = FadedPress(scene, canvas, "Smart Suggestion Button", BUTTONENUM::SHOWSMARTSUGGESTION, {0.5f, 0},
                           {0, 420}, {300, 120});
    if (auto* buttons = scene.FindObjectOfType<Buttons>(true)) buttons->_smartSuggestionButton = cta;

    auto& background = FullScreen(scene, "Smart Suggestion Background", canvas);
    background.gameObject().AddComponent<ui::Image>()->color = {0, 0, 0, 0.4f};
    auto* backgroundAnim = background.gameObject().AddComponent<AnimationAndSound>();
    backgroundAnim->Animate = true;
    backgroundAnim->OnScreenStart = false;
    backgroundAnim->MoveInTime = backgroundAnim->MoveOutTime = 0.01f;
    background.gameObject().SetActive(false);
    suggestions->backgroundAAS = backgroundAnim;

    auto& panel = Item(scene, "Smart Suggestion Panel", canvas, {0.5f, 0}, {0, 500}, {740, 320});
    panel.gameObject().AddComponent<ui::Image>()->color = {1, 1, 1, 1};
    auto* panelLook = panel.gameObject().AddComponent<ui::CanvasGroup>();
    panelLook->alpha = 0;
    panelLook->blocksRaycasts = false;
    auto* panelAnim = panel.gameObject().AddComponent<AnimationAndSound>();
    panelAnim->canvasCGItem = panelLook;
    panelAnim->blockRaycastsWhileOff = false;
    panelAnim->FadeInTime = panelAnim->FadeOutTime = 0.25f;
    // Awake from the start (faded out), so that the panel view's handlers on its fades are not reset.
    suggestions->_containerAAS = panelAnim;
    suggestions->_menuButtonAAS = FadedPress(scene, canvas, "Smart Suggestion Close", BUTTONENUM::CLOSESMARTSUGGESTION,
                                             {0.5f, 0}, {300, 720}, {100, 100});
    engine::Ref<AnimationAndSound>* tiles[] = {&suggestions->product1AAS, &suggestions->product2AAS,
                                               &suggestions->product3AAS};
    for (size_t i = 0; i < 3; ++i) {
        auto* tile = FadedPress(scene, panel, "Smart Suggestion Tile " + std::to_string(i + 1),
                                BUTTONENUM::PRODUCTSMARTSUGGESTION, {0.5f, 0.5f},
                                {(static_cast<float>(i) - 1.f) * 240.f, 0}, {220, 220});
        *tiles[i] = tile;
        suggestions->_productContainers[i] = &tile->gameObject();
        auto& thumb = Item(scene, "Thumbnail", tile->transform(), {0.5f, 0.5f}, {0, 0}, {190, 190});
        auto* image = thumb.gameObject().AddComponent<ui::Image>();
        image->raycastTarget = false;
        auto* thumbLook = thumb.gameObject().AddComponent<ui::CanvasGroup>();
        thumbLook->alpha = 0;
        auto* thumbAnim = thumb.gameObject().AddComponent<AnimationAndSound>();
        thumbAnim->canvasCGItem = thumbLook;
        thumbAnim->FadeInTime = thumbAnim->FadeOutTime = 0.2f;
        suggestions->_productImages[i] = image;
    }
}

std::string Metres(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// The outline as the user draws it, the request the furnishing service is sent, and where each furnished
// product stands once the layout has been placed.
void TraceOutlining(sim::Trace& trace, engine::ConnectionSet& connections) {
    connections += RuderovER::OnOutlineChanged.Subscribe([&trace] {
        auto* room = RuderovER::instance;
        if (!room) return;
        std::string corners;
        for (const auto& p : room->pts) corners += (corners.empty() ? "" : " ") + Metres(p.x) + "," + Metres(p.z);
        trace.Emit("roomdesign", {{"event", std::string("outline")},
                                  {"step", static_cast<int64_t>(room->StepNumber)},
                                  {"corners", corners},
                                  {"walls", static_cast<int64_t>(room->walls.size())},
                                  {"area", Metres(room->CurrentOutlineArea())},
                                  {"height", Metres(room->wallHeight)}});
    });
    connections += RuderovER::OnFurnishRequested.Subscribe([&trace](const std::string& body) {
        auto request = platform::FromJson<Archilogic::RequestObj<Archilogic::Params>>(body);
        if (!request) return;
        const auto& params = request.value()._params;
        std::string outline, openings, wanted, exclude;
        for (const auto& p : params.room.boundary.shape.points)
            if (p.size() == 2) outline += (outline.empty() ? "" : " ") + Metres(p[0]) + "," + Metres(p[1]);
        for (const auto& o : params.room.boundary.openings)
            openings += (openings.empty() ? "" : "; ") + o.type + " pos " + Metres(o.pos) + " l " + Metres(o.l) +
                        " y " + Metres(o.y) + " h " + Metres(o.h);
        for (const auto& f : params.furniture) {
            wanted += (wanted.empty() ? "" : ", ") + f.type + " " + std::to_string(f.targetCount);
            if (f.customData && !f.customData->locked.empty() && f.position.size() == 3)
                wanted +=
                    " locked at " + Metres(f.position[0]) + "," + Metres(f.position[2]) + " rot " + Metres(f.rotation);
        }
        if (params.template_)
            for (const auto& type : params.template_->exclude) exclude += (exclude.empty() ? "" : " ") + type;
        trace.Emit("roomdesign", {{"event", std::string("furnish request")},
                                  {"method", request.value().method},
                                  {"template", params.template_ ? params.template_->name : std::string()},
                                  {"exclude", exclude},
                                  {"outline", outline},
                                  {"h", Metres(params.room.boundary.shape.h)},
                                  {"openings", openings},
                                  {"furniture", wanted}});
    });
    connections += RuderovER::OnShuffled.Subscribe([&trace](unsigned layout, size_t locked) {
        trace.Emit("roomdesign", {{"event", std::string("shuffle")},
                                  {"layout", static_cast<int64_t>(layout)},
                                  {"locked", static_cast<int64_t>(locked)}});
    });
    connections += RuderovER::OnSeriesChanged.Subscribe([&trace](const std::string& series) {
        trace.Emit("roomdesign", {{"event", std::string("series")}, {"series", series}});
    });
    connections += SmartSuggestionsController::OnTilesShown.Subscribe(
        [&trace](const std::string& table, const std::vector<std::string>& chairs) {
            std::string list;
            for (const auto& c : chairs) list += (list.empty() ? "" : " ") + c;
            trace.Emit("roomdesign", {{"event", std::string("smart suggestions")}, {"table", table}, {"chairs", list}});
        });
    connections +=
        SmartSuggestionsController::OnSuggested.Subscribe([&trace](const std::string& table, const std::string& chair) {
            trace.Emit("roomdesign", {{"event", std::string("suggest")}, {"table", table}, {"chair", chair}});
        });
    connections += RuderovER::OnItemFurnished.Subscribe([&trace](engine::GameObject& placed) {
        auto* container = placed.GetComponent<ProductObjectContainer>();
        const auto& record = container ? container->ProductObject() : nullptr;
        if (!record) return;
        glm::vec3 p = record->_ruderoverWolrdPos;
        trace.Emit("roomdesign", {{"event", std::string("furnished")},
                                  {"product", record->_productID},
                                  {"item", record->_ruderoverTag},
                                  {"position", Metres(p.x) + ", " + Metres(p.y) + ", " + Metres(p.z)},
                                  {"yaw", Metres(placed.transform().eulerAngles().y)}});
    });
}

}  // namespace

void AddRoomDesign(engine::Scene& scene, engine::Transform& canvas) {
    auto* room = AddSingleton<RuderovER>(scene);

    auto& blur = FullScreen(scene, "RoomDesign Blur", canvas);
    blur.gameObject().AddComponent<ui::Image>();
    auto* blurGroup = blur.gameObject().AddComponent<ui::CanvasGroup>();
    blurGroup->alpha = 0;
    blur.gameObject().SetActive(false);
    room->_blur = blurGroup;

    auto& panel = Item(scene, "Customize Panel", canvas, {0.5f, 0.5f}, {0, 0}, {900, 1200});
    panel.gameObject().AddComponent<ui::Image>();
    auto& holder = Item(scene, "Customize Items", panel, {0.5f, 1}, {0, -500}, {860, 900});
    holder.gameObject().AddComponent<ui::VerticalLayoutGroup>();
    room->_customizeableItemsHolder = &holder.gameObject();

    // The row template: the row's data, its caption, and the inverted slider with its count.
    auto& row = Item(scene, "Customize Row", panel, {0.5f, 0.5f}, {0, 0}, {860, 120});
    auto* data = row.gameObject().AddComponent<CustomizeableSlider>();
    data->label = Item(scene, "Row Label", row, {0, 0.5f}, {200, 0}, {380, 100}).gameObject().AddComponent<ui::Text>();
    auto& sliderItem = Item(scene, "Row Slider", row, {1, 0.5f}, {-260, 0}, {360, 80});
    auto* slider = sliderItem.gameObject().AddComponent<ui::Slider>();
    auto* count = sliderItem.gameObject().AddComponent<RuderoverSlider>();
    count->maxSlider = slider;
    count->maxLabel =
        Item(scene, "Row Count", row, {1, 0.5f}, {-40, 0}, {60, 80}).gameObject().AddComponent<ui::Text>();
    count->cs = data;
    row.gameObject().SetActive(false);
    room->_sliderCustomizeableItem = &row.gameObject();

    auto& furnish = Item(scene, "Furnish Button", panel, {0.5f, 0}, {0, 100}, {600, 120});
    furnish.gameObject().AddComponent<ui::Image>();
    room->_buttonBackground = furnish.gameObject().AddComponent<ui::Button>();
    auto& selector = Item(scene, "Room Type Selector", panel, {0.5f, 1}, {0, -60}, {600, 100});
    auto* types = selector.gameObject().AddComponent<ui::Dropdown>();
    types->AddOptions(room->roomTypes);
    room->RoomSelector = types;
    // Choosing a room type opens the panel with that type's rows.
    types->onValueChanged.Bind(*room, [room](int roomType) { room->CustomizeLayout(roomType); });
    {
        // The panel slides in when a room type is chosen and out when outlining starts.
        auto* look = panel.gameObject().AddComponent<ui::CanvasGroup>();
        auto* anim = panel.gameObject().AddComponent<AnimationAndSound>();
        anim->Animate = anim->ActivateCanvas = true;
        anim->OnScreenStart = false;
        anim->canvasCGItem = look;
        anim->OffScreenOffset = {0, -1600, 0};
        anim->MoveInTime = anim->MoveOutTime = 0.3f;
        // Stays awake off screen, so that the rows made before it slides in report their counts.
        anim->deactivateOnOut = false;
        room->_panelAas = anim;
    }

    // The outline's floor (its mesh is rebuilt with every wall) and the corner pin with its guides.
    auto& floor = engine::Assets::Of(scene).CreateGameObject("RoomDesign Floor");
    floor.AddComponent<engine::MeshFilter>()->sharedMesh = std::make_shared<engine::Mesh>();
    floor.AddComponent<engine::MeshRenderer>();
    floor.SetActive(false);
    room->floorTemplate = &floor;
    room->floorMatOriginal = std::make_shared<engine::Material>("Standard", "RoomDesignFloor");

    auto& pin = scene.CreateGameObject("Wall Pin");
    // The pin under the cross-hair, smaller: it stands close in front of the phone.
    PinModel(scene, pin.transform(), 0.1f);
    auto* mover = pin.AddComponent<WallPinMover>();
    mover->dottedLine = pin.AddComponent<engine::LineRenderer>();
    mover->dottedLine2 =
        scene.CreateGameObject("Wall Pin Guide", &pin.transform()).AddComponent<engine::LineRenderer>();
    pin.SetActive(false);
    room->wallPin = mover;
    AddOutlining(scene, canvas, *room);
    AddSmartSuggestions(scene, canvas);
    AddLongPressMenu(scene, canvas, *room);
}

void TraceRoomDesign(sim::Trace& trace, engine::ConnectionSet& connections) {
    TraceOutlining(trace, connections);
    connections += ApiV2::OnLoadLangCharacterSet.Subscribe([&trace](bool loaded) {
        if (!loaded) return;
        // After the room-design component's own handler has filled its tables.
        engine::MainThread::Post([&trace] {
            auto* room = RuderovER::instance;
            if (!room) return;
            std::string types, dining;
            for (const auto& type : room->roomTypes) types += (types.empty() ? "" : " ") + type;
            for (const auto& [type, item] : room->_dictionariesArray[0]) {
                dining += (dining.empty() ? "" : ", ") + type + " " + std::to_string(item.defaulto);
            }
            trace.Emit("roomdesign", {{"event", std::string("room types")},
                                      {"types", types},
                                      {"dining", dining},
                                      {"label", room->_dictionariesArray[0].empty()
                                                    ? std::string()
                                                    : room->_dictionariesArray[0].front().second.labelText}});
        });
    });
}

}  // namespace zelto::app
