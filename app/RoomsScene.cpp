/*
 * Builds the saved-rooms part of the AR scene in code: it creates the objects, fills in the
 * references between them and binds their callbacks. AddSavedRooms is the way in; it adds the room
 * controller and the relocalising views, runs AddSaveFlow and AddGallery, and ends by giving the
 * hub a template for the group handle. Views go on the state machine's object and visible panels
 * on the canvas, while tiles to be copied are kept as inactive templates. Button callbacks hold a
 * Ref to their controller and test it before use. TraceRooms touches no scene object: it
 * subscribes to the controllers' static events and writes a trace line for each one.
 */
#include "app/RoomsScene.h"

#include "app/SceneItems.h"
#include "ar/LoadRoomController.h"
#include "ar/LoadRoomWarning.h"
#include "ar/MyWorldMapManager.h"
#include "ar/OrientPOC.h"
#include "placement/UniqueObjectRoot.h"
#include "ar/Room.h"
#include "ar/RoomController.h"
#include "ar/RoomRelocalizeFail.h"
#include "ar/RoomRelocalizeManual.h"
#include "ar/RoomRelocalizeManualCont.h"
#include "ar/RoomRelocalizeState.h"
#include "ar/RoomRelocalizeSucces.h"
#include "ar/RoomView.h"
#include "ar/RoomViewState.h"
#include "ar/RoomsView.h"
#include "ar/SaveRoom2.h"
#include "ar/SaveRoomController.h"
#include "ar/SaveRoomName.h"
#include "ar/SaveRoomView.h"
#include "browse/ProductItem.h"
#include "core/AnimationAndSound.h"
#include "core/FiniteStateMachine.h"
#include "core/PressHandler.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engine/Animator.h"
#include "engine/Tween.h"
#include "placement/ProductObjectContainer.h"
#include "ui/AspectRatioFitter.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/Mask.h"
#include "ui/InputField.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <string>

