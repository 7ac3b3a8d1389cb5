#pragma once

// The hub of the AR screen, reached as TilkController::instance: the main view machine, the AR camera
// taken from the AR wrapper, the tracking root under which placed products live, the active product and
// its container, the locale, the shopping switch, the button sets, the blur overlay, the haptic level of
// the long-press loop and the scene's feature switches. It starts the splash's catalogue load and
// measures the camera's angle to the ground every 0.5 s.
//
// The main-thread action queue: any thread appends; the hub's fixed step runs the oldest action, one per
// step. A delayed append waits as a timer of the loop (on the engine clock) and then appends; the hub
// cancels its timers when it goes, dropping what is still waiting.
//
// Scene singleton; everything but the queue's appends runs on the main thread.

#include "core/FiniteStateMachine.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Texture2D.h"
#include "engine/Timers.h"
#include "ui/FontAsset.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ui {
class CanvasGroup;
class Image;
}  // namespace ui

namespace zelto {

class AnimationAndSound;
class Buttons;
class FavoriteMenu;
class PressHandler;
class ProductModel;
class ProductObjectContainer;
class SmartSuggestionsController;
class SplashBehaviour;

class TilkController : public engine::Behaviour {
    ENGINE_COMPONENT(TilkController)

public:
    enum class Mode { VIO = 0, GYRO = 1, PHOTO = 2 };
    enum class RuvoBackend { TEST = 0, PROD = 1 };

    // True while shopping is off: product lists show only products that have a 3D model.
    static inline bool LoadProductsWithAssetsOnly = false;
    static inline TilkController* instance = nullptr;

    // Scene settings.
    engine::Ref<engine::GameObject> ShoppingBag;
    std::vector<std::shared_ptr<ui::FontAsset>> ListFontAsset;  // fallbacks of the Latin font at wake-up
    std::shared_ptr<ui::FontAsset> latinFontAsset, latinBoldFontAsset;
    std::shared_ptr<ui::FontAsset> CurrencyFontAsset, CurrencyBoldFontAsset;
    int AppVersion = 1;
    std::vector<engine::Ref<AnimationAndSound>> _photoModeButtons;
    engine::Ref<engine::Transform> _trackingHandler;
    engine::Ref<ui::CanvasGroup> _blurBackground;
    engine::Ref<engine::GameObject> _rayCatcherObject;
    engine::Ref<engine::GameObject> _pixelSelectionTemplate;
    engine::Ref<FavoriteMenu> _favoriteMenu;
    engine::Ref<FavoriteMenu> _getStartedMenu;
    engine::Ref<engine::GameObject> _scanAnim;
    engine::Ref<Buttons> _buttonScript;
    engine::Ref<engine::GameObject> _myRooms;
    engine::Ref<engine::Transform> _homeCanvas;
    engine::Ref<FiniteStateMachine> FSM;
    bool _colorPickerEnabled = false;
    engine::Ref<engine::GameObject> _vsHelperWindow;
    bool RuderoverEnabled = true;
    engine::Ref<engine::GameObject> RuderoverUI;
    bool PPEnabled = false;
    engine::Ref<engine::GameObject> _canvasHelper;
    engine::Ref<ui::Image> _image;
    engine::Ref<AnimationAndSound> _saveRoomAas;
    engine::Ref<AnimationAndSound> _menuAas;
    engine::Ref<engine::GameObject> OrientPocTemplate;  // an inactive scene object
    bool SaveLoadRoomsEnabled = false;
    bool DoClearRoomOnConnect = true;
    bool SmartSuggestionsEnabled = true;
    engine::Ref<zelto::SmartSuggestionsController> SmartSuggestionsController;
    RuvoBackend ruvoBackend = RuvoBackend::TEST;

    // State.
    engine::Ref<SplashBehaviour> splash;
    bool RescanActive = false;
    engine::Ref<PressHandler> ProductPressed;
    engine::Ref<engine::GameObject> OrientPOC;
    // Raised when a new, different, non-empty container becomes active.
    engine::Event<void(ProductObjectContainer*)> OnActiveProductContainerSet;

