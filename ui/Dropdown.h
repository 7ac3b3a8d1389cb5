#pragma once

// A drop-down list: option texts and the index of the one shown (-1: none chosen). Setting the value
// clamps it to the options (or -1) and raises onValueChanged on a change. Show() opens the list: a child
// "Dropdown List" with one item per option ("Item 0", "Item 1", ..., a white background with its text),
// and a child "Blocker" that takes the touches around an open list (a new one with each opening); Hide()
// destroys the list at once and leaves the blocker to its owner.

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Selectable.h"
#include "ui/Text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ui {

class Dropdown : public Selectable {
    ENGINE_COMPONENT(Dropdown)

public:
    struct OptionData {
        std::string text;
    };

    static constexpr const char* kListName = "Dropdown List";
    static constexpr const char* kBlockerName = "Blocker";
    static constexpr float kItemHeight = 60;

    std::vector<OptionData> options;
    engine::Event<void(int)> onValueChanged;

    int value() const { return value_; }
    void SetValue(int v) {
        v = options.empty() ? 0 : std::clamp(v, -1, static_cast<int>(options.size()) - 1);
        if (v == value_) return;
        value_ = v;
        onValueChanged.Raise(value_);
    }
    // As code sets it: clamped the same way, with -1 allowed, and nothing raised.
    void SetValueWithoutNotify(int v) {
        value_ = options.empty() ? std::min(v, 0) : std::clamp(v, -1, static_cast<int>(options.size()) - 1);
    }
    void ClearOptions() {
        options.clear();
        value_ = 0;
    }
    void AddOptions(const std::vector<std::string>& texts) {
        for (const auto& t : texts) options.push_back({t});
    }

    engine::GameObject* List() const { return Child(kListName); }
    engine::GameObject* Blocker() const { return Child(kBlockerName); }
    bool IsExpanded() const { return List() != nullptr; }

    void Show() {
        if (IsExpanded() || options.empty()) return;
        auto& scene = gameObject().scene();
        auto& blocker = scene.CreateGameObject<RectTransform>(kBlockerName, &transform());
        static_cast<RectTransform&>(blocker.transform()).SetSizeDelta({4000, 4000});
        auto& list = scene.CreateGameObject<RectTransform>(kListName, &transform());
        auto& listRect = static_cast<RectTransform&>(list.transform());
        const float height = kItemHeight * static_cast<float>(options.size());
        listRect.SetPivot({0.5f, 1});
        listRect.SetAnchors({0, 0}, {1, 0});
        listRect.SetSizeDelta({0, height});
        for (size_t i = 0; i < options.size(); ++i) {
            auto& item = scene.CreateGameObject<RectTransform>("Item " + std::to_string(i), &list.transform());
            auto& itemRect = static_cast<RectTransform&>(item.transform());
            itemRect.SetAnchors({0, 1}, {1, 1});
            itemRect.SetPivot({0.5f, 1});
            itemRect.SetAnchoredPosition({0, -kItemHeight * static_cast<float>(i)});
            itemRect.SetSizeDelta({0, kItemHeight});
            item.AddComponent<Image>()->color = {1, 1, 1, 1};
            auto& text = scene.CreateGameObject<RectTransform>("Item Label", &item.transform());
            auto& textRect = static_cast<RectTransform&>(text.transform());
            textRect.SetAnchors({0, 0}, {1, 1});
            textRect.SetSizeDelta({0, 0});
            auto* label = text.AddComponent<Text>();
            label->fontSize = 24;
            label->color = {0.1f, 0.1f, 0.1f, 1};
            label->raycastTarget = false;
            label->SetText(options[i].text);
        }
    }
    void Hide() {
        if (auto* list = List()) gameObject().scene().Destroy(*list);
    }
    // The user's pick of an option: the list closes and the value changes.
    void Choose(int index) {
        Hide();
        SetValue(index);
    }

private:
    engine::GameObject* Child(const char* name) const {
        for (int i = 0; i < transform().childCount(); ++i) {
            auto& go = transform().GetChild(i)->gameObject();
            if (go.name() == name && !go.IsDestroyed()) return &go;
        }
        return nullptr;
    }

    int value_ = 0;
};

}  // namespace ui
