/*
 * Fills the product page, opens it and keeps it up to date while it shows. OpenProductView looks
 * the product up, stores it in CurrentlyPreviewedProduct, writes the basic texts, requests the
 * extra information and finally switches the main machine to VSProductView. The answer arrives
 * later in OnExtraData, which fills the remaining sections or schedules another try; a serial
 * number lets CancelExtraData make late answers void. Scrolling, the favourite mark, the shop link
 * and the confirmation cover then work on that stored product and on the flags beside it.
 */
#include "visualsearch/VisualSearch.h"

#include "browse/FavoriteMenu.h"
#include "browse/ProductDropdown.h"
#include "browse/ProductInfoExpandBehaviour.h"
#include "browse/ProductItem.h"
#include "catalogue/ApiEcommerce.h"
#include "catalogue/LanguageController.h"
#include "catalogue/RetailItemRecords.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/Debug.h"
#include "core/PressHandler.h"
#include "core/PressManager.h"
#include "core/StringExtensions.h"
#include "core/TilkController.h"
#include "engagement/TealiumInitializer.h"
#include "engine/Instantiate.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "placement/ExternalAssetController.h"
#include "platform/SystemBrowser.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"
#include "visualsearch/BottomPanelScroll.h"
#include "visualsearch/ExtraInformation.h"
#include "visualsearch/RelatedProductBehaviour.h"
#include "visualsearch/VSMultiImageSlider.h"
#include "visualsearch/VSTopbar.h"
#include "visualsearch/VisualSearchAPI.h"

#include <charconv>

