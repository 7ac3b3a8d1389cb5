#pragma once

// The room-design main views: the furnished layout (its buttons, the welcome popups of a new room and the
// hint shown once per installation), the drawn room in 3D, the retry view after a failed request, and the
// long-press menu held over a touched product.
// They switch scene objects and animate panels; the room-design logic stays in RuderovER.

#include "core/AnimationAndSound.h"
#include "core/State.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/Text.h"

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto {

class ProductObjectContainer;

// The views that keep the drawn walls and floor when the 3D or long-press view is left for them.
bool KeepsTheRoom(const State* next);
// Shows or hides the drawn walls' and windows' meshes and lines.
void ToggleWalls(engine::Scene& scene, bool showMesh, bool showLines);

class RuderovERMainView : public State {
    ENGINE_COMPONENT(RuderovERMainView)

public:
    static constexpr const char* kHintShownKey = "FIRSTTIMERUDEROVERTEXT";
    std::vector<engine::Ref<AnimationAndSound>> ToggleOnEnter;
    engine::Ref<engine::GameObject> ShoppingBagButton;
    std::vector<engine::Ref<ui::Image>> Lines;
    std::vector<engine::Ref<ui::Text>> UiText;
    float firstTimeTextDelay = 0.5f;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
    void DisableFirstTimeRuderoverText();

private:
    void Delayed();
    void Welcome();
    void SecondPopup();
    void ShowHintText();
    engine::Tween delayed_;
};

class ThreeDView : public State {
    ENGINE_COMPONENT(ThreeDView)

public:
    std::vector<engine::Ref<AnimationAndSound>> ToggleOnEnter;
    std::shared_ptr<engine::Texture2D> threedicon, aricon;
    engine::Ref<ui::Image> threedButtonImage;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;

private:
    void SwapIcon();
    engine::Tween delayed_;
};

class RuderovERRetryView : public State {
    ENGINE_COMPONENT(RuderovERRetryView)

public:
    engine::Ref<AnimationAndSound> RetryButton, CancelButton;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class LongPressView : public State {
    ENGINE_COMPONENT(LongPressView)

public:
    struct TweenParam {
        glm::vec3 pos{0.f};
        engine::Ref<engine::Transform> obj;
    };

    // Whether the menu offers its lock control; read on each entry.
    static inline bool LockButtonEnabled = true;

    // A long press on a furnished product opens the menu while the furnished layout or its 3D view is
    // shown; the product under a screen point (a model part on the layer "3D"), or null.
    static bool OpensOnLongPress();
    static ProductObjectContainer* FurnishedProductAt(glm::vec2 screenPoint);

    std::vector<engine::Ref<engine::GameObject>> ToggleOnEnter;
    engine::Ref<engine::GameObject> longPressMenu;
    engine::Ref<ui::CanvasGroup> cv;
    glm::vec3 lastHit{0.f};

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Update() override;
    void Leave(State* newState) override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    void OnButtonClickGotoState(const State& state);
    void OnButtonClickAnimateOut(engine::GameObject& clickedObj);
    void setAlpha(float alpha);
    void setInactive();
    void resetPosition(const TweenParam& p);

private:
    // Where the menu is held: the first touch, else the point last held over, else the screen centre.
    glm::vec2 MenuScreenPoint() const;
    void FollowLastHit();
    bool hasLastHit_ = false;
};

}  // namespace zelto
