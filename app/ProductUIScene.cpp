/*
 * Builds the settings panel, the focus card and the product type drawer under the canvas, and
 * gives scripts verbs to drive the product screens. Each part follows one pattern: a controller
 * component sits on a holder, its visible pieces are made as children, and pointers to them are
 * stored in the controller's fields for it to fill, show and hide later. Rows and tabs exist here
 * just as inactive templates. The verbs reach the running controllers through their static
 * instances, act, and step the engine one frame before they return, so that the next script line
 * meets the result.
 */
#include "app/ProductUIScene.h"

#include "app/SceneItems.h"
#include "browse/FavoriteContainer.h"
#include "browse/FavoriteMenu.h"
#include "browse/FocusOnItem.h"
#include "browse/HorizontalVerticalScroll.h"
#include "browse/ProductTypeDrawer.h"
#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/App.h"
#include "core/FiniteStateMachine.h"
#include "core/PressHandler.h"
#include "core/TilkController.h"
#include "engagement/CountryDropdown.h"
#include "engagement/Settings.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "sim/SessionScript.h"
#include "sim/Trace.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/Mask.h"
#include "ui/RawImage.h"
#include "ui/Text.h"
#include "ui/Toggle.h"

#include <string>

namespace zelto::app {
namespace {

// Positions count from the parent's top centre, so a negative y goes down. The text takes no
// pointer hits, which leaves them to the button or row it lies on.
ui::Text* Caption(engine::Scene& scene, engine::Transform& parent, const std::string& name, glm::vec2 position,
                  glm::vec2 size) {
    auto* text = Item(scene, name, parent, {0.5f, 1}, position, size).gameObject().AddComponent<ui::Text>();
    text->fontSize = 30;
    text->color = {0.1f, 0.1f, 0.1f, 1};
    text->raycastTarget = false;
    return text;
}

// Returns the button without a handler; the caller binds the click.
ui::Button* Push(engine::Scene& scene, engine::Transform& parent, const std::string& name, glm::vec2 position) {
    auto& rt = Item(scene, name, parent, {0.5f, 1}, position, {300, 80});
    rt.gameObject().AddComponent<ui::Image>()->color = {0.0f, 0.34f, 0.6f, 1};
    return rt.gameObject().AddComponent<ui::Button>();
}

void AddSettingsPanel(engine::Scene& scene, engine::Transform& canvas) {
    auto& panel = FullScreen(scene, "Settings Panel", canvas);
    auto& go = panel.gameObject();
    go.AddComponent<ui::Image>()->color = {0.96f, 0.96f, 0.94f, 1};
    auto* anim = go.AddComponent<AnimationAndSound>();
    anim->Animate = anim->ActivateCanvas = true;
    // The animation is told to switch the canvas group, so it needs one of its own on the same
    // object.
    anim->canvasCGItem = go.AddComponent<ui::CanvasGroup>();
    // A move of 1400 clears a canvas 1334 high, with the panel wholly below it.
    anim->OffScreenOffset = {0, -1400, 0};
    anim->MoveInTime = anim->MoveOutTime = 0.3f;
    auto* settings = go.AddComponent<Settings>();
    settings->_animate = anim;
    settings->_copyText = Caption(scene, panel, "Settings Version", {0, -80}, {700, 50});
    // The market list: its header row shows the market in effect and opens the rows below it. The rows
    // start under the header inside the list's content, which is back at zero when the list closes, so
    // that the closed frame shows the header alone.
    auto& viewport = Item(scene, "Settings Market List", panel, {0.5f, 1}, {0, -200}, {690, 84});
    viewport.gameObject().AddComponent<ui::Mask>();
    viewport.SetPivot({0.5f, 1});
    auto* dropdown = viewport.gameObject().AddComponent<CountryDropdown>();
    dropdown->_viewport = &viewport;
    settings->_countryDropdown = dropdown;
    // Centred 42 below the frame's top, so it fills the frame from 0 to 84.
    auto& header = Item(scene, "Settings Market", viewport, {0.5f, 1}, {0, -42}, {690, 84});
    header.gameObject().AddComponent<ui::Image>()->color = {1, 1, 1, 1};
    header.gameObject().AddComponent<ui::Button>();
    auto* headerItem = header.gameObject().AddComponent<DropdownItem>();
    headerItem->_label = Caption(scene, header, "Label", {40, -42}, {560, 60});
    headerItem->_label->SetText("Choose country");
    auto& flag = Item(scene, "Flag", header, {0, 0.5f}, {60, 0}, {72, 48});
    headerItem->_icon = flag.gameObject().AddComponent<ui::RawImage>();
    headerItem->_icon->raycastTarget = false;
    dropdown->_defaultDropdownItem = headerItem;
    // Settings and the dropdown are given the same label and flag, so whatever either one writes
    // there is what the header shows.
    settings->_displayChoice = headerItem->_label;
    settings->_countryFlag = headerItem->_icon;
    auto& rows = Item(scene, "Settings Market Rows", viewport, {0.5f, 1}, {0, 0}, {690, 450});
    rows.SetPivot({0.5f, 1});
    auto* stack = rows.gameObject().AddComponent<ui::VerticalLayoutGroup>();
    stack->spacing = 6;
    // The header's 84 plus one gap of 6. Rows 60 high then start at 90, 156 and 222 below the
    // content's top, and the first does not slide under the header. Change this together with the
    // header's height.
    stack->padding.top = 90;
    dropdown->_content = &rows;
    // The row template hangs on the panel and not in the stack, so that the layout arranges real
    // rows alone. It is switched off once complete.
    auto& row = Item(scene, "Settings Market Row", panel, {0.5f, 0.5f}, {0, 0}, {690, 60});
    row.gameObject().AddComponent<ui::Image>()->color = {1, 1, 1, 1};
    auto* rowItem = row.gameObject().AddComponent<DropdownItem>();
    // Bound by method name, so the string must follow if the method is renamed.
    row.gameObject().AddComponent<ui::Button>()->onClick.AddPersistentListener(*rowItem, "SetDefaultItem");
    rowItem->_label = Caption(scene, row, "Label", {40, -30}, {560, 50});
    auto& rowFlag = Item(scene, "Flag", row, {0, 0.5f}, {60, 0}, {60, 40});
    rowItem->_icon = rowFlag.gameObject().AddComponent<ui::RawImage>();
    rowItem->_icon->raycastTarget = false;
    row.gameObject().SetActive(false);
    dropdown->_dropdownItemPrefab = &row.gameObject();
    // Both handlers below run long after this function has returned. They capture this Ref and
    // test it, so a click without a living settings component does nothing.
    engine::Ref<Settings> self = settings;
    auto* mute = Push(scene, panel, "Settings Mute", {-180, -700});
    mute->onClick.Bind(go, [self] {
        if (self) self->ToggleMute();
    });
    auto* report = Push(scene, panel, "Settings Report", {180, -700});
    report->onClick.Bind(go, [self] {
        if (self) self->ReportBugs("Settings");
    });
    // The back button's group follows the market when the panel shows.
    auto& back = Item(scene, "Settings Back", panel, {0, 1}, {70, -70}, {90, 90});
    back.gameObject().AddComponent<ui::Image>()->color = {0.0f, 0.34f, 0.6f, 1};
    settings->_backButton = back.gameObject().AddComponent<PressHandler>();
    settings->_backButton->_group = BUTTONENUM::BLURBUTTON;
    // Starts off screen, so that the settings are known from the scene's start.
    anim->OnScreenStart = false;
}

}  // namespace

// The focus card: a backdrop over everything with the holder of the copy, the favourite mark and the
// place and close buttons.
void AddFocusCard(engine::Scene& scene, engine::Transform& canvas) {
    // The controller sits on this outer holder, which stays active. Everything visible hangs under
    // the backdrop, so switching that one object shows or hides the whole card while the
    // controller keeps running.
    auto& holder = AddItem(scene, "Focus Card", canvas);
    auto* card = holder.gameObject().AddComponent<FocusOnItem>();
    auto& backdrop = FullScreen(scene, "Focused Item Background", holder);
    backdrop.gameObject().AddComponent<ui::Image>()->color = {0, 0, 0, 0.6f};
    card->FocusedItemBackground = &backdrop.gameObject();
    // Raised by 60, the 748 high holder reaches from -314 to 434 about the middle. The place
    // button below it starts at -350, which leaves a gap of 36.
    auto& items = Item(scene, "Focused Item Holder", backdrop, {0.5f, 0.5f}, {0, 60}, {450, 748});
    card->ItemHolder = &items;
    // At 170, 390 the mark lies inside the holder's upper right corner, whose edges are at 225 and
    // 434.
    auto& mark = Item(scene, "Focused Favorite", backdrop, {0.5f, 0.5f}, {170, 390}, {70, 70});
    mark.gameObject().AddComponent<ui::Image>()->color = {0.85f, 0.1f, 0.2f, 1};
    card->_favoriteIcon = &mark.gameObject();
    // Same centre as the mark but 20 larger, so it shows as a rim of 10 around it. It starts
    // hidden, whereas the mark's own state is left on.
    auto& anim = Item(scene, "Focused Favorite Anim", backdrop, {0.5f, 0.5f}, {170, 390}, {90, 90});
    anim.gameObject().AddComponent<ui::Image>()->color = {1, 0.6f, 0.7f, 0.5f};
    anim.gameObject().SetActive(false);
    card->FavoriteIconAnim = &anim.gameObject();
    auto& place = Item(scene, "Place Furniture", backdrop, {0.5f, 0.5f}, {0, -390}, {300, 80});
    place.gameObject().AddComponent<ui::Image>()->color = {0.0f, 0.34f, 0.6f, 1};
    place.gameObject().AddComponent<PressHandler>()->_group = BUTTONENUM::PLACEITEM;
    card->PlaceFurnitureButton = &place.gameObject();
    auto& close = Item(scene, "Close Focused Item", backdrop, {1, 1}, {-70, -70}, {90, 90});
    close.gameObject().AddComponent<ui::Image>()->color = {1, 1, 1, 1};
    auto* closing = close.gameObject().AddComponent<PressHandler>();
    closing->_group = BUTTONENUM::CLOSEFOCUSEDITEM;
    // The close button also names the card as its sender, which ties the press to this card; the
    // place button is given its group alone.
    closing->sender = card;
    backdrop.gameObject().SetActive(false);
}

void AddProductUI(engine::Scene& scene, engine::Transform& canvas, TilkController& hub) {
    AddSettingsPanel(scene, canvas);
    AddFocusCard(scene, canvas);
    hub._colorPickerEnabled = true;

    // The drawer stays alive for the whole app; only its panel shows and hides.
    auto& holder = FullScreen(scene, "Product Type Drawer", canvas);
    auto* drawer = holder.gameObject().AddComponent<ProductTypeDrawer>();
    // The panel's centre is 280 above the canvas's bottom, so it reaches from 16 to 544. Slid down
    // by its own height of 528, its top edge still stands at 16, and hiding the panel takes away
    // that last strip.
    auto& panel = Item(scene, "Drawer Panel", holder, {0.5f, 0}, {0, 280}, {750, 528});
    panel.gameObject().AddComponent<ui::Image>()->color = {1, 1, 1, 1};
    drawer->_panel = &panel.gameObject();
    // Slides up from 528 below its place; hidden once it has slid out.
    auto* slide = panel.gameObject().AddComponent<AnimationAndSound>();
    slide->Animate = true;
    slide->OffScreenOffset = {0, -528, 0};
    slide->MoveInTime = slide->MoveOutTime = 0.3f;
    slide->OnScreenStart = false;
    drawer->_animation = slide;
    auto& tabsRow = Item(scene, "Drawer Tabs", panel, {0.5f, 1}, {0, -50}, {750, 80});
    tabsRow.gameObject().AddComponent<ui::HorizontalLayoutGroup>()->spacing = 12;
    // Child 0 of the row is this empty item, so tabs added behind it count from child 1.
    AddItem(scene, "Drawer Tabs Start", tabsRow);
    drawer->topLabelsHolder = &tabsRow;
    auto& tabs = TemplateHolder(scene, "Drawer Templates");
    // The template holder may belong to another scene than the canvas, so the tab and its label
    // are made in the holder's own scene.
    auto& tab = Item(tabs.gameObject().scene(), "Drawer Tab", tabs, {0.5f, 0.5f}, {0, 0}, {220, 70});
    tab.gameObject().AddComponent<ui::Toggle>();
    Caption(tabs.gameObject().scene(), tab, "Label", {0, -35}, {200, 60});
    tab.gameObject().SetActive(false);
    drawer->_tabTemplate = &tab.gameObject();
    auto& strip = Item(scene, "Drawer Strip", panel, {0.5f, 0}, {0, 200}, {750, 340});
    strip.gameObject().AddComponent<ui::HorizontalLayoutGroup>()->spacing = 16;
    auto* scroll = strip.gameObject().AddComponent<HorizontalVerticalScroll>();
    // The scroll component and the drawer both point at this one strip, so the products the drawer
    // puts there are the ones that scroll.
    scroll->parent = &strip;
    drawer->scrollComponent = scroll;
    drawer->baseProducts = &strip;
    panel.gameObject().SetActive(false);
}

// The handlers and verbs keep the engine and the trace by reference, so both must outlive the
// runner and the connections.
void RegisterProductUIVerbs(sim::SessionRunner& runner, engine::Engine& engine, sim::Trace& trace,
                            engine::ConnectionSet& connections) {
    connections += ProductTypeDrawer::OnFilled.Subscribe(
        [&trace](const std::string& product, const std::vector<ProductTypeDrawer::ProductGroupTab>& tabs) {
            // Joins the tabs as type and product count: three sofas and five chairs read
            // "Sofas:3|Chairs:5". The separator is left out while the text is empty, and no tabs
            // give an empty text.
            std::string shown;
            for (const auto& t : tabs)
                shown += (shown.empty() ? "" : "|") + t.GroupType + ":" + std::to_string(t.Products.size());
            trace.Emit("drawer", {{"event", std::string("filled")}, {"product", product}, {"tabs", shown}});
        });
    connections += Settings::OnMarketChangeStep.Subscribe([&trace](const std::string& step) {
        trace.Emit("settings", {{"event", std::string("market change")}, {"step", step}});
    });

    runner.AddVerb("favorite",
                   [&engine, &trace](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
                       if (line.words.size() != 2)
                           return engine::MakeError(engine::ErrorKind::Invalid, "usage: favorite ID");
                       auto* hub = TilkController::instance;
                       // A menu can be found only through a hub, so once the test below has
                       // passed, the hub may be used for the locale as well.
                       auto* menu = hub ? hub->GetFavoriteMenu() : nullptr;
                       if (!menu) return engine::MakeError(engine::ErrorKind::NotFound, "no favourites menu");
                       menu->AddFavorites(line.words[1], false, false);
                       // The store and the count are read after this frame, so that what the frame
                       // does with the new favourite is in the trace.
                       engine.StepFrames(1);
                       std::string key = FavoriteMenu::CountryKey(hub->Locale());
                       trace.Emit("favorites", {{"event", std::string("added")},
                                                {"product", line.words[1]},
                                                {"key", key},
                                                {"stored", engine::PlayerPrefs::GetString(key)},
                                                {"count", static_cast<int64_t>(menu->Favorites.size())}});
                       return {};
                   });
    runner.AddVerb("view", [&engine](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        if (line.words.size() != 2) return engine::MakeError(engine::ErrorKind::Invalid, "usage: view NAME");
        auto* hub = TilkController::instance;
        if (!hub || !hub->FSM) return engine::MakeError(engine::ErrorKind::NotFound, "no main view machine");
        hub->FSM->SwitchState(line.words[1]);
        // Success means that the switch was asked for and a frame has run since.
        engine.StepFrames(1);
        return {};
    });
    runner.AddVerb("swap", [&engine](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        if (line.words.size() != 2) return engine::MakeError(engine::ErrorKind::Invalid, "usage: swap N");
        auto* drawer = ProductTypeDrawer::instance;
        if (!drawer) return engine::MakeError(engine::ErrorKind::NotFound, "no product-type drawer");
        // Numbering starts at 1, so 3 means Products[2]. The text is clamped while still signed:
        // 0, a negative number or a word that is no number becomes 1, where a direct cast of -1
        // would turn into a huge index.
        size_t n = static_cast<size_t>(std::max(1, std::atoi(line.words[1].c_str())));
        for (const auto& tab : drawer->tabs) {
            // Only the tab on show counts, so the same number can mean another product after a
            // change of tab.
            if (tab.GroupType != drawer->ActiveTab()) continue;
            // Must come before the lookup, since n - 1 is used as an index without another check.
            // An empty tab also ends here, as n is at least 1.
            if (n > tab.Products.size()) break;
            const auto& api = WebAPI::Instance().api;
            // The tab lists global product ids, while the swap takes the product's own id, so the
            // catalogue has to translate. Without an API object the lookup is skipped and the
            // product counts as not found.
            auto product = api ? api->GetProductByGlobalProductId(tab.Products[n - 1]) : nullptr;
            if (!product) break;
            HorizontalVerticalScroll::SwapActiveProduct(product->ProductId);
            engine.StepFrames(1);
            return {};
        }
        // Shared by four cases: no tab matches the active one, the number is past the tab's end,
        // there is no API, or the catalogue does not know the product. In none of them has
        // anything been swapped.
        return engine::MakeError(engine::ErrorKind::NotFound, "the drawer's tab has no such product");
    });
}

}  // namespace zelto::app