namespace zelto {
namespace {

// One id for fades in both directions, so a new fade can stop the one still running.
constexpr const char* kBlurTween = "blackbur";

FiniteStateMachine* MainMachine() {
    auto* hub = TilkController::instance;
    return hub ? hub->FSM.get() : nullptr;
}

bool Shopping() {
    return TilkController::instance && TilkController::instance->ECommerce();
}

std::string Translate(const std::string& key) {
    auto* language = LanguageController::Instance();
    // Without a language controller the key itself is shown.
    return language ? language->GetTranslation(key) : key;
}

// The retailer's web-site address, a deployment setting, put before relative attachment links.
std::string RetailSite() {
    auto text = engine::Resources::LoadText("retailsite");
    // Trimmed because the text is put directly before a link, where a trailing line break would
    // split the address. A missing resource gives an empty prefix.
    return text ? std::string(StringExtensions::TrimAscii(*text)) : std::string();
}

std::string Capitalised(const std::string& text) {
    return StringExtensions::Trim(StringExtensions::FirstLetterToUpperCase(text));
}

void SetText(const engine::Ref<ui::Text>& label, const std::string& text) {
    if (label) label->SetText(text);
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (go) go->SetActive(active);
}

void In(const engine::Ref<AnimationAndSound>& anim) {
    if (anim) anim->AnimateIn();
}

void Out(const engine::Ref<AnimationAndSound>& anim) {
    if (anim) anim->AnimateOut();
}

// One section: its text, its header shown exactly when there is text, collapsed.
void FillSection(const engine::Ref<ui::Text>& text, const engine::Ref<engine::GameObject>& header,
                 const engine::Ref<ProductInfoExpandBehaviour>& expand, const std::string& value, bool showHeader) {
    SetText(text, value);
    SetActive(header, showHeader);
    if (expand) expand->OnShow(false);
}

}  // namespace

void VisualSearch::Awake() {
    // A second instance leaves before it binds anything, so the first one stays registered and
    // alone acts on its buttons.
    if (Instance && Instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    Instance = this;
    SetActive(_filterCloseIcon, false);
    SetActive(_filterList, false);
    // The default way back; VSProductView::Enter replaces it with an action for the state it came
    // from.
    if (_backButton) _backButton->onClick.Bind(*this, [this] { BackButtonHelper(); });
    if (ConfirmPanelAnimation) ConfirmPanelAnimation->AnimateInstantOut();
}

void VisualSearch::OnDestroy() {
    // A rejected duplicate must not clear the registered instance when it is destroyed.
    if (Instance == this) Instance = nullptr;
}

std::function<void()> VisualSearch::ResolveMethod(std::string_view name) {
    // These strings are the names used for calls by name, such as the Invoke and CancelInvoke of
    // "GetExtraData" below. Renaming one means changing it in each of those places.
    static const engine::MethodTable<VisualSearch> table{{"GetExtraData", &VisualSearch::GetExtraData},
                                                         {"OpenShop", &VisualSearch::OpenShop},
                                                         {"BackButtonHelper", &VisualSearch::BackButtonHelper}};
    return table.Bind(this, name);
}

int VisualSearch::quantity() const {
    std::string text = _quantity ? StringExtensions::Trim(_quantity->text) : std::string();
    if (text.empty()) return 1;
    int value = 0;
    // from_chars stops at the first character that does not fit, so the end is checked as well: "
    // 3 " gives 3, while "2x" stops after the 2 and gives 1. A number too large for int reports an
    // error and also gives 1.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A text that is no whole number has no value to take: one item, as for an empty field.
    if (ec != std::errc() || end != text.data() + text.size()) return 1;
    return value;
}

void VisualSearch::ToggleEcommerce(bool enable) {
    if (!_basketButton) return;
    for (auto* image : _basketButton->GetComponentsInChildren<ui::Image>(true)) image->SetEnabled(enable);
}

void VisualSearch::ShowPlaceBar() {
    // OnExtendedProductInfoScroll reads this flag, so a run of scroll reports starts the swap once
    // and not at each report.
    _showCartButton = false;
    In(_arButtonAnimation);
    Out(_cartButtonAnimation);
}

void VisualSearch::ShowCartBar() {
    _showCartButton = true;
    Out(_arButtonAnimation);
    In(_cartButtonAnimation);
}

void VisualSearch::OpenProductView(const std::string& productId, engine::Component* piORfc, bool isScrollable,
                                   bool fromProductDropdown) {
    if (_productDropdown) _productDropdown->RemoveItemsDropDown();
    auto& api = WebAPI::Instance().api;
    auto product = api ? api->GetItem(productId) : nullptr;
    // An unknown id ends here with the page's texts and the current product untouched; only the
    // dropdown's items have been removed.
    if (!product) return;

    if (_extendedContent) {
        // Only the width follows the parent; the height stays as it was.
        if (auto* parent = dynamic_cast<ui::RectTransform*>(_extendedContent->parent()))
            _extendedContent->SetSizeDelta({parent->rect().width, _extendedContent->sizeDelta().y});
    }

    // Has to be set before GetExtraData and the scroll handler run below, since both read the
    // product from here.
    CurrentlyPreviewedProduct = product;
    bool hasModel = product->Has3DAsset();
    Out(_arButtonAnimation);
    Out(_cartButtonAnimation);
    // Both bars go out first. The place bar returns for a product with a model and, in shopping
    // mode, for others too; uhm is shown for a model only.
    if (hasModel || Shopping()) In(_arButtonAnimation);
    SetActive(uhm, hasModel);

    SetText(_prodName, product->ProductName);
    if (_prodName) _prodName->ForceMeshUpdate();
    SetText(_prodPrice, product->DisplayPrice);
    SetText(_prodColor, Capitalised(product->ValidDesignText));
    SetText(_prodType, Capitalised(product->ProductTypeName));

    SetActive(_quantityContainer, Shopping());
    SetText(_quantity, "1");

    _isScrollable = isScrollable;
    if (_topbar) _topbar->ToggleObjects(isScrollable);
    for (auto& go : _scrollableObjects) SetActive(go, isScrollable);
    for (auto& go : _nonScrollableObjects) SetActive(go, !isScrollable);
    // The scrollable form starts with the bag bar and keeps it, because the scroll handler ignores
    // that form.
    if (isScrollable) ShowCartBar();

    if (_bottomPanelScroll) _bottomPanelScroll->Show();

    // Each opened page starts with the full number of retries, whatever an earlier product used
    // up.
    maxRetries = kExtraDataRetries;
    if (_getExtraProductInfo) GetExtraData();
    _startExtraData = static_cast<float>(engine::Time::time());

    auto* favourites = TilkController::instance ? TilkController::instance->GetFavoriteMenu() : nullptr;
    if (favourites && favourites->IsFavorite(productId))
        EnableFavoriteIcon();
    else
        DisableFavoriteIcon();

    if (_placeInAR) {
        // The button outlives the product, so the actions of the previous one must go. A product
        // without a model leaves it with none.
        _placeInAR->onClick.Clear();
        if (hasModel) {
            // The tile is held by reference and tested at the press, because its list may have
            // been rebuilt by then. The id serves as the fallback.
            engine::Ref<ProductItem> tile = piORfc ? piORfc->GetComponent<ProductItem>() : nullptr;
            std::string id = productId;
            _placeInAR->onClick.Bind(*this, [this, tile, id] {
                if (tile)
                    tile->OnMenuItemClick();
                else
                    OnMenuItemClick(id);
            });
            _placeInAR->onClick.Bind(*this, [this] { AnimateOutRoomsViewDrawer(); });
            // The position (0, 0) lies under the handler's 0.9 limit. The state switch comes
            // later, so the handler's check still sees the view from which the page is being
            // opened.
            OnExtendedProductInfoScroll({0, 0});
        }
    }

    // Only the card form gets the picture carousel built here.
    if (!isScrollable && Slider) Slider->Create(product);

    // Without a tapped tile the page itself becomes the sender of the favourite button's presses.
    if (!piORfc && FavoriteImage) {
        if (auto* handler = FavoriteImage->GetComponent<PressHandler>()) handler->sender = this;
    }

    if (fill) fill->SetAnchoredPosition({0, fill->anchoredPosition().y});
    ResetArrowsRotations();

    if (fromProductDropdown && TealiumInitializer::Instance) {
        TealiumInitializer::Instance->TrackEvent({"product_view"}, "product_listing", "tap", "product_color_change", {},
                                                 product->GlobalProductId, false);
    }

    // Switched only after the filling, so VSProductView::Enter finds the new product in place.
    // Listeners of the event are told last.
    if (auto* machine = MainMachine()) machine->SwitchState("VSProductView");
    OnProductViewOpened.Raise(*product, isScrollable);
}

void VisualSearch::OnMenuItemClick(const std::string& productId) {
    auto* press = PressManager::instance;
    // The lock is asked before the catalogue, so a second press during a running one selects
    // nothing.
    if (press && press->CanClick()) {
        auto& api = WebAPI::Instance().api;
        auto product = api ? api->GetItem(productId) : nullptr;
        if (product && product->Has3DAsset() && ExternalAssetController::instance)
            ExternalAssetController::instance->ProductSelectedFromMenu(productId, CATEGORYTYPE::NONE);
    }
    // Called even when nothing was selected, so the press is ended on every path.
    if (press) press->PointerExit();
}

void VisualSearch::OnExtendedProductInfoScroll(glm::vec2 position) {
    auto* machine = MainMachine();
    if (!Shopping() || !CurrentlyPreviewedProduct || _isScrollable ||
        (machine && machine->IsCurrentState("VSProductsView")))
        return;
    // For a product with a model, 0.95 brings the place bar, 0.5 the bag bar, and exactly 0.9
    // leaves the present bar alone. A product without a model gets the bag bar at any position.
    if (CurrentlyPreviewedProduct->Has3DAsset() && position.y >= 0.9f) {
        if (position.y > 0.9f && _showCartButton) ShowPlaceBar();
        return;
    }
    if (!_showCartButton) ShowCartBar();
}

void VisualSearch::EnableFavoriteIcon() {
    // The state is set before the display objects are tested, so buttons that read it are right
    // even without a mark.
    FavoriteIconOn = true;
    if (!_favoriteOverlay) return;
    _favoriteOverlay->SetActive(true);
    if (auto* image = _favoriteOverlay->GetComponent<ui::Image>()) image->SetEnabled(true);
}

void VisualSearch::DisableFavoriteIcon() {
    FavoriteIconOn = false;
    // The display changes only when both objects exist; the state above changes regardless.
    if (!_favoriteOverlay || !_favoriteAnim) return;
    _favoriteOverlay->SetActive(false);
    if (auto* image = _favoriteOverlay->GetComponent<ui::Image>()) image->SetEnabled(false);
    _favoriteAnim->SetActive(false);
}

void VisualSearch::EnableFavoriteAnim() {
    SetActive(_favoriteAnim, true);
}

void VisualSearch::ToggleFavoriteIcon() {
    if (!_favoriteOverlay) {
        // Without the page's mark only the state flips, for the buttons that read it.
        FavoriteIconOn = !FavoriteIconOn;
        return;
    }
    auto* image = _favoriteOverlay->GetComponent<ui::Image>();
    // Goes by what is displayed and not by FavoriteIconOn: the mark counts as on when its object
    // is active and its image, if it has one, is enabled.
    bool on = _favoriteOverlay->activeSelf() && (!image || image->enabled());
    if (on) {
        DisableFavoriteIcon();
        FavoriteIconOn = false;
    } else {
        EnableFavoriteAnim();
        EnableFavoriteIcon();
    }
}

void VisualSearch::OpenShop() {
    auto product = CurrentlyPreviewedProduct;
    // The product is held locally for the whole call; none shown or an empty link does nothing.
    if (!product || product->ShopUrl.empty()) return;
    // Only web addresses go to the browser; any other catalogue text opens nothing.
    if (!platform::SystemBrowser::IsWebAddress(product->ShopUrl)) {
        Debug::LogWarning()("Shop link is no web address: " + product->ShopUrl);
        return;
    }
    // Only an opening that came from a photo search is reported, with the query and the product's
    // position in its answer.
    if (GotHereFromVS) {
        if (auto& api = WebAPI::Instance().api)
            api->VSApi().VisualSearchTracking(product->query_id, product->id, "P", product->PositionInVisualSearch);
    }
    platform::SystemBrowser::Instance().OpenURL(
        TealiumInitializer::GetUrlInfo(product->ShopUrl, product->GlobalProductId));
}

void VisualSearch::ToggleConfirmBlur(bool active, bool enabled) {
    if (!_confirmBlur) return;
    // Activated before a fade in. For a fade out the object stays active until ConfirmBlurComplete
    // turns it off.
    if (active) _confirmBlur->gameObject().SetActive(true);
    _confirmBlur->blocksRaycasts = enabled;
    // Without this, two fades in opposite directions would write the same alpha. The new one
    // starts from the present value, so a cover stopped at 0.4 goes on from 0.4 without a jump.
    engine::Tweens::Kill(kBlurTween);
    engine::Ref<VisualSearch> self = this;
    engine::Tweens::Float(
        [self](float a) {
            if (self) self->ConfirmBlurUpdate(a);
        },
        _confirmBlur->alpha, active ? 1.f : 0.f, kConfirmBlurSeconds)
        .SetId(kBlurTween)
        .OnComplete([self] {
            if (self) self->ConfirmBlurComplete();
        });
}

void VisualSearch::ConfirmBlurUpdate(float alpha) {
    if (_confirmBlur) _confirmBlur->alpha = alpha;
}

void VisualSearch::ConfirmBlurComplete() {
    // A finished fade ends at 0 or 1, so the middle value tells the direction without a further
    // flag.
    if (_confirmBlur && _confirmBlur->alpha < 0.5f) _confirmBlur->gameObject().SetActive(false);
}

engine::Connection VisualSearch::RegisterBackButtonListener(std::function<void()> action) {
    // Without a button the caller gets an empty connection. Otherwise it has to keep the returned
    // one to take its action off again.
    if (!_backButton) return {};
    return _backButton->onClick.Subscribe(std::move(action));
}

void VisualSearch::UnregisterBackButtonListener(engine::Connection& action) {
    action.Disconnect();
}

void VisualSearch::RemoveAllBackButtonListeners() {
    // Removes every action, including those added through RegisterBackButtonListener, so a
    // listener must be registered after the view change and not before it.
    if (_backButton) _backButton->onClick.Clear();
}

void VisualSearch::BackButtonHelper() {
    if (auto* machine = MainMachine()) machine->SwitchState("VSProductsView");
}

void VisualSearch::AnimateOutRoomsViewDrawer() {
    auto* hub = TilkController::instance;
    auto* rooms = hub ? hub->MyRooms() : nullptr;
    if (auto* anim = rooms ? rooms->GetComponent<AnimationAndSound>() : nullptr) anim->AnimateOut();
}

void VisualSearch::ResetArrowsRotations() {
    for (auto* expand : {_prodKeyFeaturesExpand.get(), _prodEnvironmentExpand.get(), _prodGoodToKnowExpand.get(),
                         _prodCareExpand.get(), _prodAttachmentsExpand.get()})
        if (expand) expand->ResetArrowRotation();
}

// ---- extra information ----

void VisualSearch::GetExtraData() {
    // Runs again on each retry, so the sections are hidden and emptied before every request and no
    // old text stands beside the new product.
    ResetGetExtra();
    for (auto* text : {_prodDescription.get(), _prodKeyFeatures.get(), _prodEnvironment.get(), _prodCare.get(),
                       _prodAttachments.get()})
        if (text) text->SetText("");
    auto product = CurrentlyPreviewedProduct;
    if (!product) return;
    SetText(_prodId, ExtraInformation::ArticleLine(product->ProductKeyId, Translate));
    auto* hub = TilkController::instance;
    std::string locale = hub ? hub->SetupLocale() : std::string("en-us");
    engine::Ref<VisualSearch> self = this;
    // The number is taken at the time of the request. If CancelExtraData moves the count from 4 to
    // 5, an answer carrying 4 no longer matches and is dropped.
    unsigned serial = _extraDataSerial;
    WebAPI::Instance().apie->GetExtraData(locale, product->ProductType, product->GlobalProductId,
                                          [self, serial](std::shared_ptr<ApiEcommerce::RetailItemComm> record) {
                                              if (self && self->_extraDataSerial == serial) self->OnExtraData(record);
                                          });
}

void VisualSearch::ResetGetExtra() {
    if (_productDropdown) _productDropdown->gameObject().SetActive(false);
    SetActive(_aboutThisProduct, false);
    SetActive(_relatedProductObject, false);
}

void VisualSearch::CancelExtraData() {
    // An answer already finished but not yet handed to the main thread cannot be aborted: it is dropped.
    ++_extraDataSerial;
    WebAPI::Instance().apie->CancelGetExtraData();
    // A retry may be waiting with no request under way; without this it would start one after the
    // page was left.
    CancelInvoke("GetExtraData");
}

void VisualSearch::OnExtraData(const std::shared_ptr<ApiEcommerce::RetailItemComm>& record) {
    if (!record) {
        ResetGetExtra();
        // The count drops after the test: starting at 10, the first failure leaves 9 and the tenth
        // leaves 0, so the eleventh schedules nothing. That makes at most ten retries after the
        // first request, one second apart.
        if (maxRetries >= 1) Invoke("GetExtraData", kExtraDataRetrySeconds);
        --maxRetries;
        return;
    }
    auto product = CurrentlyPreviewedProduct;
    if (!product) return;
    auto* hub = TilkController::instance;
    // Units follow the locale; without a hub an empty locale is passed.
    bool imperial = ExtraInformation::UsesImperial(hub ? hub->Locale() : std::string());
    auto info = ExtraInformation::Build(*record, imperial, RetailSite(), Translate);

    SetActive(_aboutThisProduct, true);
    // Type and colour replace the catalogue's shorter lines that OpenProductView wrote, which stay
    // if no record arrives.
    SetText(_prodType, info.typeLine);
    SetText(_prodColor, info.colorLine);
    SetText(_prodDescription, info.description);
    if (_prodDescription) _prodDescription->gameObject().SetActive(!info.description.empty());
    FillSection(_prodKeyFeatures, _prodKeyFeaturesHeader, _prodKeyFeaturesExpand, info.keyFeatures,
                !info.keyFeatures.empty());
    FillSection(_prodEnvironment, _prodEnvironmentHeader, _prodEnvironmentExpand, info.environment,
                !info.environment.empty());
    FillSection(_prodGoodToKnow, _prodGoodToKnowHeader, _prodGoodToKnowExpand, info.goodToKnow,
                !info.goodToKnow.empty());
    FillSection(_prodCare, _prodCareHeader, _prodCareExpand, info.care, !info.care.empty());
    // This header follows its own flag from the built information, not the text's emptiness as the
    // sections above do.
    FillSection(_prodAttachments, _prodAttachmentsHeader, _prodAttachmentsExpand, info.attachments,
                info.attachmentsHeader);

    // Related products: the catalogue's first product of each related global id.
    int tiles = 0;
    if (_relatedProductParent) {
        auto& scene = gameObject().scene();
        // Counting down keeps the remaining indexes valid even if a destroyed child leaves its
        // parent at once.
        for (int i = _relatedProductParent->childCount() - 1; i >= 0; --i)
            scene.Destroy(_relatedProductParent->GetChild(i)->gameObject());
        auto& api = WebAPI::Instance().api;
        auto all = api ? api->AllData() : nullptr;
        for (const auto& id : info.related) {
            if (!all || !_relatedProductTemplate) break;
            ProductPtr match;
            // Several catalogue entries can share a global id, as with variants; the search stops
            // at the first so each related id gives one tile at most.
            for (const auto& p : all->Products) {
                if (p && p->GlobalProductId == id) {
                    match = p;
                    break;
                }
            }
            // Outside shopping mode a related product is of use only with a model to place, so
            // others are passed over like unknown ids.
            if (!match || !(match->Has3DAsset() || Shopping())) continue;
            auto& tile = engine::Instantiate(*_relatedProductTemplate, _relatedProductParent.get());
            tile.SetActive(true);
            if (auto* related = tile.GetComponent<RelatedProductBehaviour>()) related->SetInformation(match);
            ++tiles;
        }
    }
    // Counts tiles made, not ids received: three ids of which one is unknown and one is passed
    // over give 1, and the section shows. With 0 it stays hidden.
    SetActive(_relatedProductObject, tiles > 0);
    if (_relatedProductScroller) {
        // Back to the start, since the scroller may still stand where the previous product's tiles
        // left it.
        _relatedProductScroller->horizontalNormalizedPosition = 0;
        _relatedProductScroller->verticalNormalizedPosition = 1;
    }

    if (_productDropdown) {
        // Hidden by ResetGetExtra until a record arrives. The items are created before their
        // listeners.
        _productDropdown->gameObject().SetActive(true);
        _productDropdown->CreateDropdownItems(product, true, false);
        _productDropdown->CreateListeners();
    }
    // Raised last, so listeners find the page completely filled.
    OnExtraInformationFilled.Raise(*product, info, tiles);
}

}  // namespace zelto
