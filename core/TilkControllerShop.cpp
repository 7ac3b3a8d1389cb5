// The hub's operations that act for the user on a product or on the picture mode: the tracked shop link,
// the AR screen's heart button, and the buttons that leave picture mode.

#include "core/TilkController.h"

#include "ar/RoomController.h"
#include "browse/FavoriteContainer.h"
#include "browse/FavoriteMenu.h"
#include "browse/ItemInfoBehaviour.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductModel.h"
#include "catalogue/WebAPI.h"
#include "core/AlertController.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/Debug.h"
#include "core/SoundManager.h"
#include "engagement/TealiumInitializer.h"
#include "engine/Tween.h"
#include "placement/ProductObjectContainer.h"
#include "platform/Haptics.h"
#include "platform/HttpClient.h"
#include "platform/SystemBrowser.h"
#include "ui/Image.h"
#include "visualsearch/VisualSearch.h"
#include "visualsearch/VisualSearchAPI.h"

#include <cctype>

namespace zelto {
namespace {

// The two letters after the locale's hyphen, in lower case.
std::string CountryOf(const std::string& locale) {
    // A locale without a hyphen gives an empty country: "nl-NL" yields "nl", plain "nl" yields "".
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    auto hyphen = locale.find('-');
    std::string country = hyphen == std::string::npos ? std::string() : locale.substr(hyphen + 1, 2);
    for (char& c : country) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return country;
}

// The tracking fields: percent-encoded as one value, so "|" and whatever the product number carries cannot
// change the query's shape.
std::string TrackingQuery(const std::string& country, const std::string& platform, const std::string& number) {
    return "icid=" +
           platform::UrlEncode("a1:" + country + "|a2:dpp|a3:tilk|a4:prodView|a5:" + platform + "|a8:" + number);
}

// The product's own ShopUrl wins, and the catalogue is asked by ProductId only when that is empty.
// With no API the result is empty, which BuildShopLink passes on as an empty link.
std::string ShopAddressOf(const ProductModel& product) {
    if (!product.ShopUrl.empty()) return product.ShopUrl;
    const auto& api = WebAPI::Instance().api;
    return api ? api->GetShopUrl(product.ProductId) : std::string();
}

// Without a Tealium instance the tap goes unreported and the caller carries on, so an action never
// depends on tracking.
void TrackTap(const char* contentEvent, const platform::AnalyticsData& contentData, const std::string& productId) {
    if (TealiumInitializer::Instance)
        TealiumInitializer::Instance->TrackEvent({"camera_view"}, "camera_view", "tap", contentEvent, contentData,
                                                 productId, false);
}

FavoriteMenu* Favorites(const TilkController& hub) {
    return hub.GetFavoriteMenu();
}

// A missing menu counts as "not a favourite", so ToggleFavorite then takes its adding path.
bool IsFavorite(const TilkController& hub, const std::string& id) {
    auto* menu = Favorites(hub);
    return menu && menu->IsFavorite(id);
}

// Takes the favourite away at once, without the confirmation the favourites list may ask for.
void Unfavorite(const TilkController& hub, const std::string& id) {
    auto* menu = Favorites(hub);
    if (!menu) return;
    auto it = menu->Favorites.find(id);
    if (it == menu->Favorites.end()) return;
    // A map entry may hold no container. There is nothing to call Unfavorite on then, so the entry
    // itself is erased.
    if (it->second)
        it->second->Unfavorite(false);
    else
        menu->Favorites.erase(it);
}

void TrackVisualSearchFavorite(const ProductModel& product) {
    if (const auto& api = WebAPI::Instance().api)
        api->VSApi().VisualSearchTracking(product.query_id, product.id, "L", product.PositionInVisualSearch);
}

// A container without a record gives an empty id rather than a null dereference.
std::string RecordId(ProductObjectContainer& container) {
    const auto& record = container.ProductObject();
    return record ? record->_productID : std::string();
}

std::string RecordGlobalId(ProductObjectContainer& container) {
    const auto& record = container.ProductObject();
    return record ? record->_globalProductID : std::string();
}

struct ShopLinkParts {
    std::string address;  // where the link goes, without the query
    std::string link;     // the address with the tracking query
};

// Yields an empty link when no address can be found, which OpenShop must check. The address is
// kept beside the link because analytics reports it without the tracking fields added here.
ShopLinkParts BuildShopLink(const ProductModel& product, const std::string& locale, const std::string& url) {
    std::string country = CountryOf(locale);
    std::string platform = "android";
    Debug::Log()(platform);

    // The link goes to the product's shop page: a 3D-bundle address handed in stands for the product.
    bool bundleAddress = product.LatestAsset && url == product.LatestAsset->Url;
    if (url.empty() || bundleAddress) {
        std::string address = ShopAddressOf(product);
        if (address.empty()) return {};
        return {address, address + "/?" + TrackingQuery(country, platform, product.ProductId)};
    }
    // Any other address is used as given, and its last eight characters are reported as the
    // number: "abc/12345678" gives "12345678". A shorter text is used whole, since substr would
    // throw on a start that wrapped below zero. An address that already has a query is extended
    // with "&", because a second "?" would not start a new one.
    std::string number = url.size() > 8 ? url.substr(url.size() - 8) : url;
    return {url, url + (url.find('?') == std::string::npos ? "?" : "&") + TrackingQuery(country, platform, number)};
}

// Accepts both cases: 'f' becomes 'F' and gives 15. Anything outside 0-9 and A-F gives -1, which
// hexToColor uses to reject the whole text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

}  // namespace

// ---- Shop link ----

void TilkController::OpenShop(const std::string& url) {
    // Even with an address passed in, an active container with a product is required, because the
    // tracking fields and the analytics event are built from that product.
    ProductObjectContainer* container = ActiveProductObjectContainer();
    if (!container || !container->Product()) return;
    const ProductModel& product = *container->Product();
    ShopLinkParts parts = BuildShopLink(product, _locale, url);
    // This check comes before tracking, so a link that is refused is not reported as an exit.
    if (parts.link.empty() || !platform::SystemBrowser::IsWebAddress(parts.link)) {
        Debug::LogWarning()("OpenShop: no web address to open for " + product.ProductId);
        return;
    }
    platform::AnalyticsData contentData{
        {"exit_link", TealiumInitializer::GetUrlInfo(parts.address, product.GlobalProductId)}};
    TrackTap("link_clicked", contentData, product.GlobalProductId);
    Debug::Log()(parts.link);
    platform::SystemBrowser::Instance().OpenURL(parts.link);
}

// ---- Heart button ----

void TilkController::ToggleFavorite(const std::string& productID) {
    // An active placed product takes precedence: its own record id is used and the argument is
    // ignored. The argument counts only when no container is active, which is why a caller may
    // pass an empty id for the placed product.
    if (ProductObjectContainer* container = ActiveProductObjectContainer()) {
        std::string id = RecordId(*container);
        if (IsFavorite(*this, id)) {
            Unfavorite(*this, id);
            return;
        }
        AddFavorite(id);
        // Reported only on adding, and only for a product that was placed from visual search; the
        // removal branch has already returned.
        if (container->SpawnedFromVS && container->Product()) TrackVisualSearchFavorite(*container->Product());
        return;
    }
    if (productID.empty()) return;
    if (IsFavorite(*this, productID)) {
        Unfavorite(*this, productID);
        return;
    }
    // With no container active, AddFavorite works from the id passed here. The save must follow
    // it, or the new favourite would not be in what is saved.
    AddFavorite(productID);
    if (auto* menu = Favorites(*this)) menu->SaveFavorites();
    // No container can tell where the product came from here, so the visual search's own flag
    // decides. The product is fetched for its tracking fields, and a failed lookup just skips the
    // report.
    if (VisualSearch::Instance && VisualSearch::Instance->GotHereFromVS) {
        const auto& api = WebAPI::Instance().api;
        if (auto product = api ? api->GetItem(productID) : nullptr) TrackVisualSearchFavorite(*product);
    }
}

void TilkController::AddFavorite(const std::string& _productID) {
    // Sound and haptics come before any lookup, so the user gets the feedback even when the id
    // turns out empty and the method returns early.
    if (SoundManager::instance) SoundManager::instance->PlaySound(SoundManager::SoundType::FavouriteProduct, 1, 1, 0);
    platform::Haptics::Instance().TriggerImpact(platform::HapticImpact::Light);
    auto* menu = Favorites(*this);
    // Looks up the active container again instead of trusting the argument, so a direct caller
    // gets the same precedence as through ToggleFavorite.
    if (ProductObjectContainer* container = ActiveProductObjectContainer()) {
        std::string id = RecordId(*container);
        // The menu must be updated before SetFavoriteButton, which asks the menu whether the id is
        // a favourite and would otherwise show the empty heart.
        if (menu) menu->AddFavorites(id, false, false);
        SetFavoriteButton(id);
        TrackTap("product_favorited", {}, RecordGlobalId(*container));
        return;
    }
    if (_productID.empty()) return;
    const auto& api = WebAPI::Instance().api;
    auto product = api ? api->GetItem(_productID) : nullptr;
    // A product that can't be looked up is still added and reported, with an empty global id.
    TrackTap("product_favorited", {}, product ? product->GlobalProductId : std::string());
    if (menu) menu->AddFavorites(_productID, false, false);
    SetFavoriteButton(_productID);
}

// Shows one of the two hearts according to the menu's current state, so call it after the menu has
// changed. If either object is missing, neither is touched, which avoids a half-switched button.
void TilkController::SetFavoriteButton(const std::string& productID) {
    engine::GameObject* filled = _favoriteButton();
    engine::GameObject* empty = _emptyFavoriteButton();
    if (!filled || !empty) return;
    if (IsFavorite(*this, productID)) {
        filled->SetActive(true);
        empty->SetActive(false);
        return;
    }
    filled->SetActive(false);
    // The tween is killed before the scale is reset; one still running could overwrite the reset
    // and leave the filled heart at an odd size when it next appears.
    engine::Tweens::Kill(*filled);
    filled->transform().SetLocalScale({1, 1, 1});
    empty->SetActive(true);
}

// Does nothing without an active placed product, so the heart and the information panel keep what
// they last showed.
void TilkController::SetProductInfoTray(const std::string& productID) {
    if (!ActiveProductObjectContainer()) return;
    SetFavoriteButton(productID);
    if (ItemInfoBehaviour::instance) ItemInfoBehaviour::instance->FillInInformation(productID);
}

// ---- Picture mode ----

void TilkController::GoToLive() {
    if (AlertController::instance) AlertController::instance->RemoveAlert();
    if (_canvasHelper) _canvasHelper->SetActive(false);
    _currentMode = Mode::GYRO;
    if (RoomController::instance) RoomController::instance->ClearCurrentRoom();
}

void TilkController::OpenOnTheGo() {
    if (AlertController::instance) AlertController::instance->RemoveAlert();
    if (RoomController::instance) RoomController::instance->Load();
}

// Counterpart of ShowNormalARUI: the regular buttons are hidden here and the photo-mode buttons
// brought in, and the other method reverses this. Empty slots in the list are skipped.
void TilkController::ShowShareUI() {
    if (_buttonScript) _buttonScript->HideAll();
    for (auto& button : _photoModeButtons)
        if (button) button->AnimateIn();
}

void TilkController::ShowNormalARUI() {
    for (auto& button : _photoModeButtons)
        if (button) button->AnimateOut();
    if (_buttonScript) _buttonScript->EnableFloatingStateButtons(false, true);
}

void TilkController::DisplayCapturedImage(std::shared_ptr<engine::Texture2D> texture) {
    auto* image = _vsHelperWindow ? _vsHelperWindow->GetComponentInChildren<ui::Image>(true) : nullptr;
    if (!image) return;
    image->sprite = std::move(texture);
    // Only alpha is changed, so an image that was transparent until now becomes visible while its
    // tint stays as it was.
    image->color.a = 1;
}

// ---- Colour helpers ----

std::string TilkController::colorToHex(engine::Color32 color) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Alpha is left out, so a round trip through hexToColor comes back opaque. Each byte gives its
    // high and then its low four bits: (255, 128, 0) becomes "FF8000".
    for (uint8_t channel : {color.r, color.g, color.b}) {
        out += kHex[channel >> 4];
        out += kHex[channel & 0xF];
    }
    return out;
}

