/*
 * Runs the hub of the AR screen. Awake claims the singleton, reads the deployment values and takes
 * the AR camera; Start shows the splash, begins the product download and schedules the angle
 * check. Many of the other methods forward to optional scene objects and do nothing when one is
 * unset. The active product container links placement to the buttons, as several button calls work
 * only without one. Other threads hand work over through AddAction, and FixedUpdate takes it from
 * the queue.
 */
#include "core/TilkController.h"

#include "ar/Travlox.h"
#include "browse/FavoriteMenu.h"
#include "browse/SearchBehaviour.h"
#include "catalogue/ProductModel.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/Debug.h"
#include "core/PressHandler.h"
#include "core/SoundManager.h"
#include "core/SplashBehaviour.h"
#include "core/StringExtensions.h"
#include "core/UITween.h"
#include "engagement/TealiumInitializer.h"
#include "engagement/iOSLocale.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Guarded.h"
#include "engine/Input.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/StaticResets.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "placement/PixelSelection.h"
#include "placement/ProductObjectContainer.h"
#include "platform/Haptics.h"
#include "platform/SystemBrowser.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "visualsearch/VisualSearch.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

namespace zelto {

// Keeps a shared pointer to the timers, so StopTimers has a live object to call even from the
// destructor.
TilkController::TilkController() : timers_(engine::Engine::Current().sharedTimers()) {}

// Cancels whether or not OnDestroy has run: the delayed actions capture this and must not fire
// once the hub is gone.
TilkController::~TilkController() {
    StopTimers();
}

// Turns a method name into a bound call. CheckOrientation, which Start schedules by name, is the
// only row, so another method to be resolved by name needs its own.
std::function<void()> TilkController::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<TilkController> table{{"CheckOrientation", &TilkController::CheckOrientation}};
    return table.Bind(this, name);
}

void TilkController::Awake() {
    // Replaces the whole fallback table of the font asset, which is shared with whoever else holds
    // it.
    if (latinFontAsset) latinFontAsset->fallbackFontAssetTable = ListFontAsset;
    if (instance && instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
    } else {
        instance = this;
    }
    engine::Application::runInBackground = false;
    CheckHiddenPrices();
    ResetActiveProduct();
    engine::Screen::sleepTimeout = engine::Screen::NeverSleep;
    ReadDeploymentSettings();

    // The AR wrapper registers before the hub wakes; a scene without one has no AR camera.
    if (Travlox::Instance && Travlox::Instance->Camera)
        _arCamera = Travlox::Instance->Camera;
    else
        engine::PlatformLog::Error("No AR camera: the AR wrapper must wake before the hub", this);
    // Hands the AR camera's object to the selection template, so this has to follow the camera
    // lookup above.
    if (_pixelSelectionTemplate && _arCamera) {
        if (auto* selection = _pixelSelectionTemplate->GetComponent<PixelSelection>())
            selection->Copy(_arCamera->gameObject());
    }
    if (RuderoverUI) RuderoverUI->SetActive(RuderoverEnabled);
}

