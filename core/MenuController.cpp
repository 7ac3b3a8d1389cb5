/*
 * Awake settles the world-map entries and the bottom padding once, while OnEnable works out the
 * other entries afresh at each showing from the room, scan and market state. A missing singleton
 * counts as a no, so what depends on it is hidden or disabled. Empty scene references are skipped
 * throughout.
 */
#include "core/MenuController.h"

#include "ar/RoomController.h"
#include "ar/Travlox.h"
#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/PressHandler.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "placement/ExternalAssetController.h"
#include "ui/Graphic.h"
#include "ui/LayoutGroup.h"

namespace zelto {
namespace {

constexpr glm::vec3 kEntryColour{0.13f, 0.13f, 0.13f};

// Zero without a room controller, which leaves the load entry disabled.
int ValidSavedRooms() {
    return RoomController::instance ? RoomController::instance->RoomsContainer().RoomsCount(true) : 0;
}

}  // namespace

void MenuController::Awake() {
    bool worldMaps = Travlox::Instance && Travlox::Instance->API == Travlox::ARAPI::ARKit2;
    bool roomsOffered = TilkController::instance && TilkController::instance->SaveLoadRoomsEnabled;
    // Both conditions must hold for the objects to stay. They are only ever hidden here, so one
    // that is inactive in the scene stays inactive.
    if (!worldMaps || !roomsOffered)
        for (auto& go : _needARKIT2)
            if (go) go->SetActive(false);
    bool notched = UIController::instance && UIController::instance->IsIphoneX;
    if (_vlg) _vlg->padding.bottom = notched ? 70 : 30;
}

void MenuController::OnEnable() {
    bool roomHasProducts = RoomController::instance && RoomController::instance->RoomHasProducts();
    bool pendingScan = ExternalAssetController::instance && ExternalAssetController::instance->HasPendingScan();
    SetEntry(_saveButtonHandler.get(), _saveButtonGraphics, roomHasProducts);
    SetEntry(_loadButtonHandler.get(), _loadButtonGraphics, ValidSavedRooms() > 0);
    // A waiting scan is enough on its own: with an empty room and a pending scan, save is disabled
    // but rescan is enabled.
    SetEntry(_rescanButtonHandler.get(), _rescanButtonGraphics, roomHasProducts || pendingScan);

    const auto& api = WebAPI::Instance().api;
    // Null until the API and its settings exist, which counts as switched off. Settings that
    // arrive while the drawer is open take effect at its next enabling.
    const Locale* market = api && api->Settings() ? api->Settings()->GetSettingLocale() : nullptr;
    ToggleRudavadOvuvivur(market && market->MultizeltoEnabled);
}

void MenuController::SetEntry(PressHandler* handler, const std::vector<engine::Ref<ui::Graphic>>& graphics,
                              bool enabled) {
    if (handler) handler->SetEnabled(enabled);
    // Overwrites the whole colour, so a tint set in the scene is lost; only the alpha, 1 or 0.2,
    // tells the two states apart.
    for (auto& graphic : graphics)
        if (graphic) graphic->color = glm::vec4(kEntryColour, enabled ? 1.f : 0.2f);
}

void MenuController::ToggleRudavadOvuvivur(bool show) {
    for (auto& go : _FTActive)
        if (go) go->SetActive(show);
    for (auto& go : _FTInactive)
        if (go) go->SetActive(!show);
}

void MenuController::OpenCoachMarks() {
    if (TilkController::instance && TilkController::instance->FSM)
        TilkController::instance->FSM->SwitchState("CoachMarksView");
}

}  // namespace zelto
