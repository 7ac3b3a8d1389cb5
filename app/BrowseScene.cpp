/*
 * Builds the browse screens as a tree of objects in code: the view of rows, the paged product list
 * with its text search, and the category view. AddBrowseScreen first puts the three controllers on
 * one panel, then builds the views and stores pointers to their parts in the controllers' fields,
 * which is how the controllers reach them at run time. Tiles, rows and chips are built once as
 * inactive templates and handed over for copying. The search is added after the list, its grid and
 * its scroller exist, and the favorites panel comes last, when Browse is filled in. TraceBrowse
 * stands apart from the building: it turns the static events of these components into trace lines.
 */
#include "app/BrowseScene.h"
#include "app/FavoritesScene.h"

#include "app/SceneItems.h"
#include "browse/Browse.h"
#include "browse/CategoryItem.h"
#include "browse/CategoryMenu.h"
#include "browse/Collection.h"
#include "browse/Favorite.h"
#include "browse/FavoriteContainer.h"
#include "browse/ProductItem.h"
#include "browse/ProductMenu.h"
#include "browse/SearchBehaviour.h"
#include "browse/SearchTags.h"
#include "browse/SubCategoryHolder.h"
#include "browse/SwipeBack.h"
#include "core/AnimationAndSound.h"
#include "core/App.h"
#include "core/FSScrollController.h"
#include "core/FiniteStateMachine.h"
#include "core/KeyboardHandler.h"
#include "core/PressHandler.h"
#include "core/UIController.h"
#include "core/TilkController.h"
#include "sim/Trace.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/LayoutGroup.h"
#include "ui/Mask.h"
#include "ui/RawImage.h"
#include "ui/ScrollRect.h"
#include "ui/Slider.h"
#include "ui/Text.h"

#include <string>

