/*
 * Tracks one press from touch-down to release and decides whether it was a click, a drag or a
 * hold. OnPointerDown arms hasClickActive, Update fires the hold stages and clears _noHold, and
 * OnPointerUp reads both flags to choose the outcome before ResetPress clears them. The results go
 * to PressManager, which also owns the click lock.
 */
#include "core/PressHandler.h"

#include "core/AnimationAndSound.h"
#include "core/Debug.h"
#include "core/PressManager.h"
#include "core/TilkController.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "ui/CanvasGroup.h"
#include "ui/EventSystem.h"

namespace zelto {

// Invoke finds its target by text, so the name in this table must match the one passed to Invoke
// and CancelInvoke.
std::function<void()> PressHandler::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<PressHandler> table{{"DimPressed", &PressHandler::DimPressed}};
    return table.Bind(this, name);
}

void PressHandler::Start() {
    int threshold = ui::EventSystem::current ? ui::EventSystem::current->pixelDragThreshold : 10;
    // Half the drag threshold, scaled to a reference height of 1334: a threshold of 10 on a screen
    // 2668 pixels high gives 10 * 0.5 * 2 = 10 pixels.
    _factor = static_cast<float>(threshold) * 0.5f * static_cast<float>(engine::Screen::height) / 1334.f;
    _execButton = PressManager::FactoryButton(_group);
}

void PressHandler::DimPressed() {
    if (useFade && _canvasCGItem) _canvasCGItem->alpha = 0.5f;
}

void PressHandler::RestoreLook() {
    CancelInvoke("DimPressed");
    if (useFade && _canvasCGItem) _canvasCGItem->alpha = 1;
}

void PressHandler::SendClick() {
    auto* manager = PressManager::instance;
    if (!manager) return;
    if (_execButton)
        manager->ProcessClick(sender.get(), _execButton.get());
    else
        manager->ProcessClick(sender.get(), _group, extraParams);
}

void PressHandler::OnPointerDown(ui::PointerEventData& eventData) {
    if (useFade && _canvasCGItem) {
        // A quick tap on a hold button shows no dimming.
        if (_longPressDuration.empty())
            _canvasCGItem->alpha = 0.5f;
        else
            Invoke("DimPressed", 0.75);
    }
    if (useFade && _anim) _anim->FadeOut(false, false);
    // An Instant button never arms the press, so Update and the click part of OnPointerUp leave it
    // alone.
    if (Instant) {
        SendClick();
        return;
    }
    hasClickActive = true;
    beginPress = static_cast<float>(engine::Time::time());
    vDrag = eventData.position;
    if (TilkController::instance) TilkController::instance->ProductPressed = this;
}

void PressHandler::Update() {
    if (!hasClickActive || _longPressDuration.empty()) return;
    if (_longPressCounter >= static_cast<int>(_longPressDuration.size())) _longPressCounter = 0;
    // Every stage is measured from the same beginPress, not from the previous stage: durations {1,
    // 3} fire after 1 s and 3 s of holding.
    int stage = _longPressDuration[_longPressCounter];
    if (static_cast<float>(engine::Time::time()) - beginPress <= static_cast<float>(stage)) return;
    _noHold = false;
    CancelInvoke("DimPressed");
    if (PressManager::instance) PressManager::instance->ProcessLongPress(sender.get(), _execButton.get(), stage);
    Debug::Log()("FIREHOLD:" + std::to_string(stage));
    // After the last stage the press is disarmed so the stages do not start over, while _noHold
    // stays false for the coming release.
    if (++_longPressCounter >= static_cast<int>(_longPressDuration.size())) {
        hasClickActive = false;
        _longPressCounter = 0;
        beginPress = 0;
    }
}

void PressHandler::OnPointerUp(ui::PointerEventData& eventData) {
    RestoreLook();
    if (useFade && _anim) _anim->FadeIn(false);
    if (Instant) return;
    auto* manager = PressManager::instance;
    if (hasClickActive && _noHold) {
        // A release further than _factor from the touch-down point counts as a drag and sends no
        // click; a simple button ignores the distance.
        if (glm::distance(eventData.position, vDrag) > _factor && !isSimpleButton) {
            if (manager) manager->PointerExit();
        } else if (manager && manager->_canClick) {
            // Taken before the click is sent, because SendClick ends in PointerExit, which
            // schedules the release of the lock.
            manager->_canClick = false;
            SendClick();
        }
    } else if (manager) {
        manager->ProcessUpAfterHold(sender.get(), _execButton.get());
    }
    ResetPress();
    if (TilkController::instance) TilkController::instance->ProductPressed = nullptr;
}

void PressHandler::OnPointerExit(ui::PointerEventData&) {
    if (useFade && _canvasCGItem) _canvasCGItem->alpha = 1;
    hasClickActive = false;
    _longPressCounter = 0;
    _noHold = true;
    if (PressManager::instance) PressManager::instance->PointerExit();
}

// Replaces the command object but leaves _group alone, so a group without a command still notifies
// under the old _group. The overload with changeGroup can move _group as well.
void PressHandler::ChangeFunctionality(BUTTONENUM group) {
    engine::PlatformLog::Log("Changing Functionality of " + gameObject().name() + " to " + std::string(NameOf(group)));
    _execButton = PressManager::FactoryButton(group);
}

void PressHandler::ChangeFunctionality(BUTTONENUM group, bool changeGroup) {
    ChangeFunctionality(group);
    if (changeGroup) _group = group;
}

void PressHandler::FakePress() {
    SendClick();  // the lock release follows inside
}

void PressHandler::ResetPress() {
    hasClickActive = false;
    beginPress = 0;
    _noHold = true;
    _longPressCounter = 0;
}

}  // namespace zelto
