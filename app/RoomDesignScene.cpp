#include "app/RoomDesignScene.h"

#include "app/SceneItems.h"
#include "catalogue/ApiV2.h"
#include "engine/LineRenderer.h"
#include "engine/MainThread.h"
#include "engine/Mesh.h"
#include "roomdesign/CustomizeableSlider.h"
#include "roomdesign/RuderovER.h"
#include "roomdesign/RuderoverSlider.h"
#include "roomdesign/WallPinMover.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Dropdown.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace zelto::app {

void AddRoomDesign(engine::Scene& scene, engine::Transform& canvas) {
    auto* room = AddSingleton<RuderovER>(scene);

    auto& blur = FullScreen(scene, "RoomDesign Blur", canvas);
    blur.gameObject().AddComponent<ui::Image>();
    auto* blurGroup = blur.gameObject().AddComponent<ui::CanvasGroup>();
    blurGroup->alpha = 0;
    blur.gameObject().SetActive(false);
    room->_blur = blurGroup;

    auto& panel = Item(scene, "Customize Panel", canvas, {0.5f, 0.5f}, {0, 0}, {900, 1200});
    panel.gameObject().AddComponent<ui::Image>();
    auto& holder = Item(scene, "Customize Items", panel, {0.5f, 1}, {0, -500}, {860, 900});
    holder.gameObject().AddComponent<ui::VerticalLayoutGroup>();
    room->_customizeableItemsHolder = &holder.gameObject();

    // The row template: the row's data, its caption, and the inverted slider with its count.
    auto& row = Item(scene, "Customize Row", panel, {0.5f, 0.5f}, {0, 0}, {860, 120});
    auto* data = row.gameObject().AddComponent<CustomizeableSlider>();
    data->label = Item(scene, "Row Label", row, {0, 0.5f}, {200, 0}, {380, 100}).gameObject().AddComponent<ui::Text>();
    auto& sliderItem = Item(scene, "Row Slider", row, {1, 0.5f}, {-260, 0}, {360, 80});
    auto* slider = sliderItem.gameObject().AddComponent<ui::Slider>();
    auto* count = sliderItem.gameObject().AddComponent<RuderoverSlider>();
    count->maxSlider = slider;
    count->maxLabel =
        Item(scene, "Row Count", row, {1, 0.5f}, {-40, 0}, {60, 80}).gameObject().AddComponent<ui::Text>();
    count->cs = data;
    row.gameObject().SetActive(false);
    room->_sliderCustomizeableItem = &row.gameObject();

    auto& furnish = Item(scene, "Furnish Button", panel, {0.5f, 0}, {0, 100}, {600, 120});
    furnish.gameObject().AddComponent<ui::Image>();
    room->_buttonBackground = furnish.gameObject().AddComponent<ui::Button>();
    auto& selector = Item(scene, "Room Type Selector", panel, {0.5f, 1}, {0, -60}, {600, 100});
    auto* types = selector.gameObject().AddComponent<ui::Dropdown>();
    types->AddOptions(room->roomTypes);
    room->RoomSelector = types;
    panel.gameObject().SetActive(false);

    // The outline's floor (its mesh is rebuilt with every wall) and the corner pin with its guides.
    auto& floor = scene.CreateGameObject("RoomDesign Floor");
    floor.AddComponent<engine::MeshFilter>()->sharedMesh = std::make_shared<engine::Mesh>();
    floor.AddComponent<engine::MeshRenderer>();
    floor.SetActive(false);
    room->activeFloor = &floor;
    room->floorMatOriginal = std::make_shared<engine::Material>("Standard", "RoomDesignFloor");

    auto& pin = scene.CreateGameObject("Wall Pin");
    auto* mover = pin.AddComponent<WallPinMover>();
    mover->dottedLine = pin.AddComponent<engine::LineRenderer>();
    mover->dottedLine2 =
        scene.CreateGameObject("Wall Pin Guide", &pin.transform()).AddComponent<engine::LineRenderer>();
    pin.SetActive(false);
}

void TraceRoomDesign(sim::Trace& trace, engine::ConnectionSet& connections) {
    connections += ApiV2::OnLoadLangCharacterSet.Subscribe([&trace](bool loaded) {
        if (!loaded) return;
        // After the room-design component's own handler has filled its tables.
        engine::MainThread::Post([&trace] {
            auto* room = RuderovER::instance;
            if (!room) return;
            std::string types, dining;
            for (const auto& type : room->roomTypes) types += (types.empty() ? "" : " ") + type;
            for (const auto& [type, item] : room->_dictionariesArray[0]) {
                dining += (dining.empty() ? "" : ", ") + type + " " + std::to_string(item.defaulto);
            }
            trace.Emit("roomdesign", {{"event", std::string("room types")},
                                      {"types", types},
                                      {"dining", dining},
                                      {"label", room->_dictionariesArray[0].empty()
                                                    ? std::string()
                                                    : room->_dictionariesArray[0].front().second.labelText}});
        });
    });
}

}  // namespace zelto::app
