#pragma once

// The main button controller: the bus controller of the empty context, so it answers the app's plain
// buttons whenever no view has set a context. It switches the main view machine and calls into the other
// subsystems; it keeps no state of its own. Scene component, main thread; registered once when it starts.

#include "core/App.h"
#include "engine/Component.h"

#include <string>

namespace zelto {

class GenericController : public engine::Behaviour, public IController {
    ENGINE_COMPONENT(GenericController)

public:
    void Start() override;

    const std::string& filter() const override { return filter_; }
    void SetFilter(std::string filter) override { filter_ = std::move(filter); }
    // `data` is not read.
    void OnNotify(BUTTONENUM path, const NotifyData& data) override;

private:
    void OnBlurButton();
    void OnLiveView();
    void OnMultiZelto();
    void AddToShoppingBag();
    void OpenShoppingBagInfo();
    void OnConfirmProductDetail();

    std::string filter_;
};

}  // namespace zelto
