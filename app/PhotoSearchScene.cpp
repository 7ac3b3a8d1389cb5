/*
 * Builds the photo search under the canvas, switched off, and connects it to scripts and the
 * trace. The scene builder needs the visual search, hub and camera view to exist already, then
 * makes a tap window, a crop box template and a results panel, handing each finished object to
 * those components through their public fields. At run time a tap goes from the window to the
 * camera view, while the drawer and full grid are filled through the content transforms given to
 * the visual search. The second function listens to the visual search's static events and adds two
 * verbs, so it shares nothing with the builder but those components.
 */
#include "app/PhotoSearchScene.h"

#include "app/SceneItems.h"
#include "core/AnimationAndSound.h"
#include "core/TilkController.h"
#include "core/TwoPointZeroInstantiator.h"
#include "core/Buttons.h"
#include "engine/Animator.h"
#include "engine/Input.h"
#include "engine/Texture2D.h"
#include "platform/ListPicker.h"
#include "sim/SessionScript.h"
#include "sim/Trace.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/Mask.h"
#include "ui/PointerEventData.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"
#include "visualsearch/VSBoundingBox.h"
#include "visualsearch/VSProductsView.h"
#include "visualsearch/VisualSearch.h"
#include "visualsearch/VisualSearchView.h"

#include <cstdio>
#include <memory>
#include <string>

