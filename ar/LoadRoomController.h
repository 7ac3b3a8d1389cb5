#pragma once

// The rooms gallery: one tile per saved room of the current market, newest at the top, and the detail
// view of one room with its photo, name (editable), date, product count and product grid, from which the
// room is re-opened, renamed or deleted. It is also the bus controller of the manual re-opening
// (context RoomRelocalizeManual) and runs the grouping of a re-opened room's products under the group
// handle until the user confirms where they stand.
//
// Scene singleton (reached as LoadRoomController::instance); main thread.

#include "core/App.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Image;
class InputField;
class LayoutGroup;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace ui

namespace zelto {

class AnimationAndSound;
class ProductItem;
class Room;
class RoomView;

class LoadRoomController : public engine::Behaviour, public IController {
    ENGINE_COMPONENT(LoadRoomController)

public:
    static inline LoadRoomController* instance = nullptr;
    // The tile list was shown with this many tiles (the program's trace listens).
    static inline engine::Event<void(int)> OnListed;

    // Scene settings: the tile list.
    engine::Ref<engine::Transform> _content;
    engine::Ref<engine::GameObject> _galleryRoomTemplate;  // inactive; carries a RoomView
    engine::Ref<ui::ScrollRect> _scrollRect;
    engine::Ref<ui::RectTransform> RoomsViewContentRT;
    // The detail view.
    engine::Ref<ui::RectTransform> RoomItem;
    engine::Ref<ui::Image> _galleryPhoto;
    engine::Ref<engine::Transform> _grid;
    engine::Ref<engine::GameObject> _productItemTemplate;  // inactive; carries a ProductItem
    engine::Ref<ui::InputField> _inputfield;
    engine::Ref<ui::Text> _dateLabel;
    engine::Ref<ui::Text> _itemCountLabel;
    // Layouts moved up on screens with cut-outs.
    engine::Ref<ui::LayoutGroup> _menuVlg, _deleteDrawerVlg, _warningDrawerVlg;
    // Animated panels and buttons.
    engine::Ref<AnimationAndSound> _roomView, _placeButtonAnimation, _deleteButtonAnimation, _deleteWarningAnimation,
        _loadButtonAnimation, _loadWarningAnimation, _blurAnimation, _menuAnimation, _loadRoomAnimation,
        _roomsViewAnimation, _warningDrawerAAS;

    // State.
    RoomView* CurrentRoomView() const { return currentRoomView_.get(); }
    engine::Ref<engine::GameObject> orientPOCGO;

    AnimationAndSound* RoomViewAnimation() const { return _roomView.get(); }
    AnimationAndSound* LoadRoomAnimation() const { return _loadRoomAnimation.get(); }
    AnimationAndSound* RoomsViewAnimation() const { return _roomsViewAnimation.get(); }
    AnimationAndSound* PlaceButtonAnimation() const { return _placeButtonAnimation.get(); }
    engine::Transform* Content() const { return _content.get(); }
    engine::Transform* Grid() const { return _grid.get(); }
    // The tiles shown now, top first.
    std::vector<RoomView*> Tiles() const;
    const std::vector<engine::Ref<ProductItem>>& ProductsInGrid() const { return _productsInGrid; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    const std::string& filter() const override { return filter_; }
    void SetFilter(std::string filter) override { filter_ = std::move(filter); }
    void OnNotify(BUTTONENUM path, const NotifyData& data) override;

    // Tiles.
    void UpdateRooms();
    void AddRoomToGallery(const std::shared_ptr<Room>& r);
    void RemoveRoomFromGallery(const std::shared_ptr<Room>& r);
    void RemoveAllRoomsFromGallery();
    void CreateUI(engine::Component* sender);
    void DestroyUI();
    void BlurToggle(bool on);
    void HideButtons();

    // The detail view's actions.
    void TryLoadRoom();
    void LoadRoom();
    void ShowLoadWarning();
    void HideLoadWarning();
    void RemoveCurrentRoom();
    void EditButton();
    void OnSelectInputfield();
    void MoveCaret() {}
    void OnDeselect();
    void OnSubmit() {}
    void OnEndEdit();

    // The manual re-opening.
    void DoManual();
    void StartRelocalizeManualContinued();
    engine::Routine RelocalizeManualContinued();
    void Finish();
    void FinishHelper();

private:
    void DestroyNow(engine::GameObject& go);

    std::string filter_;
    std::map<std::shared_ptr<Room>, engine::Ref<engine::GameObject>> views;
    std::vector<engine::Ref<ProductItem>> _productsInGrid;
    engine::Ref<RoomView> currentRoomView_;
};

}  // namespace zelto