    TilkController();
    ~TilkController() override;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    // Locale and prices.
    const std::string& Locale() const { return _locale; }
    void SetLocale(std::string locale);  // also stored as "Language"
    std::string SetupLocale();
    void SetDefaultLocale(const std::string& defaultLocale);
    bool HiddenPrice() const { return _hiddenPrice; }
    void SetHiddenPrice(bool hidden) { _hiddenPrice = hidden; }
    bool FallBackLoadLang() const { return _fallBackLoadLang; }
    void SetFallBackLoadLang(bool pending) { _fallBackLoadLang = pending; }
    // Hides prices once the product store's settings override the locale; never shows them again.
    void CheckHiddenPrices();
    void ActivateFallBack(bool activateFallback);

    // Shopping: the scene switch and the current market's switch must both allow it.
    void CheckEcommerce();
    void ToggleEcommerce(bool enable);
    bool ECommerce() const { return _eCommerce; }
    void SetECommerceSwitch(bool on) { _eCommerce = on; }  // the scene switch

    // Active product.
    const std::shared_ptr<ProductModel>& ActiveProduct() const { return _activeProduct; }
    void SetActiveProduct(std::shared_ptr<ProductModel> p) { _activeProduct = std::move(p); }
    void ResetActiveProduct() { _activeProduct.reset(); }
    ProductObjectContainer* ActiveProductObjectContainer() const;
    void SetActiveProductObjectContainer(ProductObjectContainer* container);
    ProductObjectContainer* PreviousProductObjectContainer() const;
    void ToggleOnGround(bool b) { ToggleOnGround(b, false, false, false); }
    void ToggleOnGround(bool b, bool fromRoom, bool animate, bool changeButtons);

    // Scene and camera.
    engine::Camera* ARCamera() const { return _arCamera.get(); }
    engine::Transform* TrackingHandler() const { return _trackingHandler.get(); }
    Buttons* ButtonScript() const;
    engine::GameObject* MyRooms() const { return _myRooms.get(); }
    engine::Transform* HomeCanvas() const { return _homeCanvas.get(); }
    engine::GameObject* VsHelperWindow() const { return _vsHelperWindow.get(); }
    engine::GameObject* CanvasHelper() const { return _canvasHelper.get(); }
    ui::Image* Image() const;
    const std::vector<engine::Ref<AnimationAndSound>>& PhotoModeButtons() const { return _photoModeButtons; }
    AnimationAndSound* SaveRoomAas() const;
    AnimationAndSound* MenuAas() const;
    FavoriteMenu* GetFavoriteMenu() const;
    // The filled and the empty heart of the button sets' FAVORITE button: its first and second child, or
    // the button itself for both when it has fewer than two; null without such a button.
    engine::GameObject* _favoriteButton() const;
    engine::GameObject* _emptyFavoriteButton() const;
    // The key of the address-lookup web service: a deployment value from the built-in resource
    // "googleapikey", read at wake-up; empty when the resource is missing. Never logged.
    const std::string& GoogleAPIKey() const { return _googleAPIKey; }
    // The app store's address ("https://" and a host), a deployment value from the resource "storepage".
    const std::string& StorePageAddress() const { return _storePageAddress; }
    // The address ("https://" and a host) of the map-places web API, a deployment value from the resource
    // "placesaddress".
    const std::string& PlacesAddress() const { return _placesAddress; }
    bool ColorPickerEnbaled() const { return _colorPickerEnabled; }
    Mode CurrentMode() const { return _currentMode; }
    void SetCurrentMode(Mode mode) { _currentMode = mode; }
    float AngleToGroundPlane() const { return _angleToGroundPlane; }
    int Continuous() const { return _continuous; }
    void SetContinuous(int level) { _continuous = level; }

    engine::Plane GetGroundPlane() const;
    void SetDeviceHeightOffFloor(float heightOffFloor);
    engine::Routine ResetTracking(float heightOffFloor);
    void RayCatcherActive(bool active);
    void EnableScanAnim();
    void DisableScanAnim();
    float CreateLocaleToSize() const { return 0.224f; }
    void ShowReloadButton(bool activate);
    void CheckOrientation();

