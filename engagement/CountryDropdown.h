#pragma once

// The settings screen's market list: a header row showing the market now chosen and, opened, one row per
// offered market with its flag. The rows are made once, the first time the screen opens; a row names its
// market by locale. Main thread only.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto {

class CountryDropdown;

class DropdownItem : public engine::Behaviour {
    ENGINE_COMPONENT(DropdownItem)

public:
    // Scene settings.
    engine::Ref<ui::Text> _label;
    engine::Ref<ui::RawImage> _icon;

    engine::Ref<DropdownItem> _defaultItem;  // the header row
    engine::Ref<CountryDropdown> Dropdown;
    int Value = 0;  // the row's place in the flag list when the rows were made
    std::string Locale;

    // The row's pick: the header shows it and the settings take its market.
    void SetDefaultItem();
    std::function<void()> ResolveMethod(std::string_view name) override;
};

class CountryDropdown : public engine::Behaviour {
    ENGINE_COMPONENT(CountryDropdown)

public:
    static constexpr glm::vec2 kOpenSize{690, 450};
    static constexpr glm::vec2 kClosedSize{690, 84};

    // Scene settings.
    engine::Ref<ui::RectTransform> _viewport;
    engine::Ref<ui::RectTransform> _content;
    engine::Ref<engine::GameObject> _dropdownItemPrefab;  // carries a DropdownItem
    engine::Ref<DropdownItem> _defaultDropdownItem;

    std::vector<engine::Ref<DropdownItem>> DropdownItems;

    ui::RectTransform* Viewport() const { return _viewport.get(); }
    ui::RectTransform* Content() const { return _content.get(); }
    DropdownItem* DefaultDropdownItem() const { return _defaultDropdownItem.get(); }
    bool ContentVisible() const { return _contentVisible; }

    // The rows of the settings' flag list, once per list.
    void CreateDropdownItems(bool last);
    // Each row's click also closes the list, once per list.
    void CreateListeners();
    void ToggleVisible();

private:
    bool _contentVisible = false;
    bool _initialized = false;
    bool _listenersInitialized = false;
};

}  // namespace zelto
