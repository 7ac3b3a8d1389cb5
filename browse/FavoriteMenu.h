#pragma once

// The favourites list of the market's country, and, as a second instance, the get-started row of the
// browse screen. The favourites are stored as one text of global product ids joined by ";" under the
// country key ("us_favorites" for en-us); the whole locale's key is read when the country key is absent.
// Main thread only.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "ui/Text.h"

#include <string>
#include <utility>
#include <vector>

namespace zelto {

class FavoriteContainer;

// Product id to its favourite tile, walked in the order the favourites were recorded: the stored text
// keeps that order.
class FavoriteMap {
public:
    using Entry = std::pair<std::string, engine::Ref<FavoriteContainer>>;
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    size_t count(const std::string& id) const { return find(id) != end() ? 1 : 0; }
    iterator find(const std::string& id);
    const_iterator find(const std::string& id) const;
    engine::Ref<FavoriteContainer>& at(const std::string& id);
    engine::Ref<FavoriteContainer>& operator[](const std::string& id);
    void erase(iterator it) { entries_.erase(it); }
    size_t erase(const std::string& id);
    void clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
};

class FavoriteMenu : public engine::Behaviour {
    ENGINE_COMPONENT(FavoriteMenu)

public:
    static constexpr int _placeholdersCount = 4;

    FavoriteMap Favorites;
    engine::Ref<engine::Component> LastUnfavoritedProduct;
    // Scene settings.
    engine::Ref<engine::Transform> _tempFavoritesHolder;  // where the copy of the favourite last taken away is kept
    engine::Ref<ui::Text> _title;
    engine::Ref<ui::Text> _count;                     // may be absent
    engine::Ref<engine::GameObject> _settingsButton;  // may be absent
    bool _showFavorites = true;

    bool IsFavorite(const std::string& productID) const { return Favorites.count(productID) > 0; }

    // The stored key of the current locale's country, "" for a locale too short to carry one.
    static std::string CountryKey(const std::string& locale);
    // The ids the stored favourites of `locale` name, as written (country key, else the locale's key).
    static std::vector<std::string> StoredEntries(const std::string& locale);

    void LoadFavorites();
    void SaveFavorites();
    void AddFavorites(const std::string& productID, bool load, bool isGetStarted);
    void RemoveFavorites(const std::string& productID);

    void LoadGetStarted();
    void RemoveNonExistingGetStarted();
    void AddGetStarted(const std::string& productID);
    int AddGetStartedItems(const std::vector<std::string>& globalIds);

    void UpdateTitle(bool showFavorites, bool includeQtd);
    void EnablePlaceholder(int count);
    void DisablePlaceholder(bool all = true);

    void OnEnable() override;
};

// A small list of product ids; nothing else of the app reads it.
class GetStartedList {
public:
    std::vector<std::string> products;
    engine::Event<void(const std::string&)> OnChangeGetStarted;

    void AddList(const std::string& list);
    void AddToList(const std::string& productId);
    std::string GetProductsStr() const;
    const std::vector<std::string>& GetProducts() const { return products; }
};

}  // namespace zelto
