/*
 * A press reaches DisableGroup through the shared instance, which turns raycastTarget off for the
 * group's images and notes the group in added; the repeating Reset turns them on again and empties
 * that list. The timer runs regardless of presses, so a block may last anything from a moment to
 * about a second.
 */
#include "core/DisableInteractGroups.h"

#include "core/Debug.h"

namespace zelto {

void DisableInteractGroups::Awake() {
    instance = this;
}

void DisableInteractGroups::Start() {
    InvokeRepeating("Reset", 1, 1);
}

void DisableInteractGroups::OnDestroy() {
    if (instance == this) instance = nullptr;
}

std::function<void()> DisableInteractGroups::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<DisableInteractGroups> table{{"Reset", &DisableInteractGroups::Reset}};
    return table.Bind(this, name);
}

void DisableInteractGroups::DisableGroup(DISABLEGROUP group, engine::GameObject* id) {
    Debug::Log()("Disable" + std::to_string(static_cast<int>(group)) + " : " + (id ? id->name() : "null"));
    const auto index = static_cast<size_t>(group);
    // The enum value is the index, so a list set up too short just blocks nothing. ALL is index 5
    // like any other entry and does not reach the other groups' images.
    if (index < list.size()) {
        for (auto& image : list[index].list) {
            if (!image) continue;
            if (&image->gameObject() == id)
                Debug::Log()("Tapped same obj");
            else
                image->raycastTarget = false;
        }
    }
    // A group may be noted twice; Reset then only sets the same flags again.
    added.push_back(group);
}

void DisableInteractGroups::Reset() {
    for (DISABLEGROUP group : added) {
        const auto index = static_cast<size_t>(group);
        if (index >= list.size()) continue;
        for (auto& image : list[index].list)
            if (image) image->raycastTarget = true;
    }
    added.clear();
}

void DisablePress::OnPointerDown(ui::PointerEventData&) {
    if (DisableInteractGroups::instance) DisableInteractGroups::instance->DisableGroup(group, targetId.get());
}

}  // namespace zelto
