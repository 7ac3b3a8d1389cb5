#pragma once

// Short touch blocking of button groups: a press on one control of a group (DisablePress) makes the
// group's other images ignore touches until the next one-second tick, so two buttons of a group are
// never pressed at once. Scene singleton; main thread only.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "ui/Image.h"
#include "ui/PointerEventData.h"

#include <vector>

namespace zelto {

enum class DISABLEGROUP { ADDBUTTON, PHOTO, OBJECT, VIDEO, SHARE, ALL };

// The images of one group.
struct DisableGroupItem {
    std::vector<engine::Ref<ui::Image>> list;
};

class DisableInteractGroups : public engine::Behaviour {
    ENGINE_COMPONENT(DisableInteractGroups)

public:
    static inline DisableInteractGroups* instance = nullptr;

    std::vector<DisableGroupItem> list;  // one per DISABLEGROUP value, in that order
    std::vector<DISABLEGROUP> added;     // blocked since the last reset

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    void DisableGroup(DISABLEGROUP group, engine::GameObject* id);
    void Reset();
};

// Blocks the other controls of its group when pressed.
class DisablePress : public engine::Behaviour, public ui::IPointerDownHandler {
    ENGINE_COMPONENT(DisablePress)

public:
    DISABLEGROUP group = DISABLEGROUP::ADDBUTTON;
    engine::Ref<engine::GameObject> targetId;  // the control itself

    void OnPointerDown(ui::PointerEventData& eventData) override;
};

}  // namespace zelto
