#pragma once

// Carries out the command of a link that opened the app: place one product ("openproduct:ID") or open
// one highlight ("openhighlight:CATALOGUEID"). The platform bridge hands the command over as a native
// message; it waits until the live view has been shown once and the catalogue's second part is in, and a
// check once a second then acts on it. Only the latest command is kept. Scene component; main thread.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

#include <string>

namespace ui {
class Text;
}

namespace zelto {

class DeepLinkingManager : public engine::Behaviour {
    ENGINE_COMPONENT(DeepLinkingManager)

public:
    // A link is outside input: it is cut to this length before anything reads or logs it.
    static constexpr size_t kMaxCommandLength = 256;

    std::string commandReceived;
    bool receivedFirstTimeLiveView = false;
    bool _secondPartLoaded = false;
    std::string _cached;
    std::string saveParam;
    engine::Ref<ui::Text> debugText;  // scene setting, optional: a link's progress in test scenes

    void Awake() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    // The native message carrying a command.
    void OnReceiveDeepLink(const std::string& msg);
    // The once-a-second check.
    void CheckProduct();
    // The timed second step of "openhighlight".
    void OpenHighlights();

    // The command as it is kept: blanks at the ends trimmed, control characters replaced, length capped.
    static std::string Sanitize(const std::string& msg);
    // The id of a command: spaces and "." removed, then trimmed.
    static std::string CleanId(const std::string& id);

private:
    void ShowDebug(const std::string& text);
    void OpenProduct(const std::string& id);

    engine::ConnectionSet connections_;
};

}  // namespace zelto
