/*
 * Answers whether prices are hidden; without a TilkController instance they count as shown.
 */
#include "browse/Favorite.h"

#include "core/TilkController.h"

namespace zelto {

bool Favorite::HiddenPrices() {
    return TilkController::instance && TilkController::instance->HiddenPrice();
}

}  // namespace zelto