    // Button sets. "When idle" means only while no product container is active.
    void EnableButtons(bool reset);
    void EnableOnlyFloatingButtons(bool reset);  // hides the floating-state buttons
    void EnableOnlyFloatingButtonsNoCheck(bool reset);
    void DisableOnlyFloatingButtons(bool reset);  // shows the floating-state buttons
    void EnableOnlyLiveButtons(bool reset);
    void FadeOutButtons(bool full);
    void FadeInButtons();
    void MoveInButtonsInstantAndFadeOut();
    void DisableButtons();
    void DisableButtonsExcept(const engine::GameObject* exception);

    // The black overlay; `enabled` sets whether it blocks touches.
    void Blur(bool active, bool enabled);
    bool IsBlurred() const { return blurred_; }

    engine::Routine ContinuousTrigger();

    // UI event helpers; the listeners live as long as the hub.
    void CreatePersistentListener(engine::Event<void()>& ev, std::function<void()> action, bool removeOld);
    void CreatePersistentListener(engine::Event<void()>& ev, std::function<void(const std::string&)> action,
                                  const std::string& s);
    void CreatePersistentObjectListener(engine::Event<void()>& ev, std::function<void(engine::GameObject*)> action,
                                        engine::GameObject* go);

    // The app store's page of a package in the system browser (`iosAppID` is for the other platform);
    // then the app ends when `quit`.
    void OpenStore(const std::string& iosAppID, const std::string& andoirdPackageName, bool quit);
    // The favourites menu and the get-started row, after the catalogue has loaded.
    void LoadFavorites();
    void LoadGetStarted();
    // OrientPOC := an active copy of OrientPocTemplate under the tracking root (nothing without a template).
    void InstantiateOrientPOC();

    // ---- Shop link, heart button and picture mode (TilkControllerShop.cpp) ----
    // The tracked shop link of the active product: its shop address, or `url` when one is given, with
    // the tracking query. Nothing without an active product container.
    void OpenShop(const std::string& url);
    void ToggleFavorite(const std::string& productID);
    void AddFavorite(const std::string& _productID);
    void SetFavoriteButton(const std::string& productID);
    void SetProductInfoTray(const std::string& productID);
    // The app is never in picture mode, so the prompts that leave it have nothing to ask.
    void GoToLiveModal() {}
    void GoToLiveModalFromGalleryMenu() {}
    void GoToOtherPictureModal() { OpenOnTheGo(); }
    void GoToLive();
    void GoToLiveFromGallery() { GoToLive(); }
    void OpenOnTheGo();
    void ShowShareUI();
    void ShowNormalARUI();
    void DisplayCapturedImage(std::shared_ptr<engine::Texture2D> texture);
    // RRGGBB in upper case; alpha is dropped.
    static std::string colorToHex(engine::Color32 color);
    // "0x" and "#" removed; RRGGBB, or RRGGBBAA with exactly 8 digits. Fewer than 6 digits, or a pair that
    // is not hexadecimal, gives the default colour.
    static engine::Color32 hexToColor(const std::string& hex);

    // Any thread. The delayed form appends once `timer` ms of engine time have passed.
    void AddAction(std::function<void()> a);
    void AddAction(std::function<void()> a, int timer);
    void ProcessAction();

private:
    void StopTimers();
    bool Idle() const;
    void ReadDeploymentSettings();

    std::string _locale = "en-us";
    bool _hiddenPrice = false;
    bool _fallBackLoadLang = false;
    bool _eCommerce = true;
    std::shared_ptr<ProductModel> _activeProduct;
    engine::Ref<ProductObjectContainer> _activeProductObjectContainer;
    engine::Ref<ProductObjectContainer> _previousProductObjectContainer;
    float _angleToGroundPlane = 0;
    Mode _currentMode = Mode::VIO;
    float _heightOffFloor = 0;
    engine::Ref<engine::Camera> _arCamera;
    std::string _googleAPIKey;
    std::string _storePageAddress;
    std::string _placesAddress;
    int _continuous = -1;
    bool blurred_ = false;

    std::deque<std::function<void()>> executeListActions;
    std::atomic<bool> hasAction{false};
    std::mutex thisLock;

    // Delayed appends wait as timers of the loop, not as sleeping threads; they go with the hub.
    std::shared_ptr<engine::Timers> timers_;
};

}  // namespace zelto
