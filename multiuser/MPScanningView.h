#pragma once

// The world-map form of the shared frame, for rooms of hosting type ARKIT_AR_WORLD_MAP: on the host it
// guides a capture scan, takes photos of the scanned area each second, uploads the map beside the hub and
// publishes the best photo nearby, then announces the session; on the guest it shows the host's photo,
// downloads the map, relocalises against it and joins. World-map rooms do not occur on this platform and
// its AR service keeps no maps, so here the view is inert; the flow runs as soon as its neighbours deliver.
// A state of the multi-user machine; main thread (waits are timers of the loop or the action queue).

#include "core/State.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Texture2D.h"
#include "engine/Timers.h"
#include "engine/Tween.h"
#include "multiuser/Signaling.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class AspectRatioFitter;
class Button;
class CanvasGroup;
class RawImage;
class RectTransform;
class Text;
}  // namespace ui

namespace zelto {

class PressHandler;
class TextUnderlay;

class MPScanningView : public State {
    ENGINE_COMPONENT(MPScanningView)

public:
    static constexpr int HOST_SCAN_TIMEOUT_SECONDS = 45;
    static constexpr int MAX_GUEST_TIMEOUTS_RESCAN = 3;
    static constexpr float RELOC_GUEST_TIMEOUT_SECONDS = 40.0f;
    static constexpr float RELOC_BACKGROUND_SECONDS = 999.0f;
    static constexpr const char* timeoutKey = "has_timeout";
    // Lower screen anchors of the photo holder and the button row: normal, and with the photo shown.
    static constexpr float TopOfUITextYAnchor = 0.3965517f;
    static constexpr float TopOfUITextYAnchorInSnapshotMode = 0.294335f;

    std::optional<Signaling::Room> room;
    int worldmapScanStartTime = 0;
    bool _isInSnapshotView = false;
    std::shared_ptr<engine::Texture2D> screenshot;
    int _capturedPointsScreenshot = 0;
    int timesGuestTimeout = 0;
    std::vector<std::function<void()>> OnRelocalizeFinishedDeferred;

    // Scene settings.
    engine::Ref<ui::RawImage> screenshotDisplay;
    engine::Ref<ui::CanvasGroup> ScreenshotContainer, Loading, ExplanationTextCG, ProgressionBlueButton, CenterText;
    engine::Ref<ui::Text> ExplanationText;
    engine::Ref<zelto::PressHandler> BlueButtonPress;
    engine::Ref<ui::Text> BlueButtonLabel;
    engine::Ref<engine::GameObject> SnapShotLoader;
    engine::Ref<ui::RectTransform> TopScreenshotHolder, BottomScreenshotHolder, LayoutGroupButton, textVerticalGroup;
    engine::Ref<TextUnderlay> textUnderlay;
    engine::Ref<ui::AspectRatioFitter> aspectRatioFitterSnapShot;

    void Init() override;
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;

    void OnSnapshotOkClick();
    void ShowText(const std::string& text);
    void ShowCenterText(bool show);
    // Moves the photo into the top holder (shown large) or the bottom one, shrinking into it in 0.3 s;
    // answers the move.
    engine::Tween SnapshotAnimateToggle(bool toTop);
    // Makes the small photo tappable; a tap shows it large until the blue button closes it.
    void RegisterSnapshotClick();
    void OnSnapshotTapped();
    void AlphaAnim(ui::CanvasGroup* cg, bool show, std::function<void()> onCompleted = nullptr);
    void ExecuteDeferredActionsAndClear();
    void StartWorldMapScanning();
    void TimedCapture();
    void HostMyWorldMap();
    // The host's photo published nearby: the 200 x 400 picture as JPEG of quality 40, in Base64.
    static std::string SnapshotText(const engine::Texture2D& photo);

private:
    bool IsCurrent() const;
    bool IsGuest() const;
    void SetUp(State* oldState);
    void Relocalize();
    void CaptureScreenshot();
    void HandleScreenshotUI(const std::shared_ptr<engine::Texture2D>& texture);
    void SetBlueStep(const std::string& step);
    void StopCapture();
    void Queue(std::function<void()> step, int delayMilliseconds = 0);
    void OnHasTimeout(const std::string& value);
    void SetPhotoAlpha(float alpha);
    void SetButtonRowAnchor(float y);
    void RebuildButtonRow();

    engine::ConnectionSet connections_;
    engine::Connection captureFinished_, worldMapRead_, snapshotClick_;
    engine::Timers::Id startTimer_ = 0, captureTimer_ = 0;
    std::vector<engine::Tween> fades_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zelto
