#pragma once

// The room-design main views: the furnished layout (its buttons, the welcome popups of a new room and the
// hint shown once per installation), the drawn room in 3D, and the retry view after a failed request.
// They switch scene objects and animate panels; the room-design logic stays in RuderovER.

#include "core/AnimationAndSound.h"
#include "core/State.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "ui/Image.h"
#include "ui/Text.h"

#include <string>
#include <vector>

namespace zelto {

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

}  // namespace zelto
