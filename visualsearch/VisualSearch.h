#pragma once

// Photo search and the product detail view that every product list opens: the scene singleton holds the
// page's state and display objects, fills and opens the page (`OpenProductView`), swaps its place and
// add-to-bag bars, keeps its favourite mark, opens the shop link, and fills the retailer's extra
// information with its related tiles and variant picker. Main thread only.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "visualsearch/TextureScale.h"
#include "visualsearch/VisualSearchAPI.h"

#include <glm/vec2.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture2D;
}
namespace ui {
class Button;
class Canvas;
class CanvasGroup;
class Image;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace ui

namespace zelto {

class AnimationAndSound;
class BottomPanelScroll;
class ProductDropdown;
class ProductInfoExpandBehaviour;
class ProductModel;
class VSMultiImageSlider;
class VSTopbar;
class ProductItem;
struct ExtraInformation;
namespace Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo {
struct RetailItemComm;
}

class VisualSearch : public engine::Behaviour {
    ENGINE_COMPONENT(VisualSearch)

public:
    static inline VisualSearch* Instance = nullptr;
    static constexpr int kExtraDataRetries = 10;
    static constexpr double kExtraDataRetrySeconds = 1.0;
    static constexpr float kConfirmBlurSeconds = 0.75f;

    // The page was filled and opened (the product, its form); the extra information filled the page (the
    // product, the texts, the related tiles made).
    static inline engine::Event<void(const ProductModel&, bool scrollable)> OnProductViewOpened;
    static inline engine::Event<void(const ProductModel&, const ExtraInformation&, int relatedTiles)>
        OnExtraInformationFilled;

    // ---- Photo search: events for the trace ----
    // The photo as encoded for the find (its size, the turn applied, the JPEG's bytes).
    static inline engine::Event<void(int width, int height, RotatePosition rotation, size_t jpegBytes)> OnPhotoPrepared;
    // The box as sent (minimum and maximum corner, normalised).
    static inline engine::Event<void(glm::vec2 min, glm::vec2 max)> OnBoxSent;
    // A search's answer reached the lists (products answered, tiles made in the drawer).
    static inline engine::Event<void(int answered, int tiles)> OnResultsShown;
    // A list of tiles was made (drawer or full grid, tiles made).
    static inline engine::Event<void(bool full, int tiles)> OnTilesMade;

    enum class Filter { All = 0, AR = 1, Complimentary = 2 };
    static constexpr int kDrawerMax = 5, kFullMax = 32;
    static constexpr float kDrawerImageOffset = -166, kDrawerImageSize = 156;
    static constexpr float kFullImageOffset = -195, kFullImageSize = 220;

    // ---- Scene settings ----
    engine::Ref<ui::Canvas> canvas;        // enabled while the visual search shows
    engine::Ref<ui::Image> FavoriteImage;  // the page's favourite button image
    engine::Ref<AnimationAndSound> ConfirmPanelAnimation;
    engine::Ref<AnimationAndSound> Aas;  // the visual-search panel's animation
    engine::Ref<engine::GameObject> _basketButton;
    engine::Ref<engine::GameObject> ScrollViewHalf;  // the half-height result drawer's grid
    engine::Ref<ui::CanvasGroup> _confirmBlur;       // the add-to-bag confirmation's cover
    engine::Ref<engine::GameObject> _filterCloseIcon;
    engine::Ref<engine::GameObject> _filterList;

    // Basic data of the page.
    engine::Ref<ui::Text> _prodName, _prodPrice, _prodType, _prodColor, _quantity;
    engine::Ref<engine::GameObject> _quantityContainer;
    engine::Ref<engine::GameObject> uhm;  // shown for products with a 3D model
    engine::Ref<ui::RectTransform> _extendedContent;
    engine::Ref<ui::RectTransform> fill;  // the slider's position indicator
    engine::Ref<ui::Button> _placeInAR;
    engine::Ref<AnimationAndSound> _arButtonAnimation, _cartButtonAnimation;
    engine::Ref<engine::GameObject> _favoriteOverlay;  // the filled mark
    engine::Ref<engine::GameObject> _favoriteAnim;
    engine::Ref<ui::Button> _backButton;
    engine::Ref<engine::GameObject> _vsProductView;  // the page panel
    engine::Ref<AnimationAndSound> _vsProductViewAnim;
    engine::Ref<ui::ScrollRect> _pageScroll;  // its change reports go to OnExtendedProductInfoScroll
    std::vector<engine::Ref<engine::GameObject>> _scrollableObjects, _nonScrollableObjects;
    engine::Ref<VSTopbar> _topbar;
    engine::Ref<BottomPanelScroll> _bottomPanelScroll;
    engine::Ref<VSMultiImageSlider> Slider;
    engine::Ref<ProductDropdown> _productDropdown;

    // Extra information.
    engine::Ref<ui::Text> _prodId, _prodDescription;
    engine::Ref<ui::Text> _prodKeyFeatures, _prodEnvironment, _prodGoodToKnow, _prodCare, _prodAttachments;
    engine::Ref<engine::GameObject> _prodKeyFeaturesHeader, _prodEnvironmentHeader, _prodGoodToKnowHeader,
        _prodCareHeader, _prodAttachmentsHeader;
    engine::Ref<ProductInfoExpandBehaviour> _prodKeyFeaturesExpand, _prodEnvironmentExpand, _prodGoodToKnowExpand,
        _prodCareExpand, _prodAttachmentsExpand;
    engine::Ref<engine::GameObject> _aboutThisProduct;
    engine::Ref<engine::GameObject> _relatedProductObject;
    engine::Ref<engine::Transform> _relatedProductParent;
    engine::Ref<engine::GameObject> _relatedProductTemplate;  // carries a RelatedProductBehaviour
    engine::Ref<ui::ScrollRect> _relatedProductScroller;