engine::Color32 TilkController::hexToColor(const std::string& hex) {
    std::string digits;
    // Drops every '#' and every "0x", wherever they stand, so "#FF8000" and "0xFF8000" read alike.
    // The extra increment skips the 'x'. An upper-case "0X" is not recognised, and its 'X' fails
    // later as a digit.
    for (size_t i = 0; i < hex.size(); ++i) {
        if (hex[i] == '#') continue;
        if (hex[i] == '0' && i + 1 < hex.size() && hex[i + 1] == 'x') {
            ++i;
            continue;
        }
        digits += hex[i];
    }
    // A text too short for three channels would read past its end: it gets the default colour.
    if (digits.size() < 6) return engine::Color32{};
    // Returns -1 if either digit is invalid, a value no real channel can have: "80" gives 8 * 16 +
    // 0 = 128, "8G" gives -1.
    auto pair = [&](size_t at) {
        int high = HexDigit(digits[at]), low = HexDigit(digits[at + 1]);
        return high < 0 || low < 0 ? -1 : high * 16 + low;
    };
    int r = pair(0), g = pair(2), b = pair(4);
    // Alpha is read only from exactly eight digits, so "FF800080" has alpha 128. With any other
    // accepted length it is 255 and digits past the sixth are ignored.
    int a = digits.size() == 8 ? pair(6) : 255;
    if (r < 0 || g < 0 || b < 0 || a < 0) return engine::Color32{};
    return engine::Color32{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                           static_cast<uint8_t>(a)};
}

}  // namespace zelto
