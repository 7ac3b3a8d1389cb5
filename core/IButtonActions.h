#pragma once

// A button command: what a press of one button group does. The press handler of the button owns its
// command, made for it when it starts (none is shared). `sender` is the scene component the button
// names as its sender, valid during the call; it may be null.

namespace engine {
class Component;
}

namespace zelto {

class IButtonActions {
public:
    virtual ~IButtonActions() = default;
    virtual void ExecuteClick(engine::Component* sender) = 0;
    // A long-press stage was reached; `time` is the stage in whole seconds.
    virtual void ExecuteLongPress(engine::Component* sender, int time) = 0;
    // The finger was lifted after a press that was no plain click.
    virtual void ExecuteUpAfterHold(engine::Component* sender) = 0;
};

}  // namespace zelto