    // Photo search and its result lists.
    engine::Ref<engine::GameObject> vsLoadingIcon;    // found under the helper window on first use
    engine::Ref<engine::GameObject> _vsProductsView;  // the results panel
    engine::Ref<engine::GameObject> ScrollViewFull;
    engine::Ref<ui::ScrollRect> _scrollHalf, _scrollFull;
    engine::Ref<engine::Transform> _vsProductsViewContentHalf, _vsProductsViewContent;
    engine::Ref<engine::GameObject> _loaderHalfDrawer, _halfDrawerViewport;
    engine::Ref<ui::Text> _labelCountDrawer, discover_all, visual_search_2;
    bool _filterActive = false;
    int _currFilter = 0;
    engine::Ref<engine::GameObject> _filterShown, _closeShown, _filterDropdown;
    engine::Ref<ui::Text> _displayChoice;

    // ---- State ----
    // The photo: the current one, the preparation armed for the end of the next frame, the turn.
    std::shared_ptr<engine::Texture2D> s;
    bool _vsCaptureActive = false;
    std::function<void()> _waitForFrame;
    RotatePosition _rotationPosition = RotatePosition::None;
    engine::DeviceOrientation _prevOrientation = engine::DeviceOrientation::Portrait;
    VSUploadResponse CurrentResponse;
    std::vector<std::string> IdsReturnedFromVS{"1", "2", "3"};
    VisualSearchAPI::ProductsCallback populateProductsCallback;
    bool processing = false;
    // Counts the searches sent: an answer to one that a newer search has replaced is dropped.
    int _searchSerial = 0;

    bool GotHereFromVS = false;
    bool GotHereFromSearch = false;
    bool FavoriteIconOn = false;  // the filled mark is on
    std::shared_ptr<ProductModel> CurrentlyPreviewedProduct;
    bool _isScrollable = false;
    bool _showCartButton = false;
    bool _getExtraProductInfo = true;
    int maxRetries = kExtraDataRetries;
    unsigned _extraDataSerial = 0;  // moves on with every cancel
    float _startExtraData = 0;

    bool IsScrollable() const { return _isScrollable; }

    void Awake() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    // The quantity text trimmed: 1 when empty or when it is no whole number.
    int quantity() const;
    // Every image of the basket button on or off.
    void ToggleEcommerce(bool enable);
    // Fills and opens the page; an id the catalogue lacks opens nothing. `piORfc` is the tapped tile.
    void OpenProductView(const std::string& productId, engine::Component* piORfc, bool isScrollable,
                         bool fromProductDropdown);
    // The place action without a tile, through the click lock.
    void OnMenuItemClick(const std::string& productId);
    // Swaps the place and add-to-bag bars by the page's scroll position.
    void OnExtendedProductInfoScroll(glm::vec2 position);
    void OpenShop();

    void EnableFavoriteIcon();
    void DisableFavoriteIcon();
    void ToggleFavoriteIcon();
    void EnableFavoriteAnim();

    // ---- Photo capture ----
    // The photo's size for the find: the longer side down to `limit`, the other a truncated quotient.
    static std::pair<int, int> ScaledSize(int width, int height, int limit);
    void ResizeForVisualSearch(engine::Texture2D& texture);
    void UploadVSImage(std::shared_ptr<engine::Texture2D> texture);
    void RetryUploadVSImage();
    void RotateForVisualSearch(engine::Texture2D& texture, RotatePosition rotation);
    void ShowLoader(bool active);
    static engine::DeviceOrientation GetDeviceOrientation();
    void LateUpdate() override;

    // ---- The search and its lists ----
    // Starts a visual search with the prepared photo: the result drawer with its loader.
    void TestVS(std::shared_ptr<engine::Texture2D> texture);
    void RetryTestVS();
    void CallApiBoundingBox();
    void PopulateProductsViewHalf();
    void PopulateProductsViewFull();
    void LoadProductsVS(std::function<void(std::vector<ProductItem*>)> finished, const std::vector<std::string>& ids,
                        engine::Transform* parent, float imageOffset, float imageSize, int maximum);
    void SetCountDrawer(int count);
    void SetLoaderHalfDrawer(bool active);
    void UpdateTranslations();
    void Reset();
    void TestVS2();
    void ClickFilter();
    static std::vector<std::string> GetFilters();
    void ShowFilterOptions(ui::RectTransform* trigger);
    // The crop box hidden, destroyed and forgotten.
    static void DestroyBoundingBox();
    // Fades the confirmation cover in or out; `enabled` sets whether it blocks touches.
    void ToggleConfirmBlur(bool active, bool enabled);
    void ConfirmBlurUpdate(float alpha);
    void ConfirmBlurComplete();

    engine::Connection RegisterBackButtonListener(std::function<void()> action);
    void UnregisterBackButtonListener(engine::Connection& action);
    void RemoveAllBackButtonListeners();
    void BackButtonHelper();
    void AnimateOutRoomsViewDrawer();
    void ResetArrowsRotations();

    // The extra information: request (with up to maxRetries timed retries), reset, cancel.
    void GetExtraData();
    void ResetGetExtra();
    void CancelExtraData();
    void OnExtraData(const std::shared_ptr<Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::RetailItemComm>& record);

private:
    void OnSearchAnswer(int serial, std::shared_ptr<std::vector<ProductModel>> products);
    void ShowPlaceBar();
    void ShowCartBar();
};

}  // namespace zelto
