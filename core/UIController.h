#pragma once

// The scene's layout service: the registry of named screen items placed by anchor presets and offsets,
// re-placed when the safe-area offset is known; the phone product grid; the three ways of closing every
// open panel; and the opening animation of the search box. The phone layout is the only one, so
// IsIphone() always answers true. The registry is static and outlives any controller, so items can be
// handed in before the controller wakes. Scene singleton; main thread.

#include "core/UIItem.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class CanvasGroup;
class CanvasScaler;
class GridLayoutGroup;
class RectTransform;
class Slider;
class Text;
}  // namespace ui

namespace zelto {

class CoachMarksController;

class UIController : public engine::Behaviour {
    ENGINE_COMPONENT(UIController)

public:
    static inline UIController* instance = nullptr;

    static inline std::vector<std::shared_ptr<UIItem>> _uiItems;
    static inline std::map<std::string, std::shared_ptr<UIItem>> _uiDictionary;

    // Scene settings.
    std::vector<engine::Ref<engine::GameObject>> _views;
    engine::Ref<ui::CanvasScaler> _canvasScaler;
    engine::Ref<ui::RectTransform> _homeCanvas;
    engine::Ref<CoachMarksController> _coachMarksController;
    engine::Ref<ui::RectTransform> _browse;
    engine::Ref<ui::GridLayoutGroup> _grid;
    engine::Ref<ui::RectTransform> _settings;
    engine::Ref<ui::RectTransform> _ppContainter;
    engine::Ref<engine::GameObject> searchObj;
    engine::Ref<ui::Slider> sliderSearchBox;
    engine::Ref<ui::Text> searchInput;
    engine::Ref<ui::CanvasGroup> inputObj;
    engine::Ref<ui::CanvasGroup> cgSearch;
    bool IsIphoneX = false;
    engine::Ref<engine::GameObject> BoundingBox;
    int _browseIpadLeft = 201;
    int _browseIpadRight = 202;
    float _ipadScale = 0.75f;

    ui::CanvasScaler* CanvasScaler() const { return _canvasScaler.get(); }
    ui::RectTransform* HomeCanvas() const { return _homeCanvas.get(); }
    CoachMarksController* CoachMarks() const { return _coachMarksController.get(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void AddItemToList(const std::string& name, std::shared_ptr<UIItem> item);
    // Registers and places the item unless the name is taken; the new item is returned either way.
    std::shared_ptr<UIItem> AddItemToList(const std::string& name, ui::RectTransform* uiTransform, float offsetX,
                                          float offsetY, AnchorPresets iphoneAnchor, AnchorPresets ipadAnchor,
                                          float extraPaddingX, float extraPaddingY);
    static void RemoveItemFromList(const std::string& name);
    static ui::RectTransform* GetUIItem(const std::string& name);

    void UpdateUI(bool isIphone, bool forcePosition);
    static void SetAnchor(ui::RectTransform* rectTransform, AnchorPresets anchor, float offsetX, float offsetY);
    void OnSafeOffset(float offset);

    void CloseAllViews();
    static void CloseAllObjects();
    void CloseRescanClick();
    void CloseAllObjectsClick();
    void OnClickSearch();
    void ScaleProductsGridIphone();

    static bool IsIphone() { return true; }
    void ProcessRectForIPad(ui::RectTransform*) {}

private:
    // The panel animations of the views, moved as CloseAllViews and CloseRescanClick move them.
    void CloseViews(bool resetScrolls);
    static void ScheduleScrollReset(engine::GameObject& view, double delay);

    engine::Connection safeOffset_;
};

}  // namespace zelto
