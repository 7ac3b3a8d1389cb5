/*
 * Builds the product detail page under the canvas and hands its parts to the scene's VisualSearch,
 * which must exist first. AddProductDetail creates the page from top to bottom, using small
 * helpers for labels, buttons, bars and collapsible sections, and stores each part in the field
 * VisualSearch or one of its components reads. Tiles, dots, pictures and variant rows are made
 * once as inactive templates under a separate holder. RegisterDetailTrace is independent of the
 * building: it listens to two VisualSearch events and writes "detail" lines.
 */
#include "app/DetailScene.h"

#include "app/SceneItems.h"
#include "browse/ProductDropdown.h"
#include "browse/ProductInfoExpandBehaviour.h"
#include "catalogue/ProductModel.h"
#include "core/AnimationAndSound.h"
#include "core/App.h"
#include "core/PressHandler.h"
#include "core/ScrollRectSnap.h"
#include "sim/Trace.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/Mask.h"
#include "ui/PointerEventData.h"
#include "ui/RawImage.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"
#include "visualsearch/BottomPanelScroll.h"
#include "visualsearch/ExtraInformation.h"
#include "visualsearch/RelatedProductBehaviour.h"
#include "visualsearch/VSMultiImageSlider.h"
#include "visualsearch/VSTopbar.h"
#include "visualsearch/VisualSearch.h"

#include <algorithm>
#include <string>

namespace zelto::app {
namespace {

// The page's scroll view: the toolkit stand-in keeps positions only, so a one-finger drag moves the
// vertical position here and the change is reported as a real scroll view would report it.
class DetailPageScroll : public engine::Behaviour, public ui::IBeginDragHandler, public ui::IDragHandler {
    ENGINE_COMPONENT(DetailPageScroll)

public:
    // Set by AddProductDetail right after the component is added; until then OnDrag does nothing.
    engine::Ref<ui::ScrollRect> scroll;
    // The drag distance that covers the whole range of the normalized position, from 0 to 1.
    float contentHeight = 1600;

