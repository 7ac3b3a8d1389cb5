/*
 * Fills two tile rows of the browse screen and keeps the favourites between runs. A stored text is
 * split, its entries are resolved to catalogue product ids, and AddFavorites builds a tile for
 * each and records it in Favorites; the get-started path builds tiles through AddGetStarted
 * without recording them. Adding and removing a favourite both refresh the title, the placeholder
 * slots and the stored text. The row itself belongs to Browse, so work on it is skipped while
 * Browse::instance is null. The WebAPI catalogue has to be present before stored entries can
 * resolve.
 */
#include "browse/FavoriteMenu.h"

#include "browse/Browse.h"
#include "browse/FavoriteContainer.h"
#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "catalogue/ProductModel.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "core/SoundManager.h"
#include "core/TilkController.h"
#include "engagement/TealiumInitializer.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "placement/ExternalAssetController.h"
#include "placement/ProductObjectContainer.h"
#include "ui/RectTransform.h"

#include <algorithm>
#include <cctype>

namespace zelto {

FavoriteMap::iterator FavoriteMap::find(const std::string& id) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == id; });
}

FavoriteMap::const_iterator FavoriteMap::find(const std::string& id) const {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == id; });
}

// For ids that must be present: an absent one throws std::out_of_range, where operator[] would add
// it.
engine::Ref<FavoriteContainer>& FavoriteMap::at(const std::string& id) {
    auto it = find(id);
    if (it == end()) throw std::out_of_range("no favourite " + id);
    return it->second;
}

// An absent id is appended with a null tile, so even a plain read through this operator can grow
// the map. The returned reference points into the vector and may dangle after the next insertion.
engine::Ref<FavoriteContainer>& FavoriteMap::operator[](const std::string& id) {
    auto it = find(id);
    if (it != end()) return it->second;
    entries_.emplace_back(id, nullptr);
    return entries_.back().second;
}

size_t FavoriteMap::erase(const std::string& id) {
    auto it = find(id);
    if (it == end()) return 0;
    entries_.erase(it);
    return 1;
}

