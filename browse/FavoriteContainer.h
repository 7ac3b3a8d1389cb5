#pragma once

// One favourite tile.

#include "engine/Component.h"

#include <string>

namespace zelto {

class FavoriteMenu;

class FavoriteContainer : public engine::Behaviour {
    ENGINE_COMPONENT(FavoriteContainer)

public:
    std::string publicProductID;
    engine::Ref<FavoriteMenu> menu;  // the list the tile belongs to

    // With `modal` false the favourite goes at once: out of the list, and the tile with it.
    void Unfavorite(bool modal);
};

}  // namespace zelto