namespace {

// The flag is static and would outlast a hub that had shopping turned off, so a static reset puts
// it back to false. The constant exists only to run the registration during static initialisation.
[[maybe_unused]] const bool kStaticsReset =
    engine::StaticResets::Add([] { TilkController::LoadProductsWithAssetsOnly = false; });

// A one-line deployment value from the built-in resources, without surrounding blanks; empty when missing.
std::string DeploymentValue(std::string_view resource) {
    auto text = engine::Resources::LoadText(resource);
    // A line end left in the resource would otherwise land in the middle of an address, since
    // OpenStore appends its path straight to the value.
    return text ? std::string(StringExtensions::TrimAscii(*text)) : std::string();
}

// Percent-encodes each byte except ASCII letters, digits and - _ . ~ in the default C locale. A
// space, 0x20, becomes %20: the high half picks '2', the low half '0'. The loop variable is
// unsigned because isalnum and the table index need a non-negative value for bytes above 0x7F.
std::string QueryEscaped(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

void TilkController::ReadDeploymentSettings() {
    _googleAPIKey = DeploymentValue("googleapikey");
    _storePageAddress = DeploymentValue("storepage");
    _placesAddress = DeploymentValue("placesaddress");
}

void TilkController::Start() {
    if (auto* found = gameObject().scene().FindObjectOfType<SplashBehaviour>(true)) {
        splash = found;
        found->gameObject().SetActive(true);
        found->StartDownloadProducts();
    }
    InvokeRepeating("CheckOrientation", 0.5, 0.5);
}

void TilkController::OnDestroy() {
    StopTimers();
    // Only the hub that holds the singleton clears it, so the end of a second hub leaves the first
    // one reachable.
    if (instance == this) instance = nullptr;
}

void TilkController::FixedUpdate() {
    ProcessAction();
}

// ---- Locale and shopping ----

void TilkController::SetLocale(std::string locale) {
    _locale = std::move(locale);
    engine::PlayerPrefs::SetString("Language", _locale);
}

// A stored language wins over the one iOSLocale reports. The result is not stored, so iOSLocale is
// asked again at the next call until SetLocale has saved a choice.
std::string TilkController::SetupLocale() {
    _locale =
        engine::PlayerPrefs::HasKey("Language") ? engine::PlayerPrefs::GetString("Language") : iOSLocale::APILocale();
    Debug::Log()("TEMP LOCALE: " + _locale);
    return _locale;
}

void TilkController::SetDefaultLocale(const std::string& defaultLocale) {
    // Goes through SetLocale, so the default is stored too and SetupLocale finds it from then on.
    SetLocale(defaultLocale.empty() ? "en-us" : defaultLocale);
    CheckHiddenPrices();
}

void TilkController::CheckHiddenPrices() {
    // The api pointer may still be null at wake-up. The check then changes nothing, and
    // SetDefaultLocale repeats it later.
    const auto& api = WebAPI::Instance().api;
    if (api && api->OverrideLocale()) _hiddenPrice = true;
}

// A locale override in the settings outranks the fallback and leaves both flags as they are.
// Otherwise prices are hidden exactly as the fallback is switched, so passing false shows them
// again.
void TilkController::ActivateFallBack(bool activateFallback) {
    const auto& api = WebAPI::Instance().api;
    if (api && api->Settings() && api->Settings()->OverrideLocale) return;
    _hiddenPrice = activateFallback;
    _fallBackLoadLang = activateFallback;
}

// The outcome is stored in the switch itself: after one false result later checks stay false until
// SetECommerceSwitch turns it on again.
void TilkController::CheckEcommerce() {
    const auto& api = WebAPI::Instance().api;
    const zelto::Locale* market =
        api && api->Settings() ? api->Settings()->GetSettingLocale(api->ApiLocale()) : nullptr;
    // A market missing from the settings offers no shopping.
    _eCommerce = _eCommerce && market && market->Ecommerce;
    ToggleEcommerce(_eCommerce);
}

void TilkController::ToggleEcommerce(bool enable) {
    Debug::Log()(std::string("Ecommerce = ") + (enable ? "True" : "False"));
    LoadProductsWithAssetsOnly = !enable;
    if (_buttonScript) {
        // The two bag buttons are found by object name among the direct children, so renaming them
        // in the scene would take them out of this switch.
        for (engine::Transform* child : _buttonScript->transform().children()) {
            const std::string& name = child->gameObject().name();
            if (name != "Shopping Bag Add Button" && name != "Shopping Bag Open Button") continue;
            auto images = child->gameObject().GetComponentsInChildren<ui::Image>(true);
            // Only the first image found is switched; the button object itself stays active.
            if (!images.empty()) images.front()->SetEnabled(enable);
        }
    }
    if (VisualSearch::Instance) VisualSearch::Instance->ToggleEcommerce(enable);
}

// ---- Active product ----

ProductObjectContainer* TilkController::ActiveProductObjectContainer() const {
    return _activeProductObjectContainer.get();
}

ProductObjectContainer* TilkController::PreviousProductObjectContainer() const {
    return _previousProductObjectContainer.get();
}

void TilkController::SetActiveProductObjectContainer(ProductObjectContainer* container) {
    // Compared before the assignment, which overwrites the old container. The event comes last, so
    // a listener that asks for the active container already gets the new one.
    bool changed = container && container != _activeProductObjectContainer.get();
    _activeProductObjectContainer = container;
    if (changed) OnActiveProductContainerSet(container);
}

// Putting a product down (b true) releases the active container, which makes Idle true and lets
// the idle-only button calls work again; lifting it leaves the container active. The two unnamed
// flags have no effect.
void TilkController::ToggleOnGround(bool b, bool fromRoom, bool, bool) {
    ProductObjectContainer* container = ActiveProductObjectContainer();
    if (!container) return;
    container->SetOnGround(b);
    bool hasProduct = container->Product() != nullptr;
    std::string productId = hasProduct ? container->Product()->GlobalProductId : std::string();
    auto track = [&](const char* contentEvent) {
        if (hasProduct && TealiumInitializer::Instance)
            TealiumInitializer::Instance->TrackEvent({"camera_view"}, "camera_view", "tap", contentEvent, {}, productId,
                                                     false);
    };
    if (b) {
        track("product_placed");
        SetActiveProductObjectContainer(nullptr);
        // With fromRoom set the placement gives no sound or vibration, though it has been tracked
        // like any other.
        if (!fromRoom) {
            if (SoundManager::instance)
                SoundManager::instance->PlaySound(SoundManager::SoundType::PlaceItemMediumHeavy, 1, 1, 0);
            platform::Haptics::Instance().TriggerImpact(platform::HapticImpact::Medium);
        }
    } else {
        track("product_manipulated");
    }
}

// ---- Scene and camera ----

Buttons* TilkController::ButtonScript() const {
    return _buttonScript.get();
}
ui::Image* TilkController::Image() const {
    return _image.get();
}
AnimationAndSound* TilkController::SaveRoomAas() const {
    return _saveRoomAas.get();
}
AnimationAndSound* TilkController::MenuAas() const {
    return _menuAas.get();
}
FavoriteMenu* TilkController::GetFavoriteMenu() const {
    return _favoriteMenu.get();
}

namespace {
engine::GameObject* Heart(Buttons* buttons, int child) {
    PressHandler* favorite = buttons ? buttons->GetButtonByPressHandler(BUTTONENUM::FAVORITE) : nullptr;
    if (!favorite) return nullptr;
    auto& t = favorite->transform();
    // Testing for two children first makes both indexes, 0 and 1, valid for GetChild.
    return t.childCount() < 2 ? &favorite->gameObject() : &t.GetChild(child)->gameObject();
}
}  // namespace

engine::GameObject* TilkController::_favoriteButton() const {
    return Heart(_buttonScript.get(), 0);
}
engine::GameObject* TilkController::_emptyFavoriteButton() const {
    return Heart(_buttonScript.get(), 1);
}

// The plane passes through the tracking root and faces its up direction, so it moves along when
// SetDeviceHeightOffFloor shifts the root. Without a root the result is a default plane.
engine::Plane TilkController::GetGroundPlane() const {
    if (!_trackingHandler) return engine::Plane();
    return engine::Plane(_trackingHandler->up(), _trackingHandler->position());
}

void TilkController::SetDeviceHeightOffFloor(float heightOffFloor) {
    _heightOffFloor = heightOffFloor;
    // The root goes down by the device's height: 1.4 gives a local y of -1.4.
    if (_trackingHandler) _trackingHandler->SetLocalPosition({0, -heightOffFloor, 0});
}

engine::Routine TilkController::ResetTracking(float heightOffFloor) {
    Debug::Log()("RESETTING TRACKING");
    // Mode, scale and height change only once the frame has ended, so a caller that starts the
    // routine must not expect the new values straight away.
    co_await engine::WaitForEndOfFrame();
    _currentMode = Mode::GYRO;
    if (_trackingHandler) _trackingHandler->SetLocalScale({1, 1, 1});
    SetDeviceHeightOffFloor(heightOffFloor);
    // The camera picture restarts with the picture-mode widgets.
}

void TilkController::RayCatcherActive(bool active) {
    if (_rayCatcherObject) _rayCatcherObject->SetActive(active);
}
void TilkController::EnableScanAnim() {
    if (_scanAnim) _scanAnim->SetActive(true);
}
void TilkController::DisableScanAnim() {
    if (_scanAnim) _scanAnim->SetActive(false);
}

void TilkController::ShowReloadButton(bool activate) {
    if (!_buttonScript) return;
    auto* reload = _buttonScript->GetButtonByPressHandler(BUTTONENUM::RELOAD);
    if (!reload || !reload->_anim) return;
    if (activate)
        reload->_anim->AnimateIn();
    else
        reload->_anim->AnimateOut();
}

void TilkController::CheckOrientation() {
    if (!_arCamera) return;
    glm::vec3 gravity = engine::Input::gyro().gravity;
    // Without a reading the angle keeps its last value.
    if (glm::length(gravity) < 1e-6f) return;
    // Gravity points down, so its negative is up. The 0 as fourth component makes the matrix turn
    // the direction without adding the camera's position.
    glm::vec3 up = glm::vec3(_arCamera->cameraToWorldMatrix() * glm::vec4(-gravity, 0));
    glm::vec3 forward = _arCamera->transform().forward();
    if (glm::length(up) < 1e-6f || glm::length(forward) < 1e-6f) return;
    float cosine = glm::dot(glm::normalize(forward), glm::normalize(up));
    // Both vectors are normalised, so the dot product is the cosine. Rounding can carry it
    // slightly past 1 or -1, where acos gives NaN, hence the clamp.
    float angle = glm::degrees(std::acos(std::clamp(cosine, -1.f, 1.f)));
    // Looking straight down, forward and up are opposite: the angle is 180 and the stored value 0.
    // A level camera gives 90, one looking straight up 180.
    if (std::isfinite(angle)) _angleToGroundPlane = 180.f - angle;
}

// ---- Button sets ----

bool TilkController::Idle() const {
    return ActiveProductObjectContainer() == nullptr;
}

void TilkController::EnableButtons(bool reset) {
    if (Idle() && _buttonScript) _buttonScript->EnableFloatingStateButtons(false, reset);
}
void TilkController::EnableOnlyFloatingButtons(bool reset) {
    if (Idle()) EnableOnlyFloatingButtonsNoCheck(reset);
}
// EnableOnlyFloatingButtons comes here after its idle test; a direct call changes the buttons even
// while a product container is active.
void TilkController::EnableOnlyFloatingButtonsNoCheck(bool reset) {
    if (_buttonScript) _buttonScript->EnableOnlyFloatingButtons(false, reset);
}
void TilkController::DisableOnlyFloatingButtons(bool reset) {
    Debug::Log()("DISBALE FLOATING BUTTONS");
    if (Idle() && _buttonScript) _buttonScript->EnableOnlyFloatingButtons(true, reset);
}
void TilkController::EnableOnlyLiveButtons(bool reset) {
    if (Idle() && _buttonScript) _buttonScript->EnableOnlyLiveButtons(false, reset);
}

void TilkController::FadeOutButtons(bool full) {
    if (!_buttonScript) return;
    for (auto& b : _buttonScript->NonFloating())
        if (b) b->FadeOut(full, false);
}
void TilkController::FadeInButtons() {
    if (!_buttonScript) return;
    for (auto& b : _buttonScript->NonFloating())
        if (b) b->FadeIn(false);
}
void TilkController::MoveInButtonsInstantAndFadeOut() {
    if (!_buttonScript) return;
    for (auto& b : _buttonScript->NonFloating()) {
        if (!b) continue;
        // A move out still under way (the onboarding scan takes the buttons out just before the coach
        // marks) would end after this and take the button away again.
        UITween::Stop(b->gameObject(), UITween::Kind::Move);
        b->FadeOut(true, true);
        b->AnimateInstantIn();
    }
}
void TilkController::DisableButtons() {
    DisableButtonsExcept(nullptr);
}
// The exception is matched by object address. Null matches no button, which is how DisableButtons
// covers the whole set.
void TilkController::DisableButtonsExcept(const engine::GameObject* exception) {
    if (!_buttonScript) return;
    for (auto& b : _buttonScript->NonFloating())
        if (b && &b->gameObject() != exception) b->AnimateOut();
}

// ---- Store page and favourites ----

void TilkController::OpenStore(const std::string&, const std::string& andoirdPackageName, bool quit) {
    // Only the package name is escaped, so a character such as & in it becomes %26 and cannot
    // begin another query parameter.
    platform::SystemBrowser::Instance().OpenURL(_storePageAddress +
                                                "/store/apps/details?id=" + QueryEscaped(andoirdPackageName));
    if (quit) engine::Application::Quit();
}

void TilkController::LoadFavorites() {
    if (_favoriteMenu) _favoriteMenu->LoadFavorites();
}

void TilkController::LoadGetStarted() {
    if (_getStartedMenu) _getStartedMenu->LoadGetStarted();
}

// ---- Overlay and haptics ----

void TilkController::Blur(bool active, bool enabled) {
    // Set before the test for an overlay, so IsBlurred reports the last request even in a scene
    // without one.
    blurred_ = active;
    if (!_blurBackground) return;
    if (active) {
        // The object is activated before the fade in; on the way out it stays active until the
        // fade has completed.
        _blurBackground->gameObject().SetActive(true);
    } else if (SearchBehaviour::instance && SearchBehaviour::instance->FsmSearch) {
        SearchBehaviour::instance->FsmSearch->SwitchState("FsmSearchExit");
    }
    _blurBackground->blocksRaycasts = enabled;
    CancelInvoke("BlurComplete");
    // Ends a fade still under way, which carries this object as its target, so that two do not
    // write the alpha at once. The new one starts from the present alpha, so a reversal halfway
    // does not jump.
    engine::Tweens::Kill(gameObject());
    // Captured as a Ref and tested at each use, because the overlay may be gone before the half
    // second is over.
    engine::Ref<ui::CanvasGroup> overlay = _blurBackground;
    engine::Tweens::Float(
        [overlay](float a) {
            if (overlay) overlay->alpha = a;
        },
        _blurBackground->alpha, active ? 1.f : 0.f, 0.5)
        .SetId("blackbur")
        .SetTarget(gameObject())
        .OnComplete([overlay] {
            // Serves both directions: a fade in ends at 1 and keeps the object active, a fade out
            // ends at 0 and switches it off.
            if (overlay && overlay->alpha < 0.5f) overlay->gameObject().SetActive(false);
        });
}

engine::Routine TilkController::ContinuousTrigger() {
    int last = 0;  // none yet counts as light: every level may come first
    for (;;) {
        // Read afresh on each turn, so SetContinuous steers a running loop: raising 0 to 1 makes
        // the next pulse medium, and -1 ends the loop at its next turn. The level has to be set
        // before the start, since the initial -1 would end it at once.
        int level = _continuous;
        // The level only rises; anything else ends the loop.
        if (level < 0 || level > 2 || level < last) co_return;
        auto impact = level == 0   ? platform::HapticImpact::Light
                      : level == 1 ? platform::HapticImpact::Medium
                                   : platform::HapticImpact::Heavy;
        platform::Haptics::Instance().TriggerImpact(impact);
        last = level;
        co_await engine::WaitForSeconds(0.1);
    }
}

// ---- UI event helpers ----

void TilkController::CreatePersistentListener(engine::Event<void()>& ev, std::function<void()> action, bool removeOld) {
    if (removeOld) ev.Clear();
    ev.Bind(*this, std::move(action));
}

void TilkController::CreatePersistentListener(engine::Event<void()>& ev, std::function<void(const std::string&)> action,
                                              const std::string& s) {
    // Always clears the earlier listeners, unlike the overload above, where removeOld decides. The
    // string is captured by value, as the caller's may be gone when the event fires.
    ev.Clear();
    ev.Bind(*this, [action = std::move(action), s] { action(s); });
}

void TilkController::CreatePersistentObjectListener(engine::Event<void()>& ev,
                                                    std::function<void(engine::GameObject*)> action,
                                                    engine::GameObject* go) {
    // Kept as a Ref and turned into a pointer when the event fires, not when it is bound. Earlier
    // listeners stay.
    engine::Ref<engine::GameObject> target(go);
    ev.Bind(*this, [action = std::move(action), target] { action(target.get()); });
}

// ---- Main-thread action queue ----

void TilkController::AddAction(std::function<void()> a) {
    // The push and the flag share one lock. Otherwise ProcessAction could recompute the flag
    // between them, and the flag would not match the queue.
    std::lock_guard lock(thisLock);
    executeListActions.push_back(std::move(a));
    hasAction = true;
}

void TilkController::AddAction(std::function<void()> a, int timer) {
    // The timer takes seconds, so 250 ms becomes 0.25; dividing by 1000.0 avoids an integer
    // division. When it fires, the action joins the end of the queue and still waits its turn. The
    // last argument names the owner by which StopTimers cancels.
    timers_->After(
        timer / 1000.0, [this, a = std::move(a)]() mutable { AddAction(std::move(a)); }, this);
}

void TilkController::StopTimers() {
    timers_->CancelOwner(this);
}

void TilkController::ProcessAction() {
    // A look without the lock keeps empty steps cheap; an append that is just missed is seen at
    // the next step.
    if (!hasAction) return;
    std::function<void()> action;
    {
        // The lock covers only taking the action out. The action runs after its release, because
        // it may call AddAction itself and a std::mutex must not be locked twice by one thread.
        std::lock_guard lock(thisLock);
        if (executeListActions.empty()) return;
        action = std::move(executeListActions.front());
        executeListActions.pop_front();
        // With two actions waiting the flag stays true after the first, so the next step takes the
        // second.
        hasAction = !executeListActions.empty();
    }
    // A failing action is reported and dropped; the queue goes on at the next step.
    if (action) engine::GuardedCall("Queued action", this, action);
}

void TilkController::InstantiateOrientPOC() {
    if (!OrientPocTemplate) return;
    engine::GameObject& handle = engine::Instantiate(*OrientPocTemplate, TrackingHandler());
    // The template is an inactive object, so its copy has to be switched on.
    handle.SetActive(true);
    OrientPOC = &handle;
}

}  // namespace zelto
