#pragma once

// One favourite, get-started or news tile: which product it stands for, opening its detail view and
// placing it, and taking the favourite away. Main thread only.

#include "browse/ProductItem.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "ui/Button.h"
#include "ui/RawImage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zelto {

class ApiDownloadChunk;
class FavoriteMenu;

class FavoriteContainer : public engine::Behaviour {
    ENGINE_COMPONENT(FavoriteContainer)

public:
    std::string publicProductID;
    engine::Ref<FavoriteMenu> menu;  // the list the tile belongs to; none for news tiles
    std::shared_ptr<ProductModel> product;
    CATEGORYTYPE catView = CATEGORYTYPE::NONE;
    bool useFrontPage = false;
    engine::Ref<engine::GameObject> _imageIn3D;  // may be absent
    engine::Ref<engine::GameObject> _thumbnailLoader;
    engine::Ref<engine::GameObject> _thumbnailError;
    engine::Ref<ui::RawImage> _thumbnailImage;
    engine::Ref<ui::Button> _buttonFavorite;  // added when the tile is bound; blocks taps while disabled

    static constexpr double kRetrySeconds = 5;

    void OnDisable() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    // Binds the tile to its product; false, with the tile destroyed, when the product is not found.
    bool Create(FavoriteMenu* owner, std::shared_ptr<ProductModel> p, CATEGORYTYPE from, bool frontPage);
    // Whether the tile's product is still in the store (the tile goes when it is not); when it is, its
    // thumbnail is requested. A failed thumbnail is fetched again every 5 s until one arrives.
    bool GetThumbnail();
    void SetThumbnail(std::shared_ptr<engine::Texture2D> texture);
    void RetryThumb();
    void EnableItem(bool enable);

    // The tap: the product's detail view.
    void OnVSMenuItemClick();
    // The place action: the product into the room, the tile's button blocked for a second.
    void OnMenuItemClick();
    engine::Routine DisableMenuItemFor(double seconds);

    // With `modal` the user confirms first.
    void Unfavorite(bool modal);
    void DeleteFavorite();

private:
    void RetryAfterDelay() { GetThumbnail(); }
    void CancelThumbnail();

    engine::Ref<engine::GameObject> _alert;  // the confirmation this tile opened
    std::shared_ptr<ApiDownloadChunk> _request;
    uint64_t _ticket = 0;
    bool blocked_ = false;  // bumped when a request is dropped, so its late answer lands nowhere
};

}  // namespace zelto
