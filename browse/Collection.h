#pragma once

// A tile of the browse screen's highlight and root-category rows: a picture, the title, an optional
// subtitle and the product count, and what the tile opens (list kind, catalogue id, group id, parent
// category), which its CategoryItem reads when tapped. The picture comes from the web, from the built-in
// resources or not at all; a missing or too narrow picture falls back to the placeholder sprite or a
// plain colour, else the reload mark offers another try. Main thread.

#include "browse/CategoryMenu.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Texture2D.h"
#include "ui/Image.h"
#include "ui/Text.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelto {

class ApiDownloadChunk;

class Collection : public engine::Behaviour {
    ENGINE_COMPONENT(Collection)

public:
    static constexpr int kMinPictureWidth = 256;
    using TextureStep = std::function<void(std::shared_ptr<engine::Texture2D>)>;

    // What a tile's picture step showed (for the trace): "picture", "placeholder", "colour" or "reload".
    static inline engine::Event<void(const std::string& title, const std::string& shown)> OnPictureShown;

    // Scene settings; the marks and the holder may be absent.
    engine::Ref<engine::GameObject> _image;
    engine::Ref<ui::Image> _imageScript;
    engine::Ref<ui::Text> _title;
    engine::Ref<ui::Text> _subtitle;
    engine::Ref<ui::Text> _nrOfItems;
    engine::Ref<engine::GameObject> _reloadImage;
    engine::Ref<engine::GameObject> _preLoader;
    engine::Ref<engine::GameObject> _holder;
    std::string _imagePath;
    FILTERCAT _filter = FILTERCAT::NONE;

    FILTERCAT CatFilter = FILTERCAT::NONE;
    std::string CatId;
    std::string GroupId;
    std::optional<int> ParentCategoryId;
    bool _loaded = false;

    void OnEnable() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    void CreateCollectionHighLight(const std::string& id, FILTERCAT filterCat, const std::string& imagePath,
                                   const std::string& title, const std::string& subtitle, const std::string& nrOfItems,
                                   std::shared_ptr<engine::Texture2D> image2, const std::string& groupId, bool useColor,
                                   std::optional<int> parentCategoryId);
    void CreateCollection(const std::string& imagePath, const std::string& title, const std::string* subtitle,
                          const std::string& nrOfItems, std::shared_ptr<engine::Texture2D> image2, bool useColor);
    // Hands the picture (or null) to `tex`; at once for every source but the web.
    void LoadCategoryThumb(const std::string& imagePath, TextureStep tex);
    void OnClickReload();
    void HideThumbImage();
    void AnimateImageIn();
    void SetNumberOfItems(const std::string& text) {
        if (_nrOfItems) _nrOfItems->SetText(text);
    }
    // The title as shown, upper-cased.
    std::string GetTitle() const;

    // "#RRGGBB" and longer (further characters ignored), zeros put in front of a short text; grey for
    // a text shorter than 5 characters or one that is not hexadecimal.
    static glm::vec4 ConvertToColor(const std::string& colorStr);

    // What a fetched picture (or none) shows on a highlight tile and on a category tile.
    void HighlightStep(std::shared_ptr<engine::Texture2D> t, std::shared_ptr<engine::Texture2D> image2, bool useColor);
    void CategoryStep(std::shared_ptr<engine::Texture2D> t, std::shared_ptr<engine::Texture2D> image2, bool useColor);

private:
    void ShowTexture(const std::shared_ptr<engine::Texture2D>& t, bool fit);
    void SetFitter(const std::shared_ptr<engine::Texture2D>& t);
    void ShowReload();

    std::shared_ptr<ApiDownloadChunk> request_;
    uint64_t ticket_ = 0;
};

}  // namespace zelto