namespace zelto::app {
namespace {

constexpr glm::vec4 kPanel{0.96f, 0.96f, 0.94f, 1};
constexpr glm::vec4 kTile{1, 1, 1, 1};
constexpr glm::vec4 kAccent{0.0f, 0.35f, 0.65f, 1};

// Adds a canvas group and the animation that works on it, with the same time and easing for both
// directions. `offScreen` is the offset of the hidden place: the side views use 800, a little more
// than the 750 their contents are wide. `onScreen` says whether the object starts shown.
AnimationAndSound* Slides(engine::GameObject& go, glm::vec3 offScreen, bool onScreen) {
    auto* look = go.AddComponent<ui::CanvasGroup>();
    auto* anim = go.AddComponent<AnimationAndSound>();
    anim->Animate = anim->ActivateCanvas = true;
    anim->OnScreenStart = onScreen;
    anim->canvasCGItem = look;
    anim->OffScreenOffset = offScreen;
    anim->MoveInTime = anim->MoveOutTime = 0.3f;
    anim->MoveInEastype = anim->MoveOutEastype = engine::Ease::OutQuad;
    return anim;
}

ui::Text* Label(engine::Scene& scene, engine::Transform& parent, const std::string& name, glm::vec2 anchor,
                glm::vec2 position, glm::vec2 size, float fontSize) {
    auto& rt = Item(scene, name, parent, anchor, position, size);
    auto* text = rt.gameObject().AddComponent<ui::Text>();
    text->fontSize = fontSize;
    text->color = {0.1f, 0.1f, 0.1f, 1};
    // Labels let touches through, so a tap on the text reaches the tile or button behind it.
    text->raycastTarget = false;
    return text;
}

// The image is returned so that a caller can switch off its raycastTarget. Marks that merely
// decorate do so, or they would take the tap meant for the tile under them; the backings of
// buttons leave it as it is.
ui::Image* Backing(engine::GameObject& go, glm::vec4 colour) {
    auto* image = go.AddComponent<ui::Image>();
    image->color = colour;
    return image;
}

// A row that lays its tiles out side by side.
ui::RectTransform& Row(engine::Scene& scene, const std::string& name, engine::Transform& parent, float height) {
    auto& rt = AddItem(scene, name, parent);
    rt.SetSizeDelta({750, height});
    auto* layout = rt.gameObject().AddComponent<ui::HorizontalLayoutGroup>();
    layout->spacing = 16;
    auto* element = rt.gameObject().AddComponent<ui::LayoutElement>();
    // The height is given twice: as the rect's own size above, and here as the preferred size for
    // a layout group around the row. Keep the two equal.
    element->preferredHeight = height;
    element->preferredWidth = 750;
    return rt;
}

// The labels of a tile: name, design text and price at its foot.
Favorite* TileLabels(engine::Scene& scene, ui::RectTransform& tile, float width) {
    // The three labels are anchored to the foot, so they keep their distance from it whatever the
    // height of the tile: the 420 high product tile and the 300 high news tile share them. `width`
    // should be the tile's own width; of 300 the labels take 280, which leaves 10 free on both
    // sides.
    auto* labels = tile.gameObject().AddComponent<Favorite>();
    labels->_name = Label(scene, tile, "Name", {0.5f, 0}, {0, 110}, {width - 20, 40}, 26);
    labels->_category = Label(scene, tile, "Design", {0.5f, 0}, {0, 70}, {width - 20, 36}, 20);
    labels->_price = Label(scene, tile, "Price", {0.5f, 0}, {0, 30}, {width - 20, 36}, 24);
    auto& badge = Item(scene, "New Badge", tile, {0, 1}, {50, -30}, {80, 36});
    Backing(badge.gameObject(), {0.9f, 0.2f, 0.2f, 1})->raycastTarget = false;
    // The badge starts hidden, and its label is a child of it, so the two show and hide together.
    badge.gameObject().SetActive(false);
    labels->_newBadge = &badge.gameObject();
    labels->_newLabel = Label(scene, badge, "New Label", {0.5f, 0.5f}, {0, 0}, {80, 36}, 18);
    return labels;
}

// The pooled list tile: content, thumbnail with its loading and error marks, labels, badges; a tap goes
// through the long-press item command.
engine::GameObject& ProductTileTemplate(engine::Scene&, engine::Transform& templates) {
    engine::Scene& scene = templates.gameObject().scene();  // the templates' own: the assets
    auto& tile = Item(scene, "Product Tile", templates, {0.5f, 0.5f}, {0, 0}, {300, 420});
    auto& go = tile.gameObject();
    Backing(go, kTile);
    auto* item = go.AddComponent<ProductItem>();
    auto* press = go.AddComponent<PressHandler>();
    press->_group = BUTTONENUM::LONGPRESSITEM;
    press->sender = item;             // the copy's own tile
    press->_longPressDuration = {1};  // held, the tile shows on the focus card
    // The picture, marks, labels and badges hang under this child, which the item knows as its
    // targetObj. The root keeps the backing and the press handler, so the content can be switched
    // off while the tile itself stays in its place in the grid.
    auto& content = FullScreen(scene, "Content", tile);
    item->targetObj = &content.gameObject();
    // The picture, its loader and its error mark share one centre, 120 below the top edge, so one
    // can take the place of another without a shift. At 220 high, the picture runs from 10 to 230
    // below the edge.
    auto& thumb = Item(scene, "Thumbnail", content, {0.5f, 1}, {0, -120}, {220, 220});
    auto* raw = thumb.gameObject().AddComponent<ui::RawImage>();
    raw->raycastTarget = false;
    item->_thumbnailImage = raw;
    auto& loading = Item(scene, "Thumbnail Loader", content, {0.5f, 1}, {0, -120}, {60, 60});
    Backing(loading.gameObject(), {0.8f, 0.8f, 0.8f, 1})->raycastTarget = false;
    item->_thumbnailLoader = &loading.gameObject();
    auto& error = Item(scene, "Thumbnail Error", content, {0.5f, 1}, {0, -120}, {80, 80});
    // Unlike the loader's backing, this one keeps its raycastTarget, because the mark is also the
    // reload button and has to receive the tap.
    Backing(error.gameObject(), {0.7f, 0.7f, 0.7f, 1});
    error.gameObject().SetActive(false);
    item->_thumbnailError = &error.gameObject();
    // The handler holds a Ref and tests it at each click, so a click that comes after the item is
    // gone does nothing.
    engine::Ref<ProductItem> reload(item);
    error.gameObject().AddComponent<ui::Button>()->onClick.Bind(*item, [reload] {
        if (reload) reload->OnClickReload();
    });
    item->_favoriteScript = TileLabels(scene, content, 300);
    auto& badge3d = Item(scene, "3D Badge", content, {1, 1}, {-40, -30}, {50, 36});
    Backing(badge3d.gameObject(), kAccent)->raycastTarget = false;
    // This badge stays active in the template, whereas the quantity badge and the error mark start
    // hidden.
    item->_has3DImage = &badge3d.gameObject();
    auto& quantity = Item(scene, "Quantity Badge", content, {1, 0}, {-40, 160}, {50, 50});
    Backing(quantity.gameObject(), kAccent)->raycastTarget = false;
    quantity.gameObject().SetActive(false);
    item->_quantityBadge = &quantity.gameObject();
    item->_quantityLabel = Label(scene, quantity, "Quantity", {0.5f, 0.5f}, {0, 0}, {50, 50}, 24);
    // Switched off once it is built: the template is a pattern to copy and is not itself a tile on
    // the screen.
    go.SetActive(false);
    return go;
}

engine::GameObject& NewsTileTemplate(engine::Scene&, engine::Transform& templates) {
    engine::Scene& scene = templates.gameObject().scene();  // the templates' own: the assets
    auto& tile = Item(scene, "News Tile", templates, {0.5f, 0.5f}, {0, 0}, {220, 300});
    Backing(tile.gameObject(), kTile);
    // The labels go straight onto the tile, so their Favorite component shares the root object
    // with the FavoriteContainer. In the product tile it sits on the content child instead, and
    // the item keeps a pointer to it.
    TileLabels(scene, tile, 220);
    auto* container = tile.gameObject().AddComponent<FavoriteContainer>();
    // The picture above the labels, with its loading and error marks; a long press shows the focus card.
    auto& thumb = Item(scene, "Thumbnail", tile, {0.5f, 1}, {0, -85}, {140, 140});
    auto* picture = thumb.gameObject().AddComponent<ui::RawImage>();
    picture->raycastTarget = false;
    // The picture starts hidden and the loader below starts visible, so a fresh copy looks as if
    // it is loading until the container changes that.
    thumb.gameObject().SetActive(false);
    container->_thumbnailImage = picture;
    auto& loading = Item(scene, "Thumbnail Loader", tile, {0.5f, 1}, {0, -85}, {50, 50});
    Backing(loading.gameObject(), {0.8f, 0.8f, 0.8f, 1})->raycastTarget = false;
    container->_thumbnailLoader = &loading.gameObject();
    auto& error = Item(scene, "Thumbnail Error", tile, {0.5f, 1}, {0, -85}, {70, 70});
    // The error mark has no button here and lets touches through, so a press on it still reaches
    // the tile's own press handler.
    Backing(error.gameObject(), {0.7f, 0.7f, 0.7f, 1})->raycastTarget = false;
    error.gameObject().SetActive(false);
    container->_thumbnailError = &error.gameObject();
    auto* press = tile.gameObject().AddComponent<PressHandler>();
    press->_group = BUTTONENUM::LONGPRESSITEM;
    press->sender = container;
    press->_longPressDuration = {1};
    auto* element = tile.gameObject().AddComponent<ui::LayoutElement>();
    // The preferred size repeats the tile's own 220 by 300, for the horizontal layout of the row
    // it is put in; the news row is 300 high to match.
    element->preferredWidth = 220;
    element->preferredHeight = 300;
    tile.gameObject().SetActive(false);
    return tile.gameObject();
}

// A highlight or root-category tile: a picture area, the title and the product count.
engine::GameObject& CollectionTileTemplate(engine::Scene&, engine::Transform& templates, const std::string& name,
                                           glm::vec2 size, glm::vec4 colour) {
    engine::Scene& scene = templates.gameObject().scene();  // the templates' own: the assets
    auto& tile = Item(scene, name, templates, {0.5f, 0.5f}, {0, 0}, size);
    Backing(tile.gameObject(), colour);
    tile.gameObject().AddComponent<ui::Button>();
    auto* collection = tile.gameObject().AddComponent<Collection>();
    // The picture sits 10 below the top edge and leaves 90 free at the foot for the title and the
    // count. For a 360 by 200 tile it is 340 by 100 with its centre at -60, so it runs from -10 to
    // -110. The tile has to be higher than 100 and wider than 20, or the picture has no area.
    auto& picture = Item(scene, "Picture", tile, {0.5f, 1}, {0, -size.y / 2 + 40}, {size.x - 20, size.y - 100});
    auto* image = picture.gameObject().AddComponent<ui::Image>();
    image->raycastTarget = false;
    collection->_image = &picture.gameObject();
    collection->_imageScript = image;
    // The loader and the reload mark share one spot, 30 above the middle of the tile; the loader
    // starts visible and the reload mark hidden.
    auto& loading = Item(scene, "Picture Loader", tile, {0.5f, 0.5f}, {0, 30}, {50, 50});
    Backing(loading.gameObject(), {0.8f, 0.8f, 0.8f, 1})->raycastTarget = false;
    collection->_preLoader = &loading.gameObject();
    auto& reload = Item(scene, "Picture Reload", tile, {0.5f, 0.5f}, {0, 30}, {70, 70});
    Backing(reload.gameObject(), {0.7f, 0.7f, 0.7f, 1});
    // The method is given by name as text, so renaming it on Collection means changing this string
    // too; the compiler does not tie the two together.
    reload.gameObject().AddComponent<ui::Button>()->onClick.AddPersistentListener(*collection, "OnClickReload");
    reload.gameObject().SetActive(false);
    collection->_reloadImage = &reload.gameObject();
    collection->_title = Label(scene, tile, "Title", {0.5f, 0}, {0, 60}, {size.x - 20, 40}, 26);
    collection->_nrOfItems = Label(scene, tile, "Count", {0.5f, 0}, {0, 22}, {size.x - 20, 30}, 20);
    auto* element = tile.gameObject().AddComponent<ui::LayoutElement>();
    element->preferredWidth = size.x;
    element->preferredHeight = size.y;
    tile.gameObject().SetActive(false);
    return tile.gameObject();
}

engine::GameObject& SubCategoryRowTemplate(engine::Scene&, engine::Transform& templates, CategoryMenu& menu) {
    engine::Scene& scene = templates.gameObject().scene();  // the templates' own: the assets
    // The 480 of the row are a band of 80 for the title and the open button, and 400 for the
    // scroll area: that is centred 200 above the foot and so fills 0 to 400.
    auto& row = Item(scene, "SubCategory Row", templates, {0.5f, 0.5f}, {0, 0}, {750, 480});
    auto* holder = row.gameObject().AddComponent<SubCategoryHolder>();
    auto* element = row.gameObject().AddComponent<ui::LayoutElement>();
    element->preferredWidth = 750;
    element->preferredHeight = 480;
    holder->_label = Label(scene, row, "Row Title", {0, 1}, {200, -30}, {380, 50}, 30);
    auto& open = Item(scene, "Row Open", row, {1, 1}, {-90, -30}, {160, 50});
    Backing(open.gameObject(), kAccent);
    auto* item = open.gameObject().AddComponent<CategoryItem>();
    // The item keeps a pointer to the menu, which is why the menu has to exist before this
    // template is built.
    item->_menu = &menu;
    engine::Ref<CategoryItem> opens(item);
    open.gameObject().AddComponent<ui::Button>()->onClick.Bind(*item, [opens] {
        if (opens) opens->OnMenuItemClick();
    });
    holder->_categoryItem = item;
    auto& scroll = Item(scene, "Row Scroll", row, {0.5f, 0}, {0, 200}, {750, 400});
    holder->_horizontalScroll = scroll.gameObject().AddComponent<ui::ScrollRect>();
    auto& products = FullScreen(scene, "Row Products", scroll);
    products.gameObject().AddComponent<ui::HorizontalLayoutGroup>()->spacing = 12;
    holder->_productsContainer = &products.gameObject();
    // The holder gets the same object twice: as the container that products go into and as its
    // targetObj. Switching the one off therefore hides the other.
    holder->targetObj = &products.gameObject();
    row.gameObject().SetActive(false);
    return row.gameObject();
}

// ---- the text search of the product list view ----

// A chip: a backing, its text and a size the chip row lays out.
ui::RectTransform& Chip(engine::Scene&, engine::Transform& templates, const std::string& name, glm::vec4 colour) {
    // The chip comes back already inactive, and the callers then add the behaviour and the button
    // that make it a suggestion or an active chip. Its label is not handed back, so code that sets
    // the text has to find it below the chip.
    engine::Scene& scene = templates.gameObject().scene();  // the templates' own: the assets
    auto& chip = Item(scene, name, templates, {0.5f, 0.5f}, {0, 0}, {200, 70});
    Backing(chip.gameObject(), colour);
    Label(scene, chip, "Text", {0.5f, 0.5f}, {0, 0}, {190, 60}, 24);
    auto* element = chip.gameObject().AddComponent<ui::LayoutElement>();
    element->preferredWidth = 200;
    element->preferredHeight = 70;
    chip.gameObject().SetActive(false);
    return chip;
}

// Both ends of the price range use this builder. The flag on SearchSlider is what tells the two
// sliders apart, so exactly one of them should be made with `isMin` true.
ui::Slider* PriceSlider(engine::Scene& scene, engine::Transform& parent, const std::string& name, float y, bool isMin) {
    auto& rt = Item(scene, name, parent, {0.5f, 0.5f}, {0, y}, {600, 40});
    Backing(rt.gameObject(), {0.8f, 0.8f, 0.8f, 1});
    auto* slider = rt.gameObject().AddComponent<ui::Slider>();
    rt.gameObject().AddComponent<SearchSlider>()->IsMinSlider = isMin;
    return slider;
}

// No click handler is attached: the press handler carries just a group, and whoever listens for
// presses tells the buttons apart by it. A new button of this kind therefore needs a group that a
// listener knows.
ui::RectTransform& BusButton(engine::Scene& scene, engine::Transform& parent, const std::string& name, BUTTONENUM group,
                             glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    auto& rt = Item(scene, name, parent, anchor, position, size);
    Backing(rt.gameObject(), kAccent);
    rt.gameObject().AddComponent<PressHandler>()->_group = group;
    return rt;
}

void AddSearch(engine::Scene& scene, ui::RectTransform& panel, ui::RectTransform& browseView, ui::RectTransform& list,
               engine::Transform& templates, ui::GridLayoutGroup& results, FSScrollController& scroller) {
    // On the browse panel, which stays on while the list view slides in and out.
    auto& holder = AddItem(scene, "Search", panel);
    auto* search = holder.gameObject().AddComponent<SearchBehaviour>();
    search->_searchItemsVLayout = &results;
    // Starts the grid below the search box. The padding is a whole number, so a fraction in the
    // constant would be cut off.
    results.padding.top = static_cast<int>(SearchBehaviour::topPaddingNormal);

    // The search machine: it starts idle; entering and leaving the search act.
    auto& machine = AddItem(scene, "Search FSM", holder);
    auto* fsm = machine.gameObject().AddComponent<FiniteStateMachine>();
    fsm->StartState = AddView<FsmSearchEmpty>(scene, machine.gameObject());
    AddView<FsmSearchEnter>(scene, machine.gameObject());
    AddView<FsmSearchExit>(scene, machine.gameObject());
    // The machine is handed to the search after its states have been added.
    search->FsmSearch = fsm;

    // The browse view's search button opens the search in the list view.
    // The search slides the list view over the browse view; its back button slides it out again.
    BusButton(scene, browseView, "Search Button", BUTTONENUM::SEARCH, {1, 1}, {-70, -60}, {100, 100});

    // The search box: the field, and the button that shows the magnifier or the clearing cross.
    auto& box = Item(scene, "Search Box", list, {0.5f, 1}, {0, -60}, {500, 90});
    // One canvas group covers the field and the button, and it goes to the search behaviour and to
    // the layout controller alike. A fade by either one acts on the whole box.
    auto* boxLook = box.gameObject().AddComponent<ui::CanvasGroup>();
    auto& field = Item(scene, "Search Field", box, {0, 0.5f}, {210, 0}, {410, 80});
    Backing(field.gameObject(), kTile);
    search->searchInputField = field.gameObject().AddComponent<ui::InputField>();
    auto& clear = BusButton(scene, box, "Search Clear Button", BUTTONENUM::CLEARSEARCH, {1, 0.5f}, {-50, 0}, {80, 80});
    // This picks up the image that BusButton put on the same object as its backing. If BusButton
    // stopped adding one, there would be no image here to take the sprite below.
    search->_searchButtonImage = clear.gameObject().GetComponent<ui::Image>();
    // The two icons are separate textures, so the button can change between them by swapping its
    // sprite; it starts on the first.
    search->_searchIcon = std::make_shared<engine::Texture2D>(8, 8);
    search->_searchIconX = std::make_shared<engine::Texture2D>(8, 8);
    search->_searchButtonImage->sprite = search->_searchIcon;
    search->canvasLabelSearch = boxLook;
    // The layout controller is optional, but it has to be in the scene before this runs; one that
    // is added later is not joined to the search box.
    if (auto* layout = scene.FindObjectOfType<UIController>(true)) {
        layout->searchObj = &box.gameObject();
        layout->inputObj = boxLook;
        layout->cgSearch = boxLook;
    }

    // The suggestion chips, riding above the keyboard when nothing was found.
    auto& suggestions = Item(scene, "Suggestions", list, {0.5f, 1}, {0, SearchBehaviour::_searchTagHolderY}, {750, 80});
    // Hidden by alpha instead of being switched off, so the holder and its KeyboardHandler stay
    // active while the chips cannot be seen.
    suggestions.gameObject().AddComponent<ui::CanvasGroup>()->alpha = 0;
    auto* keyboard = suggestions.gameObject().AddComponent<KeyboardHandler>();
    // The handler's target is the holder itself, so the row of chips below it moves along.
    keyboard->target = &suggestions;
    search->SearchSuggestionsHolder = &suggestions;
    auto& chips = AddItem(scene, "Suggestion Chips", suggestions);
    chips.SetSizeDelta({750, 80});
    chips.gameObject().AddComponent<ui::HorizontalLayoutGroup>()->spacing = 12;
    // The row grows with its chips while the holder around it stays 750 wide. Five chips of 200
    // with gaps of 12 need 5 * 200 + 4 * 12 = 1048.
    chips.gameObject().AddComponent<ui::ContentSizeFitter>()->horizontalFit =
        ui::ContentSizeFitter::FitMode::PreferredSize;
    // A bare rect without an image: it serves purely as a position, 200 above the foot of the list
    // view.
    auto& bottom = Item(scene, "Search Bottom Align", list, {0.5f, 0}, {0, 200}, {750, 10});
    search->_bottomAlignObj = &bottom;

    // The active chips; a tap on one removes it.
    auto& active = Item(scene, "Active Chips", list, {0.5f, 1}, {0, -150}, {750, 80});
    search->_activeSearchTagHolder = &active;
    auto& activeRow = AddItem(scene, "Active Chip Row", active);
    activeRow.SetSizeDelta({750, 80});
    activeRow.gameObject().AddComponent<ui::HorizontalLayoutGroup>()->spacing = 12;

    auto& suggestion = Chip(scene, templates, "Suggestion Chip", {0.85f, 0.9f, 1, 1});
    auto* tag = suggestion.gameObject().AddComponent<TagsBehaviour>();
    // The method names given as text here and for the active chip below must match those on the
    // two tag behaviours.
    suggestion.gameObject().AddComponent<ui::Button>()->onClick.AddPersistentListener(*tag, "OnClick");
    search->_tagTemplate = &suggestion.gameObject();
    auto& activeChip = Chip(scene, templates, "Active Chip", kAccent);
    activeChip.gameObject().AddComponent<ui::CanvasGroup>();
    auto* activeTag = activeChip.gameObject().AddComponent<ActiveTagBehaviour>();
    activeChip.gameObject().AddComponent<ui::Button>()->onClick.AddPersistentListener(*activeTag, "OnRemoveActiveTag");
    search->_activeTagTemplate = &activeChip.gameObject();

    // The filter button, shown once a term is fixed, and the price filter menu below the search box.
    auto& filterHolder = Item(scene, "Filter Button Holder", list, {0.5f, 1}, {0, 0}, {750, 10});
    auto& filterButton =
        BusButton(scene, filterHolder, "Filter Button", BUTTONENUM::FILTERBUTTON, {0.5f, 0.5f}, {0, 0}, {300, 90});
    search->filterButtonBackground = &filterButton;
    search->filterButtonText = Label(scene, filterButton, "Filter Label", {0.5f, 0.5f}, {0, 0}, {280, 80}, 26);
    // Just the button is switched off; its holder stays active and keeps the place where the
    // button appears.
    filterButton.gameObject().SetActive(false);
    auto& filterMenu = Item(scene, "Filter Menu", list, {0.5f, 1}, {0, SearchBehaviour::topPaddingNormal}, {750, 0});
    search->_searchFilterHolderHelper = &filterMenu;
    auto* filterLook = filterMenu.gameObject().AddComponent<ui::CanvasGroup>();
    // The closed menu is hidden in three ways: its height is 0, its alpha is 0 and its body,
    // further down, is inactive. Opening it has to undo all three, and closing it should restore
    // them.
    filterLook->alpha = 0;
    search->_priceFilterCG = filterLook;
    auto& body = FullScreen(scene, "Filter Body", filterMenu);
    Backing(body.gameObject(), kTile);
    search->_minSlider = PriceSlider(scene, body, "Min Price Slider", 30, true);
    search->_maxSlider = PriceSlider(scene, body, "Max Price Slider", -30, false);
    // The labels follow their sliders in height: 30 above the middle for the minimum and 30 below
    // it for the maximum. With sliders 40 high, that spacing leaves a gap of 20 between them.
    search->_minLabel = Label(scene, body, "Min Price", {0, 0.5f}, {100, 30}, {180, 40}, 22);
    search->_maxLabel = Label(scene, body, "Max Price", {1, 0.5f}, {-100, -30}, {180, 40}, 22);
    body.gameObject().SetActive(false);

    // Nothing found, and the loader while a search has shown nothing yet.
    search->_placeholderNothingFound =
        &Label(scene, list, "Nothing Found", {0.5f, 0.5f}, {0, 200}, {700, 60}, 30)->gameObject();
    search->_reportBugs = &Label(scene, list, "Report Bugs", {0.5f, 0.5f}, {0, 120}, {700, 50}, 24)->gameObject();
    auto& image = Item(scene, "Nothing Found Image", list, {0.5f, 0.5f}, {0, 350}, {200, 200});
    Backing(image.gameObject(), {0.8f, 0.8f, 0.8f, 1})->raycastTarget = false;
    search->_imageNothingFound = &image.gameObject();
    // The list in braces needs one element type, so the first two fields are turned into plain
    // pointers with get() to match the address of the image object.
    for (auto* part : {search->_placeholderNothingFound.get(), search->_reportBugs.get(), &image.gameObject()})
        part->SetActive(false);
    auto& loader = Item(scene, "Search Loader", list, {0.5f, 0.5f}, {0, 0}, {100, 100});
    Backing(loader.gameObject(), kAccent)->raycastTarget = false;
    loader.gameObject().SetActive(false);
    search->_loader = &loader.gameObject();

    // A fast swipe to the right goes back; a scroll of the list cancels it.
    auto* swipe = holder.gameObject().AddComponent<SwipeBack>();
    // As with the buttons, the handler goes through a Ref, so scrolling after the swipe component
    // is gone has no effect.
    engine::Ref<SwipeBack> swiping(swipe);
    scroller.OnScroll.Bind(*swipe, [swiping](glm::vec2 v) {
        if (swiping) swiping->OnScroller(v);
    });
}

}  // namespace

void AddBrowseScreen(engine::Scene& scene, engine::Transform& canvas, TilkController& hub) {
    (void)hub;
    auto& panel = FullScreen(scene, "Browse", canvas);
    auto& go = panel.gameObject();
    auto* browse = go.AddComponent<Browse>();
    // The whole screen starts hidden, 1400 below its place, and slides up from there.
    browse->BrowseAnim = Slides(go, {0, -1400, 0}, false);
    // The three controllers sit on the panel's object and reach one another through the pointers
    // set here. Views and templates further down write into their fields, so this has to come
    // before them.
    auto* menu = go.AddComponent<CategoryMenu>();
    auto* products = go.AddComponent<ProductMenu>();
    browse->CatMenu = menu;
    browse->ProductMenu = products;
    menu->_productMenu = products;

    auto& templates = TemplateHolder(scene, "Browse Templates");
    auto& pool = AddItem(scene, "Tile Pool", panel);
    // The pool is inactive, so tiles parked under it disappear without a change to their own
    // active flag. The product menu and the category menu share it.
    pool.gameObject().SetActive(false);
    products->parentPool = &pool;
    menu->_poolBufferSubCat = &pool;

    // The browse view: one column of rows.
    auto& view = FullScreen(scene, "Browse View", panel);
    Backing(view.gameObject(), kPanel);
    // The browse view starts on screen and leaves to the left, while the list and category views
    // wait 800 to the right. Opposite signs make the change look like one sideways move.
    Slides(view.gameObject(), {-800, 0, 0}, true);
    browse->BrowseView = &view.gameObject();
    auto& content = Item(scene, "Browse Content", view, {0.5f, 1}, {0, -40}, {750, 1200});
    // With the pivot at the top, the fitter's changes of height go downwards. Growing from 1200 to
    // 1400 adds 200 at the foot; with a centred pivot, 100 of that would push the first row up.
    content.SetPivot({0.5f, 1});
    auto* column = content.gameObject().AddComponent<ui::VerticalLayoutGroup>();
    column->spacing = 24;
    auto* fitter = content.gameObject().AddComponent<ui::ContentSizeFitter>();
    fitter->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
    browse->BrowseViewContent = &content.gameObject();
    auto& highlights = Row(scene, "Highlights", content, 260);
    highlights.gameObject().SetActive(false);
    // The base and the parent are one object here, so tiles put under the parent are hidden as
    // long as the base is switched off.
    browse->highlightsBase = &highlights.gameObject();
    browse->_highlightParent = &highlights;
    auto& spacer = Row(scene, "Spacer Top", content, 40);
    spacer.gameObject().SetActive(false);
    browse->spacerTopBrowse = &spacer.gameObject();
    auto& news = Row(scene, "News Row", content, 300);
    browse->_newsParent = &news;
    auto& viewAll = Item(scene, "View All", news, {0.5f, 0.5f}, {0, 0}, {120, 300});
    Backing(viewAll.gameObject(), kAccent);
    auto& categories = AddItem(scene, "Category Row", content);
    auto* grid = categories.gameObject().AddComponent<ui::GridLayoutGroup>();
    // Two columns and the gap take 2 * 360 + 20 = 740 of the 750 available, so a wider cell or gap
    // would not fit.
    grid->cellSize = {360, 200};
    grid->spacing = {20, 20};
    grid->constraint = ui::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    // The height is a starting value, since the fitter sets it from the tiles: eight of them make
    // four rows, 4 * 200 + 3 * 20 = 860.
    categories.SetSizeDelta({750, 700});
    categories.gameObject().AddComponent<ui::ContentSizeFitter>()->verticalFit =
        ui::ContentSizeFitter::FitMode::PreferredSize;
    browse->_categoryParent = &categories;
    browse->_getStartedParent = &Row(scene, "Get Started Row", content, 300);
    browse->_newsTemplate = &NewsTileTemplate(scene, templates);
    // News and favorites are copied from the same template, so a change to the news tile shows in
    // both.
    browse->_favoriteTemplate = browse->_newsTemplate;
    // Both tile sizes repeat those of their holders: 260 is the height of the highlights row, and
    // 360 by 200 is the cell of the category grid. Change them in pairs.
    browse->_highlightTemplate = &CollectionTileTemplate(scene, templates, "Highlight Tile", {320, 260}, kAccent);
    browse->_categoryTemplate = &CollectionTileTemplate(scene, templates, "Category Tile", {360, 200}, kTile);

    // The product list view: title, back button and the paged grid.
    auto& list = FullScreen(scene, "Product List View", panel);
    Backing(list.gameObject(), kPanel);
    browse->ProductViewTempAnim = Slides(list.gameObject(), {800, 0, 0}, false);
    browse->ProductViewTemp = &list.gameObject();
    products->_title = Label(scene, list, "List Title", {0.5f, 1}, {0, -60}, {600, 60}, 34);
    auto& back = Item(scene, "List Back Button", list, {0, 1}, {70, -60}, {100, 100});
    Backing(back.gameObject(), kAccent);
    // The menu gets the button itself, and no click handler is attached at this point.
    menu->BackMenuButton = back.gameObject().AddComponent<ui::Button>();
    auto& viewport = Item(scene, "List Viewport", list, {0.5f, 0.5f}, {0, -60}, {750, 1214});
    viewport.gameObject().AddComponent<ui::Mask>();
    Backing(viewport.gameObject(), kPanel);
    // The position is relative to the middle of the viewport: 607 is half of its 1214, and with
    // the pivot set at the top on the next line the grid begins exactly at the viewport's upper
    // edge. A new viewport height means a new value here.
    auto& gridContent = Item(scene, "Product Grid", viewport, {0.5f, 0.5f}, {0, 607}, {750, 0});
    gridContent.SetPivot({0.5f, 1});
    auto* productGrid = gridContent.gameObject().AddComponent<ui::GridLayoutGroup>();
    // Two columns of tall tiles: a page of 18 reaches well past both paging limits, so tiles recycle
    // only once they are far off screen.
    productGrid->cellSize = {360, 480};
    // In numbers: 18 tiles make nine rows, 9 * 480 + 8 * 20 = 4480 before the padding, against a
    // viewport of 1214. Across, 2 * 360 + 16 = 736 fits into the 750.
    productGrid->spacing = {16, 20};
    productGrid->constraint = ui::GridLayoutGroup::Constraint::FixedColumnCount;
    productGrid->constraintCount = 2;
    gridContent.gameObject().AddComponent<ui::ContentSizeFitter>()->verticalFit =
        ui::ContentSizeFitter::FitMode::PreferredSize;
    auto* scroller = gridContent.gameObject().AddComponent<FSScrollController>();
    // The scroller sits on the content and is told its viewport and its grid. The menu below gets
    // this same scroller and grid, so paging and scrolling work on one layout; replace them in
    // both places or not at all.
    scroller->ScrollHolder = &viewport;
    scroller->gridLayout = productGrid;
    menu->scroller = scroller;
    menu->grid = productGrid;
    browse->RealProductItemParent = &gridContent;
    // Browse and the product menu have to name the same parent, as both refer to the tiles of this
    // one grid.
    products->gridParent = &gridContent;
    products->_productItemTemplate = &ProductTileTemplate(scene, templates);

    // The category view: title and a column of sub-category rows, then the new and random rows and the
    // all-products item.
    auto& category = FullScreen(scene, "Category View", panel);
    Backing(category.gameObject(), kPanel);
    browse->ProductViewAnim = Slides(category.gameObject(), {800, 0, 0}, false);
    browse->ProductView = &category.gameObject();
    menu->_titleSubcategories = Label(scene, category, "Category Title", {0.5f, 1}, {0, -60}, {600, 60}, 34);
    auto& scroll = Item(scene, "Category Scroll", category, {0.5f, 0.5f}, {0, -60}, {750, 1214});
    browse->CategoryTitleMask = scroll.gameObject().AddComponent<ui::ScrollRect>();
    auto& categoryContent = Item(scene, "Category Content", scroll, {0.5f, 1}, {0, 0}, {750, 1214});
    // A top pivot again, so that the content grows downwards when rows are added.
    categoryContent.SetPivot({0.5f, 1});
    categoryContent.gameObject().AddComponent<ui::VerticalLayoutGroup>()->spacing = 20;
    categoryContent.gameObject().AddComponent<ui::ContentSizeFitter>()->verticalFit =
        ui::ContentSizeFitter::FitMode::PreferredSize;
    browse->CategoryTitleMask->content = &categoryContent;
    auto& rows = AddItem(scene, "Category Rows", categoryContent);
    // The height starts at 0 because there are no rows yet; the fitter below follows them, and the
    // outer column's fitter then follows this block.
    rows.SetSizeDelta({750, 0});
    rows.gameObject().AddComponent<ui::VerticalLayoutGroup>()->spacing = 16;
    rows.gameObject().AddComponent<ui::ContentSizeFitter>()->verticalFit =
        ui::ContentSizeFitter::FitMode::PreferredSize;
    browse->ProductViewCollectionParent = &rows;
    // Both controllers get the same parent for the rows, as they do for the grid of the list view.
    products->_productItemParent = &rows;
    auto& highlightsBlock = Row(scene, "Category Highlights", categoryContent, 10);
    highlightsBlock.gameObject().SetActive(false);
    browse->categoryHighlightsBase = &highlightsBlock.gameObject();
    menu->_subHighLightsParent = &highlightsBlock;
    auto& newBlock = Row(scene, "New Products", categoryContent, 300);
    newBlock.gameObject().SetActive(false);
    // The block to switch and the parent for the tiles are the same object, as with the highlights
    // above, so new products stay out of sight until the block is activated.
    menu->_baseSubNewProducts = &newBlock.gameObject();
    menu->_subNewParent = &newBlock;
    menu->_subAllParent = &Row(scene, "Random Products", categoryContent, 300);
    menu->_subCatParent = &Row(scene, "Sub Categories", categoryContent, 10);
    auto& all = Item(scene, "All Products", categoryContent, {0.5f, 0.5f}, {0, 0}, {750, 100});
    Backing(all.gameObject(), kAccent);
    auto* allItem = all.gameObject().AddComponent<CategoryItem>();
    allItem->_menu = menu;
    // This item takes the same click path as the open button of a sub-category row; the filter set
    // beforehand is what makes it stand for the whole range.
    allItem->_filter = FILTERCAT::ALLCAT;
    engine::Ref<CategoryItem> opensAll(allItem);
    all.gameObject().AddComponent<ui::Button>()->onClick.Bind(*allItem, [opensAll] {
        if (opensAll) opensAll->OnMenuItemClick();
    });
    menu->_allProdCategoryObject = &all.gameObject();
    // The loader hangs on the category view and not in the scrolled content, so it stays in the
    // middle while the content moves. It lets touches through.
    auto& loader = Item(scene, "Category Loader", category, {0.5f, 0.5f}, {0, 0}, {100, 100});
    Backing(loader.gameObject(), kAccent)->raycastTarget = false;
    loader.gameObject().SetActive(false);
    menu->_loaderSubs = &loader.gameObject();
    // Built after the menu, whose address goes into the open button of the row.
    menu->_subCategoryRowTemplate = &SubCategoryRowTemplate(scene, templates, *menu);

    // The list view, the templates, the grid and the scroller must be complete by now, because the
    // search attaches its parts to them and sets the grid's padding.
    AddSearch(scene, panel, view, list, templates, *productGrid, *scroller);
    // The favorites panel goes on the canvas and not under the browse panel, so sliding the browse
    // screen away does not move it.
    AddFavoritesPanel(scene, canvas, *browse, hub);
}

// The handlers keep a reference to the trace, so it has to outlive the connections. The events are
// static: one call covers whichever instances exist, before or after a scene is built, and a
// second call would write the lines twice.
void TraceBrowse(sim::Trace& trace, engine::ConnectionSet& connections) {
    connections += CategoryMenu::OnCategoryViewShown.Subscribe([&trace](const std::string& name, int rows) {
        trace.Emit("browse",
                   {{"event", std::string("category view")}, {"category", name}, {"rows", static_cast<double>(rows)}});
    });
    connections += CategoryMenu::OnListShown.Subscribe([&trace](const std::string& title, int count, int page) {
        trace.Emit("browse", {{"event", std::string("list")},
                              {"title", title},
                              {"products", static_cast<double>(count)},
                              {"page", static_cast<double>(page)}});
    });
    connections += CategoryMenu::OnPageMoved.Subscribe([&trace](int first, int last) {
        trace.Emit("browse", {{"event", std::string("paged")},
                              {"first", static_cast<double>(first)},
                              {"last", static_cast<double>(last)}});
    });
    connections += SearchBehaviour::OnSearched.Subscribe([&trace](const std::string& query) {
        auto* menu = Browse::instance ? Browse::instance->CatMenu.get() : nullptr;
        // The event carries just the query; the count is read from the category menu at that
        // moment. If Browse, its menu or the list of ids is missing, 0 is written, so a 0 can also
        // mean that there was no list to count.
        const double found = menu && menu->productIDs ? static_cast<double>(menu->productIDs->size()) : 0;
        trace.Emit("browse", {{"event", std::string("search")}, {"query", query}, {"products", found}});
    });
    connections +=
        SearchBehaviour::OnSuggestionsShown.Subscribe([&trace](const std::vector<std::string>& chips, bool highlights) {
            std::string joined;
            // The separator is chosen before the chip is appended, and it is left out while the
            // text is still empty: "chair" and "lamp" give "chair, lamp", and no chips give an
            // empty text. An empty first chip therefore adds no leading comma.
            for (const auto& c : chips) joined += (joined.empty() ? "" : ", ") + c;
            trace.Emit("browse",
                       {{"event", std::string(highlights ? "highlight chips" : "suggestions")}, {"chips", joined}});
        });
    connections += SearchBehaviour::OnActiveTagAdded.Subscribe([&trace](const std::string& chip) {
        trace.Emit("browse", {{"event", std::string("active chip")}, {"chip", chip}});
    });
    connections += SearchBehaviour::OnPriceRange.Subscribe([&trace](int min, int max, int selMin, int selMax) {
        // `min` and `max` are the bounds of the range, while `from` and `to` are the part of it
        // that is selected.
        trace.Emit("browse", {{"event", std::string("price filter")},
                              {"min", static_cast<double>(min)},
                              {"max", static_cast<double>(max)},
                              {"from", static_cast<double>(selMin)},
                              {"to", static_cast<double>(selMax)}});
    });
    connections += Collection::OnPictureShown.Subscribe([&trace](const std::string& title, const std::string& shown) {
        trace.Emit("browse", {{"event", std::string("tile picture")}, {"tile", title}, {"shown", shown}});
    });
    connections += SwipeBack::OnSwipedBack.Subscribe([&trace] {
        trace.Emit("browse", {{"event", std::string("swipe back")}});
    });
}

}  // namespace zelto::app
