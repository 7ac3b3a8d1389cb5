#pragma once

// The labels of a product tile: name, design text, price and the new badge. Shared by the list tiles
// and the news, favourite and get-started tiles. Main thread only.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "ui/Text.h"

#include <string>

namespace zelto {

class Favorite : public engine::Behaviour {
    ENGINE_COMPONENT(Favorite)

public:
    // Scene settings.
    engine::Ref<ui::Text> _name;
    engine::Ref<ui::Text> _category;
    engine::Ref<ui::Text> _price;
    engine::Ref<engine::GameObject> _newBadge;
    engine::Ref<ui::Text> _newLabel;  // may be absent

    // The list tiles' labels: name and design text with their first character upper-cased; the price is
    // left empty while prices are hidden.
    void FillMenuItemLabels(const std::string& name, const std::string& category, const std::string& price) {
        SetLabels(name, category, HiddenPrices() ? std::string() : price);
    }
    // The favourite, get-started and news tiles' labels: the price as it is given.
    void CreateFavorite(const std::string& name, const std::string& category, const std::string& price, bool isNew) {
        SetLabels(name, category, price);
        SetNew(isNew);
        if (isNew && _newBadge && _newLabel) _newLabel->SetText("NEW");
    }
    void SetNew(bool isNew) {
        if (_newBadge) _newBadge->SetActive(isNew);
    }

    void SetLabels(const std::string& name, const std::string& category, const std::string& price) {
        if (_name) _name->SetText(FirstUpper(name));
        if (_category) _category->SetText(FirstUpper(category));
        if (_price) _price->SetText(price);
    }
    static bool HiddenPrices();

    // ASCII letters only: the first byte of a longer UTF-8 character stays as it is.
    static std::string FirstUpper(std::string text) {
        if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
        return text;
    }
};

}  // namespace zelto
