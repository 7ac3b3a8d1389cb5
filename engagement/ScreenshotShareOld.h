#pragma once

// Shares the photo of a room through the phone's send dialog, with its analytics link event. Bound to
// buttons of the scene; the first instance created is the one the app reaches. Main thread.

#include "engine/Component.h"

#include <string>

namespace zelto {

class ScreenshotShareOld : public engine::Behaviour {
    ENGINE_COMPONENT(ScreenshotShareOld)

public:
    static inline ScreenshotShareOld* instance = nullptr;

    void Awake() override;
    void OnDestroy() override;

    // `url` is not used: the photo and the text are what is shared.
    void Share(const std::string& shareText, const std::string& imagePath, const std::string& url,
               const std::string& subject);
    // The current room's photo; SharePreview the previewed room's.
    void Share();
    void SharePreview();
};

}  // namespace zelto
