#pragma once

// The main button controller: the bus controller of the empty context, so it answers the app's plain
// buttons whenever no view has set a context. First form: the paths that switch the main view machine;
// the paths that call into the other subsystems come with the AR screen's buttons.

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
    void OnNotify(BUTTONENUM path, const NotifyData& data) override;

private:
    std::string filter_;
};

}  // namespace zelto
