#pragma once

// Small steps the gallery, save and re-open views share: animating a drawer in or out, showing a panel,
// switching the hub's main machine, waiting out the chat bubbles. Each tolerates a missing target, since
// views are entered while the scene is still being assembled or torn down. Main thread.

#include "engine/Object.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
}

namespace zelto {

class AnimationAndSound;
class State;

class ViewSteps {
public:
    static void In(const engine::Ref<AnimationAndSound>& animation);
    static void Out(const engine::Ref<AnimationAndSound>& animation);
    static void Show(const engine::Ref<engine::GameObject>& panel, bool on);
    // True when `state` is the view named `name`.
    static bool Is(const State* state, std::string_view name);
    static void Blur(bool on);
    static std::string Translate(const std::string& key);
    static void SwitchMain(const std::string& view);
    // Removes every chat bubble, then runs `then` (at once without a chat).
    static void AfterPopupsGone(std::function<void()> then);
    // Replaces the chat bubbles by one with the translation of `key`.
    static void ShowFirstMessage(const std::string& key);
};

}  // namespace zelto
