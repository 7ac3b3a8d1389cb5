#pragma once

// Owner of the multi-user view machine and the multi-user set-up's first bus controller (context
// RudavadOvuvivurView): close, start, help, live view, the role's anchor step, try again and the blur.
// It holds the found-devices list that nearby discovery fills, the blur layer behind the panels, and on
// every catalogue load shows the AR screen's multi-user button as the market allows, swapping it with the
// favourites button in the fixed button list. Scene component and singleton; main thread.

#include "core/App.h"
#include "core/FiniteStateMachine.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Tween.h"
#include "multiuser/NearbyDevices.h"

#include <functional>

namespace ui {
class CanvasGroup;
class RectTransform;
}  // namespace ui

namespace zelto {

class MultizeltoCloudAnchorUIController : public engine::Behaviour, public IController {
    ENGINE_COMPONENT(MultizeltoCloudAnchorUIController)

public:
    static inline MultizeltoCloudAnchorUIController* instance = nullptr;
    static inline std::function<void()> OnCloseButton;
    static constexpr double kBlurFadeSeconds = 0.3;
    static constexpr double kBlurHideDelaySeconds = 0.25;

    engine::Ref<FiniteStateMachine> FSM;  // scene setting
    bool AndroidComingSoonEnabled = false;
    engine::Ref<NearbyDevicesMenu> nearbyDevicesMenu;  // scene setting
    engine::Ref<ui::CanvasGroup> _blurCanvas;          // scene setting
    engine::Ref<ui::RectTransform> rectFT;             // scene setting

    zelto::NearbyDevicesMenu* Menu() const { return nearbyDevicesMenu.get(); }
    bool ShowingBlur() const { return _showingBlur; }

    // A phone found nearby: listed unless it is this phone.
    void AddPotentialConnection(const NearbyDevices::Message& message);
    bool RemovePotentialConnection(const std::string& uuid) {
        return nearbyDevicesMenu && nearbyDevicesMenu->RemoveDeviceButton(uuid);
    }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    const std::string& filter() const override { return filter_; }
    void SetFilter(std::string filter) override { filter_ = std::move(filter); }
    void OnNotify(BUTTONENUM path, const NotifyData& data) override;

    void Blur(bool show);
    void FinishUpMultizelto();

private:
    void OnCatalogueLoaded(bool ok);
    std::string filter_ = "RudavadOvuvivurView";
    bool _showingBlur = false;
    engine::Tween blurFade_;
    engine::Connection downloadFinished_;
};

}  // namespace zelto