namespace {

const std::shared_ptr<ApiV2>& Api() {
    return WebAPI::Instance().api;
}

std::string Translate(const std::string& key) {
    auto* language = LanguageController::Instance();
    return language ? language->GetTranslation(key) : key;
}

std::string Upper(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Keeps empty parts: "a;b" gives a and b, "a;" gives a and an empty part, and an empty text gives
// one empty part.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(';', start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

// Empty while there is no controller, which leads to an empty country key: nothing is then loaded
// or saved.
std::string CurrentLocale() {
    return TilkController::instance ? TilkController::instance->Locale() : std::string();
}

// The catalogue product id a stored entry names: by global product id first, then by product id.
std::string Resolve(const std::string& entry) {
    const auto& api = Api();
    if (!api || entry.empty()) return {};
    // Two full passes rather than one test of both ids, so a global id match late in the list wins
    // over a product id match early in it.
    for (const auto& p : api->ProductList())
        if (p && p->GlobalProductId == entry) return p->ProductId;
    for (const auto& p : api->ProductList())
        if (p && p->ProductId == entry) return p->ProductId;
    return {};
}

void Track(const char* contentEvent, const std::string& globalId) {
    if (TealiumInitializer::Instance)
        TealiumInitializer::Instance->TrackEvent({"camera_view"}, "camera_view", "tap", contentEvent, {}, globalId,
                                                 false);
}

}  // namespace

// Takes the two characters after the separator: "en-US" gives "US" and so "us_favorites".
std::string FavoriteMenu::CountryKey(const std::string& locale) {
    if (locale.size() < 5) return {};
    return Lower(locale.substr(3, 2)) + "_favorites";
}

std::vector<std::string> FavoriteMenu::StoredEntries(const std::string& locale) {
    std::string key = CountryKey(locale);
    if (key.empty()) return {};
    // The locale's key is an older form: read only while the country has none of its own, so that an
    // emptied list stays empty.
    if (engine::PlayerPrefs::HasKey(key)) {
        std::string value = engine::PlayerPrefs::GetString(key);
        return value.empty() ? std::vector<std::string>{} : Split(value);
    }
    return Split(engine::PlayerPrefs::GetString(locale + "_favorites"));
}

void FavoriteMenu::OnEnable() {
    const auto& api = Api();
    const auto* market = api && api->Settings() ? api->Settings()->GetSettingLocale() : nullptr;
    if (_settingsButton && market) _settingsButton->SetActive(!market->MultizeltoEnabled);
}

// Rewrites the whole text from Favorites, in map order. Tiles are keyed by product id but stored
// by global id, so each product is looked up again. Two favourites become "A;B", with no separator
// at either end.
void FavoriteMenu::SaveFavorites() {
    std::string key = CountryKey(CurrentLocale());
    if (key.empty()) return;
    std::string text;
    const auto& api = Api();
    for (const auto& [id, tile] : Favorites) {
        // A favourite whose product has left the store is not written back.
        auto product = api ? api->GetItem(id) : nullptr;
        if (!product || product->GlobalProductId.empty()) continue;
        text += text.empty() ? product->GlobalProductId : ";" + product->GlobalProductId;
    }
    engine::PlayerPrefs::SetString(key, text);
}

// Rebuilds the list from storage. StoredEntries returns its own vector, so the SaveFavorites
// inside AddFavorites can rewrite the stored text without disturbing the loop. Those saves also
// carry a list read from the older locale key over to the country key.
void FavoriteMenu::LoadFavorites() {
    DisablePlaceholder(true);
    if (Browse::instance) Browse::instance->RemoveAllFavorites();
    Favorites.clear();
    for (const auto& entry : StoredEntries(CurrentLocale())) {
        std::string id = Resolve(entry);
        if (!id.empty()) AddFavorites(id, true, false);
    }
    UpdateTitle(true, true);
    EnablePlaceholder(static_cast<int>(Favorites.size()));
}

// With `load` false, a row still titled as get-started is cleared first. With `isGetStarted` set
// the tile is built but not recorded, so it is neither counted nor saved.
void FavoriteMenu::AddFavorites(const std::string& productID, bool load, bool isGetStarted) {
    const auto& api = Api();
    auto product = api ? api->GetProductById(productID, false) : nullptr;
    if (!product || IsFavorite(productID)) return;
    DisablePlaceholder(true);
    if (!_showFavorites && !load) {
        if (Browse::instance) Browse::instance->RemoveAllFavorites();
        _showFavorites = true;
    }
    bool isNew = WebAPI::Instance().IsNewProduct(productID);
    engine::GameObject* tile = Browse::instance
                                   ? Browse::instance->AddFavorite(product->ProductName, product->ValidDesignText,
                                                                   product->DisplayPrice, isNew)
                                   : nullptr;
    // Without a tile from Browse a bare one is made under this menu's own transform;
    // RemoveFavorites later destroys such a tile itself.
    if (!tile) tile = &gameObject().scene().CreateGameObject<ui::RectTransform>(productID, &transform());
    if (auto* rect = dynamic_cast<ui::RectTransform*>(&tile->transform())) rect->SetSizeDelta({240, 340});
    auto* container = tile->GetComponent<FavoriteContainer>();
    if (!container) container = tile->AddComponent<FavoriteContainer>();
    // A failed Create has already destroyed the tile, so nothing below may touch it. Recording
    // waits for success, which keeps dead tiles out of Favorites.
    if (!container->Create(this, product, CATEGORYTYPE::MAINVIEW, false)) {
        Debug::Log()("Favorite " + productID + " has not been added to favorites list!");
    } else if (!isGetStarted && !IsFavorite(productID)) {
        Favorites[productID] = container;
        tile->SetName(productID);
    }
    if (!Favorites.empty()) UpdateTitle(true, true);
    EnablePlaceholder(static_cast<int>(Favorites.size()));
    SaveFavorites();
}

// An id that is not recorded is still passed to Browse, but changes nothing else.
void FavoriteMenu::RemoveFavorites(const std::string& productID) {
    if (Browse::instance) Browse::instance->RemoveFavorite(productID);
    auto it = Favorites.find(productID);
    if (it == Favorites.end()) return;
    auto* tile = it->second.get();
    // A tile in the Browse row is left to Browse; one living elsewhere is destroyed here. This has
    // to be settled before the erase drops the entry.
    bool inRow = Browse::instance && tile && tile->transform().parent() == Browse::instance->_favoriteParent.get();
    if (tile && !inRow) tile->gameObject().scene().Destroy(tile->gameObject());
    Favorites.erase(it);
    EnablePlaceholder(static_cast<int>(Favorites.size()));
    auto* hub = TilkController::instance;
    // Comes after the erase, so that IsFavorite already answers false when the button is
    // refreshed.
    if (hub && hub->ActiveProduct() && hub->ActiveProduct()->ProductId == productID) hub->SetFavoriteButton(productID);
    SaveFavorites();
    if (!Favorites.empty()) {
        UpdateTitle(true, true);
    } else {
        // The last favourite is gone. The save above must come first: LoadFavorites reads the
        // storage again and would otherwise bring back the favourite just removed.
        DisablePlaceholder(true);
        if (Browse::instance) Browse::instance->RemoveAllFavorites();
        UpdateTitle(true, false);
        LoadFavorites();
    }
    if (gameObject().activeInHierarchy() && SoundManager::instance)
        SoundManager::instance->PlaySound(SoundManager::SoundType::UnfavouriteProduct, 1, 1, 0);
    const auto& api = Api();
    if (auto product = api ? api->GetItem(productID) : nullptr) Track("product_unfavorited", product->GlobalProductId);
}

// Going from get-started to favourites clears the row before the flag changes. Three favourites
// give " (3)", which goes to _count for favourites but is joined to the title for get-started.
void FavoriteMenu::UpdateTitle(bool showFavorites, bool includeQtd) {
    if (showFavorites && !_showFavorites && Browse::instance) Browse::instance->RemoveAllFavorites();
    _showFavorites = showFavorites;
    std::string count = includeQtd ? " (" + std::to_string(Favorites.size()) + ")" : std::string();
    std::string title = Upper(Translate(showFavorites ? "browse_label_favorites" : "browse_label_get_started"));
    if (showFavorites) {
        if (_title) _title->SetText(title);
        if (_count) _count->SetText(count);
    } else if (_title) {
        _title->SetText(title + count);
    }
}

// The first 4 - count slots show: with one favourite slots 0 to 2, with four or more none, since
// the difference is then zero or negative.
void FavoriteMenu::EnablePlaceholder(int count) {
    if (!Browse::instance) return;
    auto& slots = Browse::instance->_favoritePlaceHolders;
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i]) slots[i]->SetActive(static_cast<int>(i) < _placeholdersCount - count);
}

