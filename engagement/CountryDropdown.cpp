/*
 * Builds the market list from the settings' flags and handles its opening and closing.
 * CreateDropdownItems makes the rows and binds the header; CreateListeners then adds the closing
 * click to those rows, so it has to come second. A row's pick goes through SetDefaultItem, which
 * copies its label and flag to the header and passes its locale to the settings.
 */
#include "engagement/CountryDropdown.h"

#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "core/TilkController.h"
#include "engagement/Settings.h"
#include "engine/Instantiate.h"
#include "ui/Button.h"

namespace zelto {

void DropdownItem::SetDefaultItem() {
    std::string label = _label ? _label->text : std::string();
    Debug::Log()("default label set to: " + label);
    if (_defaultItem) {
        // The header's label and icon are each checked on their own, so a header lacking one still
        // shows the other.
        if (_defaultItem->_label) _defaultItem->_label->SetText(label);
        if (_defaultItem->_icon && _icon) _defaultItem->_icon->texture = _icon->texture;
    }
    if (Settings::instance) Settings::instance->PickMarket(Locale, label);
}

std::function<void()> DropdownItem::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<DropdownItem> table{{"SetDefaultItem", &DropdownItem::SetDefaultItem}};
    return table.Bind(this, name);
}

void CountryDropdown::CreateDropdownItems(bool last) {
    // A second call would double the rows, so the first one sets the flag and later ones return.
    if (_initialized) return;
    _initialized = true;
    engine::Ref<CountryDropdown> self = this;
    if (_defaultDropdownItem)
        if (auto* header = _defaultDropdownItem->GetComponent<ui::Button>())
            header->onClick.Bind(*this, [self] {
                if (self) self->ToggleVisible();
            });
    if (!Settings::instance || !_dropdownItemPrefab || !_content) return;
    const auto& flags = Settings::instance->FlagList();
    const auto& api = WebAPI::Instance().api;
    for (size_t i = 0; i < flags.size(); ++i) {
        auto& row = engine::Instantiate(*_dropdownItemPrefab, _content.get());
        row.SetActive(true);
        // With `last` each row goes behind the children already there, which keeps the flags'
        // order. Otherwise row i takes place i, so existing children end up after the rows.
        if (last)
            row.transform().SetAsLastSibling();
        else
            row.transform().SetSiblingIndex(static_cast<int>(i));
        row.SetName("item " + flags[i].locale);
        auto* item = row.GetComponent<DropdownItem>();
        if (!item) item = row.AddComponent<DropdownItem>();
        item->Value = static_cast<int>(i);
        item->_defaultItem = _defaultDropdownItem;
        item->Dropdown = this;
        if (item->_label) item->_label->SetText(flags[i].label);
        item->Locale = flags[i].locale;
        // A locale without a flag picture keeps the texture the prefab came with.
        if (auto flag = api ? api->GetFlag(flags[i].locale) : nullptr; flag && item->_icon) item->_icon->texture = flag;
        DropdownItems.push_back(item);
    }
}

void CountryDropdown::CreateListeners() {
    // Guards against a second listener per row: two toggles on one click would cancel out and
    // leave the list open.
    if (_listenersInitialized) return;
    _listenersInitialized = true;
    engine::Ref<CountryDropdown> self = this;
    for (auto& item : DropdownItems) {
        auto* button = item ? item->GetComponent<ui::Button>() : nullptr;
        if (!button || !TilkController::instance) continue;
        TilkController::instance->CreatePersistentListener(
            button->onClick,
            [self] {
                if (self) self->ToggleVisible();
            },
            false);
    }
}

void CountryDropdown::ToggleVisible() {
    _contentVisible = !_contentVisible;
    Debug::Log()(std::string("Dropdown Visible: ") + (_contentVisible ? "True" : "False"));
    if (!_viewport) return;
    if (_contentVisible) {
        _viewport->SetSizeDelta(kOpenSize);
        return;
    }
    _viewport->SetSizeDelta(kClosedSize);
    // Scrolls back to the start, so the next opening doesn't show the list where it was left.
    if (_content) _content->SetAnchoredPosition({0, 0});
}

}  // namespace zelto
