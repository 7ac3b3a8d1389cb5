#pragma once

// The load driver: every load of the market settings, translations and catalogue starts here (at launch
// by the hub, later by the reload button, the chat and a market change). It arms the time-outs, decides
// after a failed load whether to retry silently or offer a reload, and once the catalogue's second part is
// in, binds the products of the current room to the new product records. Scene component; main thread.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

#include <functional>
#include <string_view>

namespace zelto {

class FiniteStateMachine;

class SplashBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(SplashBehaviour)

public:
    // Scene settings: the shake-to-clear indicator, switched on after every successful load (optional).
    engine::Ref<engine::Behaviour> _shakeHandler;

    // State.
    bool _gotErroOnLoad = false;
    bool isDownloading = false;
    engine::Ref<FiniteStateMachine> fsm;

    void OnEnable() override;
    void Start() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    // The one entry by which anything (re)starts the load.
    void StartDownloadProducts();
    void DownloadProducts();
    void DownloadingProductsFinished(bool success);
    void ShowTooLongMsg();
    void ShowReload();
    void ResetTimerFinished();
    void CheckPopup(bool show);
    void RetryGetConfig();
    bool GetErrorOnLoad() const { return _gotErroOnLoad; }

private:
    void OnFinishedSecondPart();
    void TranslateSplashTexts();

    engine::ConnectionSet connections_;
};

}  // namespace zelto