namespace zelto::app {
namespace {

// The photo window's tap, as the scene binds it to the camera view.
class PhotoWindowTap : public engine::Behaviour, public ui::IPointerClickHandler {
    ENGINE_COMPONENT(PhotoWindowTap)

public:
    // Held as a Ref and tested at each tap, so a tap that comes after the camera view is gone does
    // nothing.
    engine::Ref<VisualSearchView> view;
    void OnPointerClick(ui::PointerEventData& eventData) override {
        if (view) view->ClickInWindow(eventData.position);
    }
};

// Makes a plain 8 x 8 square of one colour, a new texture at each call, which the caller shares
// ownership of.
std::shared_ptr<engine::Texture2D> Icon(engine::Color32 colour) {
    auto icon = std::make_shared<engine::Texture2D>(8, 8);
    icon->Fill(colour);
    return icon;
}

ui::Text* Caption(engine::Scene& scene, engine::Transform& parent, const std::string& name, glm::vec2 anchor,
                  glm::vec2 position, glm::vec2 size, float fontSize) {
    auto* text = Item(scene, name, parent, anchor, position, size).gameObject().AddComponent<ui::Text>();
    text->fontSize = fontSize;
    text->color = {0.1f, 0.1f, 0.1f, 1};
    // The label must not take pointer hits: the "Discover All" label covers its whole 300 x 70
    // button and would otherwise lie between the finger and the button.
    text->raycastTarget = false;
    return text;
}

// Gives an object the same 0.3 second eased move in and out. The caller decides whether to keep
// the pointer; the component itself belongs to the object.
AnimationAndSound* Mover(engine::GameObject& go) {
    auto* anim = go.AddComponent<AnimationAndSound>();
    anim->Animate = true;
    anim->MoveInTime = anim->MoveOutTime = 0.3f;
    anim->MoveInEastype = anim->MoveOutEastype = engine::Ease::OutQuad;
    return anim;
}

// A result tile's cell: the list tile's height, a third of the grid's width.
constexpr glm::vec2 kResultCell{230, 420};

// A tile grid inside a scroll view.
engine::Transform& Grid(engine::Scene& scene, engine::Transform& parent, const std::string& name, glm::vec2 cell,
                        ui::ScrollRect*& scroll) {
    // The content hangs from the top centre of its parent, with its pivot on its own top edge, so
    // a change of height moves the bottom edge and leaves the first row in place.
    auto& content = Item(scene, name, parent, {0.5f, 1}, {0, 0}, {750, 900});
    content.SetPivot({0.5f, 1});
    auto* grid = content.gameObject().AddComponent<ui::GridLayoutGroup>();
    grid->cellSize = cell;
    // With the 230 wide result cell, three cells and two gaps take 3 * 230 + 2 * 12 = 714 of the
    // 750 available. A fourth would need 956, so a row breaks after three.
    grid->spacing = {12, 12};
    // The scroll view goes on the parent, not on the content it moves. The caller's pointer is set
    // here through the reference, so it may be used only after this call.
    scroll = parent.gameObject().AddComponent<ui::ScrollRect>();
    scroll->content = &content;
    return content;
}

}  // namespace

void AddPhotoSearch(engine::Scene& scene, engine::Transform& canvas) {
    auto* vs = scene.FindObjectOfType<VisualSearch>(true);
    auto* hub = scene.FindObjectOfType<TilkController>(true);
    auto* cameraView = scene.FindObjectOfType<VisualSearchView>(true);
    // All three are needed by the wiring below. If one is missing nothing is built and the scene
    // stays as it was, without an error.
    if (!vs || !hub || !cameraView) return;

    // The photo window over the camera picture, under the button bar.
    auto& window = FullScreen(scene, "VS Helper Window", canvas);
    auto* photo = window.gameObject().AddComponent<ui::Image>();
    // Alpha 0 leaves the camera picture visible through the window, while the image still spans
    // the whole area that is to take the tap.
    photo->color = {1, 1, 1, 0};
    window.gameObject().AddComponent<PhotoWindowTap>()->view = cameraView;
    auto& loader = Item(scene, "VS Loading Icon", window, {0.5f, 0.5f}, {0, 0}, {120, 120});
    loader.gameObject().AddComponent<ui::Image>()->color = {1, 1, 1, 0.8f};
    loader.gameObject().AddComponent<engine::Animator>();
    loader.gameObject().SetActive(false);
    // Taking the bar's index pushes the bar one place further back in the list, so it is drawn
    // after the window and stays on top: with the bar at 3 the window becomes 3 and the bar 4. The
    // index means something only among children of the same parent, hence the test. Otherwise the
    // window stays where it was added.
    if (auto* buttons = hub->ButtonScript(); buttons && buttons->transform().parent() == &canvas)
        window.SetSiblingIndex(buttons->transform().GetSiblingIndex());
    window.gameObject().SetActive(false);
    // The hub and the camera view get the same window object, so a change of its active state by
    // either one is seen by both.
    hub->_vsHelperWindow = &window.gameObject();
    cameraView->_vsHelperWindow = &window.gameObject();
    cameraView->_close = Icon({230, 60, 60, 255});
    cameraView->_enter = Icon({40, 40, 40, 255});

    // The crop box's template: a 400 x 400 rectangle whose handles are made with the box.
    if (auto* instantiator = scene.FindObjectOfType<TwoPointZeroInstantiator>(true))
        if (auto* box = instantiator->VSBoundingBoxTemplate()) {
            // A template without a rect transform keeps its size, but still gets the box component
            // below.
            if (auto* rect = dynamic_cast<ui::RectTransform*>(&box->transform())) rect->SetSizeDelta({400, 400});
            box->AddComponent<VSBoundingBox>();
        }

    // The visual-search panel: its top edge rides up from the bottom of the canvas.
    auto& panel = AddItem(scene, "VS Panel", canvas);
    // The anchors stretch the panel across the canvas and tie its height to the middle line, so
    // the size delta below is 0 in width and the full height in y.
    panel.SetAnchors({0, 0.5f}, {1, 0.5f});
    panel.SetPivot({0.5f, 1});
    auto* home = dynamic_cast<ui::RectTransform*>(&canvas);
    // A canvas without a rect transform has no height to ask for, so 1334 stands in.
    float height = home ? home->rect().height : 1334.f;
    panel.SetSizeDelta({0, height});
    // With the pivot on the top edge and the canvas origin in its middle, a height of 1334 puts
    // the top edge at -667, exactly the canvas's bottom edge. The whole panel then lies below the
    // screen, and moving it up by its height fills the canvas.
    panel.SetLocalPosition({0, -height / 2, 0});
    vs->Aas = Mover(panel.gameObject());

    auto& results = FullScreen(scene, "VS Results", panel);
    results.SetPivot({0.5f, 1});  // placed by its top edge, as the panel is
    results.gameObject().AddComponent<ui::Image>()->color = {0.98f, 0.98f, 0.97f, 1};
    // This second mover moves the results within the panel. It is not kept in a field here: the
    // visual search gets the object that carries it.
    Mover(results.gameObject());
    vs->_vsProductsView = &results.gameObject();

    // The half drawer: count, loader, the list area and the "discover all" tile first among its buttons.
    auto& drawer = FullScreen(scene, "VS Drawer", results);
    vs->ScrollViewHalf = &drawer.gameObject();
    // Made before the filter button further down, which keeps it first in the drawer's child
    // order. Keep that order when adding buttons.
    auto& discover = Item(scene, "Discover All", drawer, {0.5f, 1}, {0, -600}, {300, 70});
    discover.gameObject().AddComponent<ui::Image>()->color = {0.0f, 0.35f, 0.65f, 1};
    discover.gameObject().AddComponent<ui::Button>();
    vs->discover_all = Caption(scene, discover, "Discover All Label", {0.5f, 0.5f}, {0, 0}, {300, 70}, 24);
    vs->visual_search_2 = Caption(scene, drawer, "VS Title", {0, 1}, {170, -40}, {300, 50}, 26);
    vs->_labelCountDrawer = Caption(scene, drawer, "VS Count", {0, 1}, {340, -40}, {100, 50}, 26);
    auto& drawerLoader = Item(scene, "VS Drawer Loader", drawer, {0.5f, 1}, {0, -220}, {100, 100});
    drawerLoader.gameObject().AddComponent<ui::Image>()->color = {0.3f, 0.3f, 0.3f, 1};
    drawerLoader.gameObject().SetActive(false);
    vs->_loaderHalfDrawer = &drawerLoader.gameObject();
    // Measured from their centres, the list reaches from -130 to -550 and the "Discover All" tile
    // starts at -565, which leaves 15 between them. A taller cell needs the tile moved down.
    auto& viewport = Item(scene, "VS Drawer List", drawer, {0.5f, 1}, {0, -340}, {750, kResultCell.y});
    viewport.gameObject().AddComponent<ui::Mask>();
    vs->_halfDrawerViewport = &viewport.gameObject();
    ui::ScrollRect* halfScroll = nullptr;
    // Cells as wide as three tiles to a row and as tall as a tile, so thumbnail and labels keep apart. The
    // drawer holds one row that scrolls sideways: a second row would lie over the "discover all" tile.
    auto& halfGrid = Grid(scene, viewport, "VS Drawer Grid", kResultCell, halfScroll);
    if (auto* grid = halfGrid.gameObject().GetComponent<ui::GridLayoutGroup>()) {
        grid->constraint = ui::GridLayoutGroup::Constraint::FixedRowCount;
        grid->constraintCount = 1;
        constexpr int kDrawerTiles = 5;
        // The cast relies on the grid content having been made by Item, which gives it a rect
        // transform.
        auto& row = static_cast<ui::RectTransform&>(halfGrid);
        // The top left corner replaces the top centre that Grid set, so that the row begins with
        // its first tile at the viewport's left edge instead of being centred with both ends cut
        // off.
        row.SetAnchors({0, 1}, {0, 1});
        row.SetPivot({0, 1});
        row.SetAnchoredPosition({0, 0});
        // Five tiles and four gaps make 5 * 230 + 4 * 12 = 1198 in width. The viewport shows 750
        // of it, so 448 is left to scroll.
        row.SetSizeDelta({kDrawerTiles * kResultCell.x + (kDrawerTiles - 1) * grid->spacing.x, kResultCell.y});
    }
    halfScroll->vertical = false;
    vs->_vsProductsViewContentHalf = &halfGrid;
    vs->_scrollHalf = halfScroll;

    // The full grid, in from the right.
    auto& full = FullScreen(scene, "VS Full Grid", results);
    ui::ScrollRect* fullScroll = nullptr;
    // Here the scroll view sits on the full-screen object itself, so the list and its scrolling
    // are switched on and off together.
    vs->_vsProductsViewContent = &Grid(scene, full, "VS Full Grid Content", kResultCell, fullScroll);
    vs->_scrollFull = fullScroll;
    vs->ScrollViewFull = &full.gameObject();
    full.gameObject().SetActive(false);

    // The filter controls.
    auto& filter = Item(scene, "VS Filter Button", drawer, {1, 1}, {-60, -40}, {80, 50});
    filter.gameObject().AddComponent<ui::Image>()->color = {0.2f, 0.2f, 0.2f, 1};
    // The click handler outlives this function, so it captures Refs and not the raw pointers, and
    // tests the search before calling it.
    engine::Ref<VisualSearch> search(vs);
    engine::Ref<ui::RectTransform> trigger(&filter);
    filter.gameObject().AddComponent<ui::Button>()->onClick.Bind(*vs, [search, trigger] {
        if (search) search->ShowFilterOptions(trigger.get());
    });
    vs->_displayChoice = Caption(scene, drawer, "VS Filter Choice", {1, 1}, {-200, -40}, {180, 50}, 22);

    // Shown by its animation when the search opens the results.
    panel.gameObject().SetActive(false);
}

// The handlers hold the trace by reference, so it must outlive the connections collected here.
// Dropping those connections ends the tracing but leaves the verbs in the runner.
void RegisterPhotoSearchVerbs(sim::SessionRunner& runner, sim::Trace& trace, engine::ConnectionSet& connections) {
    connections +=
        VisualSearch::OnPhotoPrepared.Subscribe([&trace](int w, int h, RotatePosition rotation, size_t bytes) {
            trace.Emit("search", {{"event", std::string("photo")},
                                  {"size", std::to_string(w) + "x" + std::to_string(h)},
                                  {"rotation", std::string(RotatePositionName(rotation))},
                                  {"jpeg", static_cast<int64_t>(bytes)}});
        });
    connections += VisualSearch::OnBoxSent.Subscribe([&trace](glm::vec2 min, glm::vec2 max) {
        char box[96];
        // Two corners with three decimals each, such as "0.100,0.200 0.900,0.800". The size limit
        // makes snprintf cut an overlong text instead of writing past the buffer.
        std::snprintf(box, sizeof box, "%.3f,%.3f %.3f,%.3f", min.x, min.y, max.x, max.y);
        trace.Emit("search", {{"event", std::string("box")}, {"corners", std::string(box)}});
    });
    connections += VisualSearch::OnResultsShown.Subscribe([&trace](int answered, int tiles) {
        auto* vs = VisualSearch::Instance;
        // The count is the label's text at the moment of the event, next to the numbers the event
        // brings, so the trace also shows what the user reads. Without an instance or a label it
        // is empty.
        std::string count = vs && vs->_labelCountDrawer ? vs->_labelCountDrawer->text : std::string();
        trace.Emit("search", {{"event", std::string("results")},
                              {"answered", static_cast<int64_t>(answered)},
                              {"count", count},
                              {"tiles", static_cast<int64_t>(tiles)}});
    });
    connections += VisualSearch::OnTilesMade.Subscribe([&trace](bool full, int tiles) {
        trace.Emit("search", {{"event", std::string("tiles")},
                              {"list", std::string(full ? "full" : "drawer")},
                              {"tiles", static_cast<int64_t>(tiles)}});
    });

    runner.AddVerb("orientation", [](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        using O = engine::DeviceOrientation;
        static const std::pair<const char*, O> kNames[] = {
            {"portrait", O::Portrait},  {"upside-down", O::PortraitUpsideDown},
            {"left", O::LandscapeLeft}, {"right", O::LandscapeRight},
            {"face-up", O::FaceUp},     {"face-down", O::FaceDown}};
        // A missing word, an extra word and an unknown name all fall through to the usage error,
        // and the orientation is left unchanged. Names must match exactly.
        if (line.words.size() == 2)
            for (const auto& [name, value] : kNames)
                if (line.words[1] == name) {
                    engine::Input::SetDeviceOrientation(value);
                    return {};
                }
        return engine::MakeError(engine::ErrorKind::Invalid,
                                 "usage: orientation portrait|upside-down|left|right|face-up|face-down");
    });
    runner.AddVerb("pick", [](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        // The verb can answer only the recording picker. With another kind of picker in place the
        // cast gives null, and the script gets the same error as when no list is open.
        auto* picker = dynamic_cast<platform::RecordingListPicker*>(&platform::ListPicker::Instance());
        if (!picker || !picker->IsOpen()) return engine::MakeError(engine::ErrorKind::NotFound, "no list picker open");
        if (line.words.size() == 2 && line.words[1] == "cancel") {
            picker->Cancel();
            return {};
        }
        int index = -1;
        // The order of the tests matters: Pick runs only once a number has been read, and an entry
        // it refuses ends in the same usage error as a word that is no number.
        if (line.words.size() == 2 && std::sscanf(line.words[1].c_str(), "%d", &index) == 1 && picker->Pick(index))
            return {};
        return engine::MakeError(engine::ErrorKind::Invalid, "usage: pick N|cancel (an entry of the open list)");
    });
}

}  // namespace zelto::app