void FavoriteMenu::DisablePlaceholder(bool) {
    if (!Browse::instance) return;
    for (auto& slot : Browse::instance->_favoritePlaceHolders)
        if (slot) slot->SetActive(false);
}

// ---- Get-started row ----

void FavoriteMenu::LoadGetStarted() {
    auto* browse = Browse::instance;
    if (browse && browse->_getStartedParent) {
        auto* row = browse->_getStartedParent.get();
        // Runs from the last child down, so the remaining indices hold even if a destroyed child
        // leaves the row at once.
        for (int i = row->childCount() - 1; i >= 0; --i)
            row->GetChild(i)->gameObject().scene().Destroy(row->GetChild(i)->gameObject());
    }
    UpdateTitle(false, false);
    const auto& api = Api();
    if (!api) return;
    if (const auto& front = api->FrontPageModel()) {
        // Four or fewer start products are topped up from Top5Products, so three start products
        // lead to up to eight requests. The count is of products handed on, not of tiles that
        // appeared.
        int added = 0;
        for (const auto& p : front->StartProducts) {
            if (!p || (TilkController::LoadProductsWithAssetsOnly && !p->Has3DAsset())) continue;
            AddGetStarted(p->ProductId);
            ++added;
        }
        if (added > 4) return;
        for (const auto& p : front->Top5Products)
            if (p) AddGetStarted(p->ProductId);
        return;
    }
    // With no front page, the first custom data entry supplies global ids; if four or fewer of
    // them match, five random products are requested as well.
    int added = 0;
    if (const auto& all = api->AllData()) {
        auto custom = all->GetCustomData(2);
        if (!custom.empty() && custom.front() && !custom.front()->AppCatalogueGroup.Items.empty()) {
            std::vector<std::string> values;
            for (const auto& item : custom.front()->AppCatalogueGroup.Items) values.push_back(item.Value);
            added = AddGetStartedItems(values);
        }
    }
    if (added > 4) return;
    if (auto* placement = ExternalAssetController::instance)
        for (const auto& id : placement->GetRandomProducts(5)) AddGetStarted(id);
}

