/*
 * Hands a room's picture file to the platform's share chooser, after reporting the tap to
 * analytics. The two overloads without text take the photo location from the current or the
 * previewed room and pass it to the four-argument Share, which builds the intent. Without a room
 * controller or such a room they return quietly, so no event is sent either.
 */
#include "engagement/ScreenshotShareOld.h"

#include "ar/Room.h"
#include "ar/RoomController.h"
#include "engagement/TealiumInitializer.h"
#include "platform/ShareIntent.h"

namespace zelto {

void ScreenshotShareOld::Awake() {
    if (!instance) instance = this;
}

void ScreenshotShareOld::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ScreenshotShareOld::Share(const std::string& shareText, const std::string& imagePath, const std::string&,
                               const std::string& subject) {
    if (auto* analytics = TealiumInitializer::Instance)
        analytics->TrackEvent({"camera_view"}, "camera_view", "tap", "share", {{"popup_name", "share_to"}}, "", false);
    platform::SendIntent intent;
    intent.stream = "file://" + imagePath;
    intent.type = "image/png";
    intent.text = shareText;
    intent.chooserTitle = subject;
    platform::ShareIntent::Instance().StartChooser(intent);
}

void ScreenshotShareOld::Share() {
    auto* rooms = RoomController::instance;
    if (rooms && rooms->CurrentRoom) Share("", rooms->CurrentRoom->_photoLocation, "", "");
}

void ScreenshotShareOld::SharePreview() {
    auto* rooms = RoomController::instance;
    if (rooms && rooms->CurrentlyPreviewedRoom) Share("", rooms->CurrentlyPreviewedRoom->_photoLocation, "", "");
}

}  // namespace zelto