namespace zelto::app {
namespace {

// A panel or button that its view moves in and out; hidden at start unless `onScreen`.
AnimationAndSound* Animated(engine::GameObject& go, bool onScreen) {
    // A canvas group already on the object is reused, so the animation and any other user of the
    // group work on the same one.
    auto* look = go.GetComponent<ui::CanvasGroup>();
    if (!look) look = go.AddComponent<ui::CanvasGroup>();
    auto* anim = go.AddComponent<AnimationAndSound>();
    anim->Animate = anim->ActivateCanvas = true;
    anim->OnScreenStart = onScreen;
    anim->canvasCGItem = look;
    anim->MoveInTime = anim->MoveOutTime = 0.25f;
    anim->MoveInEastype = anim->MoveOutEastype = engine::Ease::OutQuad;
    return anim;
}

// A button of a bus group, as the AR screen's buttons are made.
PressHandler* GroupButton(engine::Scene& scene, engine::Transform& parent, const std::string& name, BUTTONENUM group,
                          glm::vec2 anchor, glm::vec2 position, bool onScreen) {
    auto& rt = Item(scene, name, parent, anchor, position, {140, 140});
    auto& go = rt.gameObject();
    go.AddComponent<ui::Image>();
    // Has to run before the handler is filled in: it adds the canvas group that GetComponent
    // fetches below, and without it the handler would get null.
    auto* anim = Animated(go, onScreen);
    auto* handler = go.AddComponent<PressHandler>();
    // No callback is bound here, unlike in ActionButton. The press is known by its group, and two
    // buttons may share one: "Accept Photo Button" and "Check Button" both carry CHECKOBJ.
    handler->_group = group;
    handler->_anim = anim;
    handler->_canvasCGItem = go.GetComponent<ui::CanvasGroup>();
    handler->useFade = true;
    return handler;
}

// A plain button bound to one action of `owner`.
ui::Button* ActionButton(engine::Scene& scene, engine::Transform& parent, const std::string& name, glm::vec2 anchor,
                         glm::vec2 position, const engine::Object& owner, std::function<void()> action) {
    auto& rt = Item(scene, name, parent, anchor, position, {300, 110});
    rt.gameObject().AddComponent<ui::Image>();
    auto* button = rt.gameObject().AddComponent<ui::Button>();
    // The owner is bound along with the action, and the lambdas passed in from this scene also
    // test their own Ref to that same controller.
    button->onClick.Bind(owner, std::move(action));
    return button;
}

// A text input of 600 by 100 units, placed by its offset from the parent's middle. The background
// image, the text and the input field share one object, so hiding or moving that object takes the
// whole field along.
ui::InputField* Field(engine::Scene& scene, engine::Transform& parent, const std::string& name, glm::vec2 position) {
    auto& rt = Item(scene, name, parent, {0.5f, 0.5f}, position, {600, 100});
    rt.gameObject().AddComponent<ui::Image>();
    rt.gameObject().AddComponent<ui::Text>();
    return rt.gameObject().AddComponent<ui::InputField>();
}

// The camera frame's animator: "AnimateIn" fades the frame in, "AnimateOut" fades it out, "Reset" puts it
// back hidden at once.
engine::Animator* FrameAnimator(engine::GameObject& holder, ui::CanvasGroup& look) {
    auto* animator = holder.AddComponent<engine::Animator>();
    animator->AddState("Hidden");
    animator->AddState("In");
    animator->AddState("Out");
    // Transitions from AnyState let a trigger work whatever the frame is doing: "Reset" during a
    // fade-in goes straight to "Hidden" without passing through "Out".
    const std::string any(engine::Animator::AnyState);
    animator->AddTransition(any, "AnimateIn", "In");
    animator->AddTransition(any, "AnimateOut", "Out");
    animator->AddTransition(any, "Reset", "Hidden");
    // The starting look is set by hand, because the callback that would set it is bound further
    // down and runs on entering a state.
    look.alpha = 0;
    engine::Ref<ui::CanvasGroup> ref(&look);
    animator->OnStateEntered.Bind(*animator, [ref](const std::string& state) {
        if (!ref) return;
        // Stops a fade still under way before the new state acts. Otherwise two fades would write
        // the same alpha, or an old one would overwrite the 0 set for "Hidden".
        engine::Tweens::Kill(*ref);
        if (state == "Hidden") {
            ref->alpha = 0;
            return;
        }
        // Fades from the current alpha rather than from a fixed end, so a change of direction
        // doesn't jump: "Out" entered at 0.4 runs from 0.4 to 0, still over 0.25 seconds.
        // SetTarget names the canvas group, the same object that Kill is given above.
        engine::Tweens::Float(
            [ref](float a) {
                // Tested again because the tween calls this on later frames, when the canvas group
                // may be gone.
                if (ref) ref->alpha = a;
            },
            ref->alpha, state == "In" ? 1.f : 0.f, 0.25)
            .SetTarget(*ref);
    });
    return animator;
}

// The frame's animation follows the flow: in with the camera frame, out once the picture is taken, reset
// when the flow is left.
void BindFrameAnimation(FiniteStateMachine& fsm, SaveRoomController& controller) {
    // The callback outlives this call, so it keeps a Ref rather than the plain reference to the
    // controller.
    engine::Ref<SaveRoomController> ref(&controller);
    fsm.OnStateChanged.Bind(controller, [ref](State* current, State* previous) {
        // A change that leaves no current state is ignored and the frame keeps its look. The
        // previous state may be null: the casts below then give null, and inFlow answers false.
        if (!ref || !current) return;
        auto inFlow = [](State* state) {
            return state && (dynamic_cast<SaveRoomView*>(state) || dynamic_cast<SaveRoom2*>(state) ||
                             dynamic_cast<SaveRoomName*>(state));
        };
        // SaveRoomView fades the frame in from wherever it is entered, so a retake that returns
        // from SaveRoom2 shows it again. SaveRoomView to SaveRoom2 fades it out. SaveRoom2 to
        // SaveRoomName matches no branch, as the frame has already been faded out, and
        // SaveRoomName to a view outside the three resets it.
        if (dynamic_cast<SaveRoomView*>(current))
            ref->AnimateIn();
        else if (dynamic_cast<SaveRoom2*>(current) && dynamic_cast<SaveRoomView*>(previous))
            ref->AnimateOut();
        else if (!inFlow(current) && inFlow(previous))
            ref->ResetAnimation();
    });
}

// A tile's options panel: its animator opens and closes the container on "Toggle"; the photo box in it
// keeps the photo's aspect ratio.
engine::GameObject& TileOptions(engine::Scene& scene, ui::RectTransform& tile) {
    auto& options = FullScreen(scene, "Options", tile);
    auto& container = FullScreen(scene, "Container", options);
    auto& box = Item(scene, "Photo Box", container, {0.5f, 0.5f}, {0, 0}, {260, 260});
    box.gameObject().AddComponent<ui::Image>()->raycastTarget = false;
    box.gameObject().AddComponent<ui::AspectRatioFitter>()->aspectMode =
        ui::AspectRatioFitter::AspectMode::HeightControlsWidth;
    // Closed at the start, to agree with the "Closed" state. The animator goes on the parent and
    // not on this container, so hiding the container doesn't switch off the object that must take
    // the next "Toggle".
    container.gameObject().SetActive(false);
    auto* animator = options.gameObject().AddComponent<engine::Animator>();
    animator->AddState("Closed");
    animator->AddState("Open");
    // One trigger serves both ways: the first "Toggle" opens, the second closes. With AnyState as
    // the source the two transitions would compete for it.
    animator->AddTransition("Closed", "Toggle", "Open");
    animator->AddTransition("Open", "Toggle", "Closed");
    engine::Ref<engine::GameObject> shown(&container.gameObject());
    animator->OnStateEntered.Bind(*animator, [shown](const std::string& state) {
        if (shown) shown->SetActive(state == "Open");
    });
    return options.gameObject();
}

// Adds the three views of the save flow, their controller and the panels they work on. Views and
// controller are given references to the same objects, such as the capture button and the name
// field, so replacing one here means updating each holder. The frame, the picture check and the
// name panel are switched off once they are filled.
void AddSaveFlow(engine::Scene& scene, engine::GameObject& machine, engine::Transform& canvas) {
    auto* frameView = AddView<SaveRoomView>(scene, machine);
    auto* captureView = AddView<SaveRoom2>(scene, machine);
    auto* nameView = AddView<SaveRoomName>(scene, machine);
    auto* controller = scene.CreateGameObject("SaveRoomController").AddComponent<SaveRoomController>();

    // The camera frame: masks around the centre window and the capture button. Its animator sits on a
    // holder that stays active, so triggers set while the frame is hidden are not left pending.
    auto& frameHolder = FullScreen(scene, "SaveRoomFrame Animation", canvas);
    auto& frame = FullScreen(scene, "SaveRoomFrame", frameHolder);
    auto* frameLook = frame.gameObject().AddComponent<ui::CanvasGroup>();
    controller->_animator = FrameAnimator(frameHolder.gameObject(), *frameLook);
    // Needs the state machine component to be on the object already; without it the animator is
    // still made, but no state change drives it.
    if (auto* fsm = machine.GetComponent<FiniteStateMachine>()) BindFrameAnimation(*fsm, *controller);
    // The picture mask further down has the same anchor, offset and 660 by 900 size, so the
    // captured picture appears where this window was. Change the two together.
    auto& center = Item(scene, "Center", frame, {0.5f, 0.5f}, {0, 0}, {660, 900});
    controller->Center = &center;
    // The four masks start without area: top and bottom are 2000 wide but 0 high, left and right 0
    // by 0. They cover nothing until they are given a size.
    controller->Top = &Item(scene, "Top", frame, {0.5f, 1}, {0, 0}, {2000, 0});
    controller->Bottom = &Item(scene, "Bottom", frame, {0.5f, 0}, {0, 0}, {2000, 0});
    controller->Left = &Item(scene, "Left", frame, {0, 0.5f}, {0, 0}, {0, 0});
    controller->Right = &Item(scene, "Right", frame, {1, 0.5f}, {0, 0}, {0, 0});
    frameView->_pictureCreate = &frame.gameObject();
    // The button hangs on the canvas, not in the frame, so it neither fades nor switches off with
    // it. The capture view below is given the same animation.
    frameView->_captureButton =
        GroupButton(scene, canvas, "Capture Button", BUTTONENUM::SAVEROOM2, {0.5f, 0}, {0, 110}, false)->_anim;
    frame.gameObject().SetActive(false);

    // The captured picture with the flash, retake and accept.
    auto& check = FullScreen(scene, "SaveRoomCheck", canvas);
    captureView->_image = check.gameObject().AddComponent<ui::Image>();
    // The controller gets the rectangle and the capture view the image, both of the one
    // "SaveRoomCheck" object.
    controller->_rawImage = &check;
    controller->_pictureMask = &Item(scene, "PictureMask", check, {0.5f, 0.5f}, {0, 0}, {660, 900});
    captureView->_pictureCheck = &check.gameObject();
    captureView->_captureButton = frameView->_captureButton;
    captureView->_reloadButton =
        GroupButton(scene, canvas, "Retake Button", BUTTONENUM::RETRYPHOTO, {0, 0}, {110, 110}, false)->_anim;
    captureView->_checkButton =
        GroupButton(scene, canvas, "Accept Photo Button", BUTTONENUM::CHECKOBJ, {1, 0}, {-110, 110}, false)->_anim;
    // Retake and accept are not children of this panel, so switching it off doesn't hide them;
    // they start hidden through their own animations.
    check.gameObject().SetActive(false);
    auto& flash = FullScreen(scene, "Flash", canvas);
    // The flash covers the whole canvas and stays active while invisible, so both the image and
    // the canvas group are told to let touches through. Otherwise it could swallow taps meant for
    // the buttons.
    flash.gameObject().AddComponent<ui::Image>()->raycastTarget = false;
    controller->_flash = flash.gameObject().AddComponent<ui::CanvasGroup>();
    controller->_flash->alpha = 0;
    controller->_flash->blocksRaycasts = false;

    // The name panel.
    auto& panel = Item(scene, "SaveRoomNamePanel", canvas, {0.5f, 0.5f}, {0, 200}, {800, 400});
    auto* field = Field(scene, panel, "Room Name Field", {0, 60});
    // Controller and view share the one field, so the name typed in the view's panel is what the
    // controller can read when it saves.
    controller->_nameField = field;
    nameView->_textField = field;
    nameView->_saveRoomName = &panel.gameObject();
    engine::Ref<SaveRoomController> ref(controller);
    // Calls the controller directly instead of going through a button group.
    ActionButton(scene, panel, "Save Name Button", {0.5f, 0.5f}, {0, -100}, *controller, [ref] {
        if (ref) ref->SaveRoom();
    });
    panel.gameObject().SetActive(false);
}

// Adds the gallery's three views and one LoadRoomController, then builds what that controller
// shows: the list with its tile template, the detail view of one room, and the warning before
// loading. Almost everything made here ends up in a field of the controller.
void AddGallery(engine::Scene& scene, engine::GameObject& machine, engine::Transform& canvas) {
    AddView<RoomsView>(scene, machine);
    AddView<RoomViewState>(scene, machine);
    AddView<LoadRoomWarning>(scene, machine);
    auto* gallery = scene.CreateGameObject("LoadRoomController").AddComponent<LoadRoomController>();
    engine::Ref<LoadRoomController> ref(gallery);

    // The tile list, newest at the top.
    auto& list = FullScreen(scene, "Gallery", canvas);
    // The gallery covers the AR screen; its backdrop takes no touches of its own.
    auto* backdrop = list.gameObject().AddComponent<ui::Image>();
    backdrop->color = {0.96f, 0.96f, 0.96f, 1};
    backdrop->raycastTarget = false;
    gallery->_loadRoomAnimation = Animated(list.gameObject(), false);
    auto& content = Item(scene, "Rooms Content", list, {0.5f, 1}, {0, -200}, {700, 1000});
    content.SetPivot({0.5f, 1});  // the tiles start below the top, not above the screen
    content.gameObject().AddComponent<ui::VerticalLayoutGroup>();
    gallery->_content = &content;
    // The same rectangle as _content under a second field; both must follow if the content is
    // replaced.
    gallery->RoomsViewContentRT = &content;
    // The content starts on screen inside a list that starts off it, so at first the list's
    // animation alone decides whether the tiles are seen.
    gallery->_roomsViewAnimation = Animated(content.gameObject(), true);
    {
        auto& templates = TemplateHolder(scene, "Room Tile Templates");
        // Parts of the template are made through the holder's own scene, so that parent and
        // children belong to the same one.
        engine::Scene& assets = templates.gameObject().scene();
        auto& tile = Item(assets, "RoomTile", templates, {0.5f, 1}, {0, -150}, {700, 260});
        // Switched off before the components go on, so the template itself is neither shown nor
        // pressed.
        tile.gameObject().SetActive(false);
        tile.gameObject().AddComponent<ui::Image>();
        // The room's photo is sized to the screen: the tile shows the band of it that fits, under its labels.
        tile.gameObject().AddComponent<ui::Mask>();
        auto* view = tile.gameObject().AddComponent<RoomView>();
        // Made before the labels, which keeps it beneath them.
        auto* photo = FullScreen(assets, "Gallery Photo", tile).gameObject().AddComponent<ui::Image>();
        // Taps pass the photo and reach the tile's own image, on the object that has the press
        // handler.
        photo->raycastTarget = false;
        view->_galleryPhoto = photo;
        view->_nameLabel =
            Item(assets, "Name", tile, {0, 1}, {200, -40}, {500, 60}).gameObject().AddComponent<ui::Text>();
        view->_dateLabel =
            Item(assets, "Date", tile, {0, 1}, {200, -110}, {500, 50}).gameObject().AddComponent<ui::Text>();
        view->_itemCountLabel =
            Item(assets, "Count", tile, {0, 1}, {200, -170}, {500, 50}).gameObject().AddComponent<ui::Text>();
        // This is the outer options object with the animator, not the container that opens and
        // closes.
        view->_galleryImageOptions = &TileOptions(assets, tile);
        auto* handler = tile.gameObject().AddComponent<PressHandler>();
        handler->_group = BUTTONENUM::ROOMVIEW;
        // Tiles made from this template share the ROOMVIEW group, so the sender is what tells
        // which room was pressed.
        handler->sender = view;
        gallery->_galleryRoomTemplate = &tile.gameObject();
    }

    // One room's detail view.
    auto& detail = FullScreen(scene, "Room Detail", canvas);
    gallery->RoomItem = &detail;
    gallery->_roomView = Animated(detail.gameObject(), false);
    gallery->_galleryPhoto =
        Item(scene, "Room Photo", detail, {0.5f, 1}, {0, -400}, {540, 600}).gameObject().AddComponent<ui::Image>();
    gallery->_galleryPhoto->raycastTarget = false;  // sized to the screen at start; taps go to what lies on it
    gallery->_inputfield = Field(scene, detail, "Room Title Field", {0, 0});
    // The title is for reading until a rename: "Rename Room Button" calls EditButton, and the end
    // of typing calls OnEndEdit, both bound below.
    gallery->_inputfield->interactable = false;
    gallery->_dateLabel =
        Item(scene, "Room Date", detail, {0.5f, 0.5f}, {0, -80}, {600, 50}).gameObject().AddComponent<ui::Text>();
    gallery->_itemCountLabel =
        Item(scene, "Room Count", detail, {0.5f, 0.5f}, {0, -140}, {600, 50}).gameObject().AddComponent<ui::Text>();
    auto& grid = Item(scene, "Room Products", detail, {0.5f, 0}, {0, 420}, {1000, 300});
    grid.gameObject().AddComponent<ui::GridLayoutGroup>();
    gallery->_grid = &grid;
    auto& productTiles = TemplateHolder(scene, "Room Product Templates");
    auto& productTile =
        Item(productTiles.gameObject().scene(), "ProductTile", productTiles, {0.5f, 0.5f}, {0, 0}, {200, 200});
    // A template like the room tile, kept inactive in a holder of its own.
    productTile.gameObject().SetActive(false);
    productTile.gameObject().AddComponent<ui::Image>();
    productTile.gameObject().AddComponent<ProductItem>();
    gallery->_productItemTemplate = &productTile.gameObject();
    // This goes through TryLoadRoom, while "Load Anyway Button" in the warning calls LoadRoom
    // outright. That split leaves room for the warning to come between the tap and the loading.
    auto& place = *ActionButton(scene, detail, "Load Room Button", {0.5f, 0}, {0, 110}, *gallery, [ref] {
        if (ref) ref->TryLoadRoom();
    });
    // Starts hidden, unlike the delete button next to it, which starts on screen within the hidden
    // detail view.
    gallery->_placeButtonAnimation = Animated(place.gameObject(), false);
    gallery->_deleteButtonAnimation =
        Animated(ActionButton(scene, detail, "Delete Room Button", {0, 0}, {170, 260}, *gallery,
                              [ref] {
                                  if (ref) ref->RemoveCurrentRoom();
                              })
                     ->gameObject(),
                 true);
    ActionButton(scene, detail, "Rename Room Button", {1, 0}, {-170, 260}, *gallery, [ref] {
        if (ref) ref->EditButton();
    });
    // The text that comes with the event is dropped; the controller has the field itself in
    // _inputfield.
    gallery->_inputfield->onEndEdit.Bind(*gallery, [ref](const std::string&) {
        if (ref) ref->OnEndEdit();
    });

    // The warning before a furnished view is cleared for a saved room.
    auto& warning = Item(scene, "Load Warning", canvas, {0.5f, 0}, {0, 300}, {1000, 400});
    warning.gameObject().AddComponent<ui::Image>();
    gallery->_loadWarningAnimation = Animated(warning.gameObject(), false);
    // One drawer animation under two fields, so whichever is used moves the same warning.
    gallery->_warningDrawerAAS = gallery->_loadWarningAnimation;
    gallery->_loadButtonAnimation =
        Animated(ActionButton(scene, warning, "Load Anyway Button", {0.5f, 0.5f}, {0, 0}, *gallery,
                              [ref] {
                                  if (ref) ref->LoadRoom();
                              })
                     ->gameObject(),
                 true);

    // The confirm of a re-opened room's placement.
    auto* checkButton = GroupButton(scene, canvas, "Check Button", BUTTONENUM::CHECKOBJ, {0.5f, 0}, {0, 110}, false);
    // Registers the button's rectangle under its name. The cast is unchecked and relies on
    // GroupButton making its object through Item, which gives a RectTransform.
    UIController::AddItemToList(
        "Check Button",
        std::make_shared<UIItem>(UIItem{"Check Button", engine::Ref<ui::RectTransform>(static_cast<ui::RectTransform*>(
                                                            &checkButton->transform()))}));
}

}  // namespace

// Stores the subscriptions in the caller's set. The callbacks keep a reference to `trace`, so it
// must live as long as those connections do.
void TraceRooms(sim::Trace& trace, engine::ConnectionSet& connections) {
    auto named = [&trace](const char* event, const Room& room, bool withCount) {
        // A room without a name is written with an empty one, so the line has the same fields
        // either way.
        sim::TraceFields fields{
            {"event", std::string(event)}, {"name", room.Name.value_or("")}, {"id", static_cast<int64_t>(room._id)}};
        // The count is added for "saved" and "reopening", and left out for renamed, deleted and
        // failed rooms.
        if (withCount) fields.emplace_back("products", static_cast<int64_t>(room.productObjects.size()));
        trace.Emit("room", fields);
    };
    connections += RoomController::OnRoomSaved.Subscribe([named](const Room& r) { named("saved", r, true); });
    connections += RoomController::OnRoomRenamed.Subscribe([named](const Room& r) { named("renamed", r, false); });
    connections += RoomController::OnRoomDeleted.Subscribe([named](const Room& r) { named("deleted", r, false); });
    // The event text is built from the action: "save" would give "save failed". The joined string
    // is a temporary, which is fine because `named` copies it before the statement ends.
    connections += RoomController::OnRoomNotStored.Subscribe(
        [named](const Room& r, const std::string& action) { named((action + " failed").c_str(), r, false); });
    connections += RoomController::OnRoomSelected.Subscribe([named](const Room& r) { named("reopening", r, true); });
    // This event brings a count and no room, so the line has no name. Its "products" is the number
    // placed, to be compared with the number stored in the "reopening" line.
    connections += RoomController::OnRoomPlaced.Subscribe([&trace](int count) {
        trace.Emit("room", {{"event", std::string("reopened")}, {"products", static_cast<int64_t>(count)}});
    });
    connections += RoomController::OnRoomCleared.Subscribe([&trace](int count) {
        trace.Emit("room", {{"event", std::string("cleared")}, {"products", static_cast<int64_t>(count)}});
    });
    // Comes from the gallery's controller and counts rooms, hence the key "rooms" instead of
    // "products".
    connections += LoadRoomController::OnListed.Subscribe([&trace](int count) {
        trace.Emit("room", {{"event", std::string("listed")}, {"rooms", static_cast<int64_t>(count)}});
    });
}

// Expects `machine` to have its FiniteStateMachine already, since AddSaveFlow looks it up to drive
// the camera frame.
void AddSavedRooms(engine::Scene& scene, engine::GameObject& machine, engine::Transform& canvas, TilkController& hub) {
    // A RoomController that is already in the scene is kept, so there are not two of them.
    if (!scene.FindObjectOfType<RoomController>(true))
        scene.CreateGameObject("RoomController").AddComponent<RoomController>();
    scene.CreateGameObject("MyWorldMapManager").AddComponent<MyWorldMapManager>();
    AddView<RoomRelocalizeState>(scene, machine);
    AddView<RoomRelocalizeSucces>(scene, machine);
    AddView<RoomRelocalizeFail>(scene, machine);
    AddView<RoomRelocalizeManual>(scene, machine);
    AddView<RoomRelocalizeManualCont>(scene, machine);
    AddSaveFlow(scene, machine, canvas);
    AddGallery(scene, machine, canvas);

    // The group handle's template: a product container of its own, with the root its group hangs under.
    engine::Scene& assets = engine::Assets::Of(scene);
    auto& handle = assets.CreateGameObject("OrientPOC");
    // Switched off before its components are added, as with the tile templates.
    handle.SetActive(false);
    // Its own model is what drops to the floor when the group is confirmed.
    auto& handleModel = assets.CreateGameObject("model", &handle.transform());
    handle.AddComponent<ProductObjectContainer>()->Model = &handleModel;
    auto* orient = handle.AddComponent<OrientPOC>();
    // Hangs under the handle beside the model, whereas `root` below hangs under the model. What
    // moves the model alone therefore moves `root` but not this one.
    orient->UOR = &assets.CreateGameObject("UOR", &handle.transform()).transform();
    // What a pick answers while the whole room is re-oriented: a child of the model, as product roots are.
    orient->root = &assets.CreateGameObject("root", &handleModel.transform());
    orient->root->AddComponent<UniqueObjectRoot>();
    // Handed over last, when the template's parts are in place.
    hub.OrientPocTemplate = &handle;
}

}  // namespace zelto::app