    // Nothing is recorded at the start of a drag, since OnDrag works from each event's own delta
    // and not from a starting point.
    void OnBeginDrag(ui::PointerEventData&) override {}
    // Adds the drag's share of the content height to the position and clamps the sum. A delta of
    // 160 over 1600 moves it by 0.1, so 0.5 becomes 0.6, while 0.95 would become 1.05 and is held
    // at 1.
    void OnDrag(ui::PointerEventData& eventData) override {
        if (!scroll) return;
        float& y = scroll->verticalNormalizedPosition;
        y = std::clamp(y + eventData.delta.y / contentHeight, 0.f, 1.f);
        // Reported on each drag event, even when the clamp left the position as it was. The
        // horizontal part is a constant 0 because this page scrolls up and down only.
        if (auto* vs = VisualSearch::Instance) vs->OnExtendedProductInfoScroll({0, y});
    }
};

// The anchor is fixed at the top centre of the parent, so callers pass a negative y to move the
// text down. The text itself is left for the caller or a later fill.
ui::Text* Label(engine::Scene& scene, engine::Transform& parent, const std::string& name, glm::vec2 position,
                glm::vec2 size, float fontSize = 28) {
    auto* text = Item(scene, name, parent, {0.5f, 1}, position, size).gameObject().AddComponent<ui::Text>();
    text->fontSize = fontSize;
    text->color = {0.1f, 0.1f, 0.1f, 1};
    // The text takes no pointer hits, so a press on a caption goes to the button or image it lies
    // on.
    text->raycastTarget = false;
    return text;
}

// Puts the coloured image and the button on one object, so the face that is seen is the face that
// is pressed. The action is not bound here; the caller does that with the returned button.
ui::Button* PageButton(engine::Scene& scene, engine::Transform& parent, const std::string& name, glm::vec2 anchor,
                       glm::vec2 position, glm::vec2 size, glm::vec4 colour) {
    auto& rt = Item(scene, name, parent, anchor, position, size);
    rt.gameObject().AddComponent<ui::Image>()->color = colour;
    return rt.gameObject().AddComponent<ui::Button>();
}

// Builds a bar at the foot of the parent and returns its animation, through which the caller
// reaches the object to add the press handling. Both bars on the page get the same place and size.
// The offset of -300 from the resting y of 70 gives -230, well past the bar's own height of 110.
AnimationAndSound* ButtonBar(engine::Scene& scene, engine::Transform& parent, const std::string& name,
                             glm::vec4 colour) {
    auto& bar = Item(scene, name, parent, {0.5f, 0}, {0, 70}, {690, 110});
    bar.gameObject().AddComponent<ui::Image>()->color = colour;
    auto* anim = bar.gameObject().AddComponent<AnimationAndSound>();
    anim->Animate = true;
    anim->OffScreenOffset = {0, -300, 0};
    anim->MoveInTime = anim->MoveOutTime = 0.25f;
    anim->MoveInEastype = anim->MoveOutEastype = engine::Ease::OutQuad;
    return anim;
}

// One collapsible section: header with its expander, and the text block it opens.
// The header's caption is named after its translation key, so the language load fills it.
void Section(engine::Scene& scene, engine::Transform& parent, const std::string& name, const std::string& key, float y,
             engine::Ref<engine::GameObject>& header, engine::Ref<ProductInfoExpandBehaviour>& expand,
             engine::Ref<ui::Text>& text) {
    // The header, expander and text go out through the reference parameters, which the calls below
    // tie directly to VisualSearch's fields.
    auto& head = Item(scene, name + " Header", parent, {0.5f, 1}, {0, y}, {690, 40});
    head.gameObject().AddComponent<ui::Image>()->color = {0.9f, 0.9f, 0.88f, 1};
    header = &head.gameObject();
    // The key doubles as the first caption, so the header shows the key itself until a translation
    // replaces it.
    Label(scene, head, key, {0, -20}, {650, 40}, 22)->text = key;
    auto* behaviour = head.gameObject().AddComponent<ProductInfoExpandBehaviour>();
    expand = behaviour;
    // The holder is a child of the header, so switching the header off takes the text block with
    // it.
    auto& holder = Item(scene, name + " Holder", head, {0.5f, 0}, {0, -110}, {690, 160});
    behaviour->holderBackground = &holder;
    behaviour->vertLayoutBackground = holder.gameObject().AddComponent<ui::VerticalLayoutGroup>();
    text = Label(scene, holder, name + " Text", {0, 0}, {690, 160}, 22);
    // Switched off last, once the parts are wired. A section without text can then simply stay
    // hidden.
    head.gameObject().SetActive(false);
}

}  // namespace

// Needs the VisualSearch in the scene beforehand: without one it returns before creating anything.
// It overwrites the page fields of that object, so it is meant to run once for a scene.
void AddProductDetail(engine::Scene& scene, engine::Transform& canvas) {
    auto* vs = scene.FindObjectOfType<VisualSearch>(true);
    if (!vs) return;

    // The page panel: in from the right (or up from below), over the blur and the AR buttons.
    auto& page = FullScreen(scene, "Product Page", canvas);
    auto& pageObject = page.gameObject();
    pageObject.AddComponent<ui::Image>()->color = {0.98f, 0.98f, 0.97f, 1};
    auto* pageAnim = pageObject.AddComponent<AnimationAndSound>();
    pageAnim->Animate = true;
    // The widest parts of the page are 750, so a shift of 800 clears them with 50 to spare.
    pageAnim->OffScreenOffset = {800, 0, 0};
    pageAnim->MoveInTime = pageAnim->MoveOutTime = 0.3f;
    pageAnim->MoveInEastype = pageAnim->MoveOutEastype = engine::Ease::OutQuad;
    vs->_vsProductView = &pageObject;
    vs->_vsProductViewAnim = pageAnim;
    // One scroll rect serves three users: VisualSearch, DetailPageScroll, which moves its position
    // on a drag, and BottomPanelScroll. They must keep pointing at the same object, or the drag
    // and the page would disagree on the position.
    auto* scroll = pageObject.AddComponent<ui::ScrollRect>();
    scroll->horizontal = false;
    vs->_pageScroll = scroll;
    pageObject.AddComponent<DetailPageScroll>()->scroll = scroll;
    auto* card = pageObject.AddComponent<BottomPanelScroll>();
    card->_scrollMain = scroll;
    vs->_bottomPanelScroll = card;

    // The image slider with its dots; the dot named "Fill" marks the position.
    auto& sliderRect = Item(scene, "Product Slider", page, {0.5f, 1}, {0, -290}, {750, 380});
    auto* slider = sliderRect.gameObject().AddComponent<VSMultiImageSlider>();
    auto& content = Item(scene, "Content", sliderRect, {0.5f, 0.5f}, {0, 0}, {750, 380});
    content.gameObject().AddComponent<ui::HorizontalLayoutGroup>();
    slider->Content = &content.gameObject();
    // The slider scrolls through a rect of its own, apart from the page's, with the picture row as
    // its content.
    auto* snap = sliderRect.gameObject().AddComponent<ScrollRectSnap>();
    snap->_scroll = sliderRect.gameObject().AddComponent<ui::ScrollRect>();
    snap->_scroll->content = &content;
    slider->Container = snap;
    auto& templates = TemplateHolder(scene, "Detail Templates");
    // Templates are created in the scene their holder belongs to, which need not be the one the
    // page is built in. Use this reference for whatever goes under the holder.
    engine::Scene& assets = templates.gameObject().scene();
    auto& picture = Item(assets, "Product Picture", templates, {0.5f, 0.5f}, {0, 0}, {380, 380});
    auto* image = picture.gameObject().AddComponent<VSProductImage>();
    image->raw = picture.gameObject().AddComponent<ui::RawImage>();
    picture.gameObject().SetActive(false);
    slider->_imageTemplate = image;
    auto& dots = Item(scene, "Product Dots", page, {0.5f, 1}, {0, -500}, {200, 16});
    dots.gameObject().AddComponent<ui::HorizontalLayoutGroup>()->spacing = 10;
    // The mark sits in the same row as the dots and has their size of 16. With the row's spacing
    // of 10, neighbouring centres lie 26 apart.
    auto& mark = Item(scene, "Fill", dots, {0.5f, 0.5f}, {0, 0}, {16, 16});
    mark.gameObject().AddComponent<ui::Image>()->color = {0.1f, 0.1f, 0.1f, 1};
    vs->fill = &mark;
    slider->_dotParent = &dots;
    auto& dot = Item(assets, "Product Dot", templates, {0.5f, 1}, {0, -500}, {16, 16});
    dot.gameObject().AddComponent<ui::Image>()->color = {0.7f, 0.7f, 0.7f, 1};
    dot.gameObject().SetActive(false);
    slider->_dotTemplate = &dot.gameObject();
    vs->Slider = slider;
    // The dots are listed beside the slider because they are children of the page: hiding the
    // slider alone would leave them standing.
    vs->_nonScrollableObjects = {&sliderRect.gameObject(), &dots.gameObject()};

    // The basic data.
    vs->_prodName = Label(scene, page, "Product Name", {0, -535}, {500, 44}, 34);
    vs->_prodPrice = Label(scene, page, "Product Price", {0, -575}, {400, 38}, 28);
    vs->_prodType = Label(scene, page, "Product Type", {0, -610}, {400, 34}, 24);
    vs->_prodColor = Label(scene, page, "Product Colour", {0, -642}, {400, 34}, 22);
    auto& uhm = Item(scene, "Product 3D Badge", page, {1, 1}, {-70, -535}, {60, 36});
    uhm.gameObject().AddComponent<ui::Image>()->color = {0.0f, 0.34f, 0.6f, 1};
    vs->uhm = &uhm.gameObject();
    auto& quantity = Item(scene, "Product Quantity", page, {0, 1}, {100, -595}, {120, 50});
    quantity.gameObject().AddComponent<ui::Image>()->color = {0.9f, 0.9f, 0.9f, 1};
    vs->_quantity = Label(scene, quantity, "Product Quantity Text", {0, -25}, {120, 50});
    // The container is kept as well as the text, so the grey box and the number in it can be shown
    // or hidden together.
    vs->_quantityContainer = &quantity.gameObject();

    // The top bar: a title for the scrollable form, the back and favourite buttons in both.
    auto* topbar =
        Item(scene, "Product Top Bar", page, {0.5f, 1}, {0, -45}, {750, 90}).gameObject().AddComponent<VSTopbar>();
    vs->_topbar = topbar;
    auto* title = Label(scene, topbar->transform(), "Product Top Title", {0, -45}, {500, 60}, 30);
    title->text = "Product";
    // Starts hidden, since the title belongs to the scrollable form only; the list below lets the
    // top bar find it.
    title->gameObject().SetActive(false);
    topbar->_scrollerObjects = {&title->gameObject()};
    // A child of the page and not of the top bar, though it lies over the bar at the same y of
    // -45, so it does not depend on the bar being shown. The favourite button is placed the same
    // way.
    vs->_backButton =
        PageButton(scene, page, "Product Back Button", {0, 1}, {60, -45}, {80, 80}, {0.2f, 0.2f, 0.2f, 1});
    auto& heart = Item(scene, "Product Favorite Button", page, {1, 1}, {-60, -45}, {80, 80});
    vs->FavoriteImage = heart.gameObject().AddComponent<ui::Image>();
    // This button has no ui::Button: its press is told apart by the handler's group, as is the
    // add-to-bag bar's.
    heart.gameObject().AddComponent<PressHandler>()->_group = BUTTONENUM::FAVORITE;
    auto& overlay = Item(scene, "Product Favorite Filled", heart, {0.5f, 0.5f}, {0, 0}, {60, 60});
    overlay.gameObject().AddComponent<ui::Image>()->color = {0.85f, 0.1f, 0.2f, 1};
    overlay.gameObject().SetActive(false);
    vs->_favoriteOverlay = &overlay.gameObject();
    auto& pulse = Item(scene, "Product Favorite Anim", heart, {0.5f, 0.5f}, {0, 0}, {90, 90});
    pulse.gameObject().SetActive(false);
    vs->_favoriteAnim = &pulse.gameObject();
    auto* shop = PageButton(scene, page, "Shop Button", {1, 1}, {-110, -595}, {160, 50}, {0.0f, 0.34f, 0.6f, 1});
    // The lambda holds a plain pointer, so VisualSearch has to live as long as this binding can
    // fire.
    shop->onClick.Bind(*vs, [vs] { vs->OpenShop(); });

    // The extra information.
    vs->_prodId = Label(scene, page, "Product Article", {0, -690}, {690, 56}, 20);
    auto& about = Item(scene, "About This Product", page, {0.5f, 1}, {0, -865}, {750, 280});
    vs->_aboutThisProduct = &about.gameObject();
    vs->_prodDescription = Label(scene, about, "Product Description", {0, -25}, {690, 50}, 20);
    // The five headers are 45 apart and 40 high, which leaves 5 between them. The last one, at
    // -255, reaches down to -275 in a block 280 high, so a further section needs a taller block.
    Section(scene, about, "Key Features", "extra_details_key_features", -75, vs->_prodKeyFeaturesHeader,
            vs->_prodKeyFeaturesExpand, vs->_prodKeyFeatures);
    Section(scene, about, "Environment", "extra_details_environment_2", -120, vs->_prodEnvironmentHeader,
            vs->_prodEnvironmentExpand, vs->_prodEnvironment);
    Section(scene, about, "Good To Know", "extra_details_good_to_know", -165, vs->_prodGoodToKnowHeader,
            vs->_prodGoodToKnowExpand, vs->_prodGoodToKnow);
    Section(scene, about, "Care", "extra_details_care", -210, vs->_prodCareHeader, vs->_prodCareExpand, vs->_prodCare);
    Section(scene, about, "Attachments", "extra_assembly_instruction", -255, vs->_prodAttachmentsHeader,
            vs->_prodAttachmentsExpand, vs->_prodAttachments);
    // The headers inside have their own switches, so turning this block on shows the description
    // alone until sections are turned on too.
    about.gameObject().SetActive(false);

    auto& related = Item(scene, "Related Products", page, {0.5f, 0}, {0, 265}, {750, 120});
    vs->_relatedProductObject = &related.gameObject();
    auto* relatedScroll = related.gameObject().AddComponent<ui::ScrollRect>();
    auto& row = Item(scene, "Related Content", related, {0.5f, 0.5f}, {0, 0}, {750, 120});
    row.gameObject().AddComponent<ui::HorizontalLayoutGroup>()->spacing = 12;
    relatedScroll->content = &row;
    vs->_relatedProductScroller = relatedScroll;
    vs->_relatedProductParent = &row;
    auto& tile = Item(assets, "Related Tile", templates, {0.5f, 0.5f}, {0, 0}, {150, 120});
    tile.gameObject().AddComponent<ui::Image>()->color = {0.93f, 0.93f, 0.93f, 1};
    tile.gameObject().AddComponent<ui::Button>();
    auto* relatedTile = tile.gameObject().AddComponent<RelatedProductBehaviour>();
    // The thumbnail, its loader and its reload button share one spot in the tile. The loader and
    // the reload button start hidden, so they do not cover the picture.
    auto& thumb = Item(assets, "Related Thumbnail", tile, {0.5f, 1}, {0, -35}, {60, 60});
    relatedTile->_thumbnail = thumb.gameObject().AddComponent<ui::RawImage>();
    auto& loading = Item(assets, "Related Thumbnail Loader", tile, {0.5f, 1}, {0, -35}, {40, 40});
    loading.gameObject().AddComponent<ui::Image>();
    loading.gameObject().SetActive(false);
    relatedTile->_loader = &loading.gameObject();
    auto& reload = Item(assets, "Related Thumbnail Reload", tile, {0.5f, 1}, {0, -35}, {50, 50});
    reload.gameObject().AddComponent<ui::Image>();
    // The method is bound by its name as text, so renaming LoadThumbnail means changing this
    // string too; the compiler will not point it out.
    reload.gameObject().AddComponent<ui::Button>()->onClick.AddPersistentListener(*relatedTile, "LoadThumbnail");
    reload.gameObject().SetActive(false);
    relatedTile->_reload = &reload.gameObject();
    relatedTile->_name = Label(assets, tile, "Related Name", {0, -80}, {150, 22}, 16);
    relatedTile->_price = Label(assets, tile, "Related Price", {0, -102}, {150, 22}, 16);
    tile.gameObject().SetActive(false);
    vs->_relatedProductTemplate = &tile.gameObject();
    // The strip starts hidden, apart from its tile template, which has a switch of its own.
    related.gameObject().SetActive(false);

    // The variant picker: its current-variant line and a row template.
    auto& picker = Item(scene, "Product Variants", page, {0.5f, 0}, {0, 175}, {690, 84});
    auto* dropdown = picker.gameObject().AddComponent<ProductDropdown>();
    auto& options = Item(scene, "Variant Options", picker, {0.5f, 0.5f}, {0, 0}, {690, 84});
    options.gameObject().AddComponent<ui::VerticalLayoutGroup>();
    dropdown->_content = &options;
    // The picker is its own window: closed it shows the current variant only.
    dropdown->_viewport = &picker;
    picker.gameObject().AddComponent<ui::Mask>();
    auto* pickerScroll = picker.gameObject().AddComponent<ui::ScrollRect>();  // the picker finds it on itself
    pickerScroll->content = &options;
    // Dragging is off in both directions; the rect is here to hold the content for the picker.
    pickerScroll->horizontal = pickerScroll->vertical = false;
    // The current variant is the first row of the options list. Its height of 84 equals that of
    // the picker's window and of the option template, so one row fills the closed picker exactly;
    // change the three together.
    auto& current = Item(scene, "Variant Current", options, {0.5f, 0.5f}, {0, 0}, {690, 84});
    current.gameObject().AddComponent<ui::Image>()->color = {0.93f, 0.93f, 0.93f, 1};
    current.gameObject().AddComponent<ui::Button>();
    auto* currentItem = current.gameObject().AddComponent<ProductDropdownItem>();
    currentItem->Label = Label(scene, current, "Variant Current Label", {0, -42}, {600, 60}, 24);
    dropdown->_defaultDropdownItem = currentItem;
    auto& option = Item(assets, "Variant Option", templates, {0.5f, 0.5f}, {0, 0}, {690, 84});
    option.gameObject().AddComponent<ui::Button>();
    option.gameObject().AddComponent<ProductDropdownItem>()->Label =
        Label(assets, option, "Variant Option Label", {0, -42}, {600, 60}, 24);
    option.gameObject().SetActive(false);
    dropdown->_itemTemplate = &option.gameObject();
    picker.gameObject().SetActive(false);
    vs->_productDropdown = dropdown;

    // The place and add-to-bag bars at the foot of the page.
    vs->_arButtonAnimation = ButtonBar(scene, page, "Place Bar", {0.0f, 0.34f, 0.6f, 1});
    // The button goes on the bar's own object, so the whole bar is the press area and moves with
    // the animation. No action is bound here; VisualSearch gets the button to do so.
    vs->_placeInAR = vs->_arButtonAnimation->gameObject().AddComponent<ui::Button>();
    vs->_cartButtonAnimation = ButtonBar(scene, page, "Add To Bag Bar", {0.98f, 0.84f, 0.1f, 1});
    vs->_cartButtonAnimation->gameObject().AddComponent<PressHandler>()->_group = BUTTONENUM::CONFIRMPRODUCTDETAIL;
}

// The handlers keep a reference to the trace, so it must outlive the connections, which the
// caller's set holds. The events are static, so this needs no page or VisualSearch to exist yet.
void RegisterDetailTrace(sim::Trace& trace, engine::ConnectionSet& connections) {
    connections += VisualSearch::OnProductViewOpened.Subscribe([&trace](const ProductModel& p, bool scrollable) {
        trace.Emit("detail", {{"event", std::string("opened")},
                              {"product", p.ProductId},
                              {"name", p.ProductName},
                              {"price", p.DisplayPrice},
                              {"form", std::string(scrollable ? "scrollable" : "card")}});
    });
    connections += VisualSearch::OnExtraInformationFilled.Subscribe(
        [&trace](const ProductModel& p, const ExtraInformation& info, int tiles) {
            // Lists the names of the sections that have text, in the fixed order below, joined by
            // a bar. With only a description and care text the result is "description|care"; with
            // none it stays empty.
            std::string sections;
            auto add = [&](const char* name, const std::string& text) {
                if (!text.empty()) sections += (sections.empty() ? "" : "|") + std::string(name);
            };
            add("description", info.description);
            add("key features", info.keyFeatures);
            add("environment", info.environment);
            add("good to know", info.goodToKnow);
            add("care", info.care);
            add("attachments", info.attachments);
            // The article is read from the label on the page and not from the product, so the line
            // records what is displayed. Without a VisualSearch or its label it is empty, and the
            // line is still written.
            auto* vs = VisualSearch::Instance;
            std::string article = vs && vs->_prodId ? vs->_prodId->text : std::string();
            trace.Emit("detail", {{"event", std::string("extra information")},
                                  {"product", p.ProductId},
                                  {"article", article},
                                  {"sections", sections},
                                  {"related", static_cast<int64_t>(tiles)}});
        });
}

}  // namespace zelto::app