int FavoriteMenu::AddGetStartedItems(const std::vector<std::string>& globalIds) {
    const auto& api = Api();
    int added = 0;
    for (const auto& globalId : globalIds) {
        if (globalId.empty() || !api) continue;
        for (const auto& p : api->ProductList()) {
            if (!p || p->GlobalProductId != globalId) continue;
            // A match without a 3D asset does not end the search, as a later product may carry the
            // same global id. The break below limits each listed id to one tile.
            if (TilkController::LoadProductsWithAssetsOnly && !p->Has3DAsset()) continue;
            AddGetStarted(p->ProductId);
            ++added;
            break;
        }
    }
    return added;
}

void FavoriteMenu::AddGetStarted(const std::string& productID) {
    const auto& api = Api();
    auto product = api ? api->GetProductById(productID, true) : nullptr;
    if (!product || !Browse::instance) return;
    bool isNew = WebAPI::Instance().IsNewProduct(productID);
    auto* tile =
        Browse::instance->AddGetStarted(product->ProductName, product->ValidDesignText, product->DisplayPrice, isNew);
    if (!tile) return;
    auto* container = tile->GetComponent<FavoriteContainer>();
    if (!container) container = tile->AddComponent<FavoriteContainer>();
    if (!container->Create(this, product, CATEGORYTYPE::MAINVIEW, true)) return;
    tile->SetName(productID);
    // Keeps the tiles in the order of the calls, wherever Browse put this one.
    tile->transform().SetAsLastSibling();
}

void FavoriteMenu::RemoveNonExistingGetStarted() {
    const auto& api = Api();
    if (!api || !api->FrontPageModel() || !Browse::instance) return;
    for (const auto& p : api->FrontPageModel()->StartProducts)
        if (p && !api->GetItem(p->ProductId)) Browse::instance->RemoveGetStarted(p->ProductId);
}

// ---- GetStartedList ----

void GetStartedList::AddList(const std::string& list) {
    // Appends without looking for duplicates and without raising the event, unlike AddToList.
    for (auto& part : Split(list))
        if (!part.empty()) products.push_back(part);
}

// The event is raised even when the id was already there and the list is unchanged.
void GetStartedList::AddToList(const std::string& productId) {
    if (std::find(products.begin(), products.end(), productId) == products.end()) products.push_back(productId);
    OnChangeGetStarted(GetProductsStr());
}

// A comma follows each id, the last included: "a,b,". AddList splits on ";" and would take this
// text as a single id.
std::string GetStartedList::GetProductsStr() const {
    std::string out;
    for (const auto& p : products) out += p + ",";
    return out;
}

}  // namespace zelto
