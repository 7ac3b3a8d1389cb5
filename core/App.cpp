/*
 * Delivers button notifications to the controllers registered for the current context and lets a
 * scope switch that context for a while. Registration appends entries under unique ids, and Notify
 * walks them in that order, calling those whose filter equals the current context string. Scene
 * components are tracked through their object's cell, plain objects by shared ownership.
 * MVCContext saves the context, replaces it and puts it back, so nested scopes must end in reverse
 * order.
 */
#include "core/App.h"

#include "engine/Guarded.h"
#include "engine/Log.h"
#include "engine/MainThread.h"

#include <algorithm>
#include <array>
#include <exception>

namespace zelto {
namespace {

// Indexed by the enum's number, so the order must match BUTTONENUM: SHARE is 7 and sits eighth. A
// missing entry would still compile and leave an empty name at the end.
constexpr std::array<std::string_view, kButtonEnumCount> kNames = {
    "ADDBUTTON",
    "CLOSEBUTTON",
    "FAVORITE",
    "CAPTURE",
    "CHECKOBJ",
    "MYROOMS",
    "CANCELPREVIEW",
    "SHARE",
    "RELOAD",
    "SEARCH",
    "CLEARROOMBUTTON",
    "BLURBUTTON",
    "CONTINUE",
    "CHECKGROUP",
    "FILTERBUTTON",
    "CLEARSEARCH",
    "STARTVSBUTTON",
    "VISUALSEARCH",
    "LIVEVIEW",
    "MYFAVORITES",
    "LONGPRESSITEM",
    "CLOSEFOCUSEDITEM",
    "PLACEITEM",
    "SHOPINGBAG",
    "SHOPINGBAGADD",
    "SHOPINGBAGREMOVE",
    "STARTEXPLORING",
    "ADDPOSTCODE",
    "TOCHECKOUT",
    "POSTCODEBLUR",
    "EDITPOSTCODE",
    "CONFIRMBLUR",
    "WAITFORCONFIRM",
    "ACCEPTPP",
    "CONFIRMPRODUCTDETAIL",
    "EDITSHOPPINGITEM",
    "EDITPANELBLUR",
    "CONFIRMEDIT",
    "CHANGEGROUP",
    "SHOPPINGBAGINFO",
    "RECALC_DELIVERY",
    "SETTINGSVIEW",
    "SAVEROOM",
    "MENUVIEW",
    "MULTIZELTO",
    "CLOSE_MULTIZELTO",
    "ROOMVIEW",
    "SAVEROOM2",
    "MULTIZELTO_NEED_HELP",
    "MULTIZELTO_SWITCH_TO_LIVEVIEW",
    "MULTIZELTO_WANTS_DECORATE",
    "MULTIZELTO_TRYAGAIN",
    "MULTIZELTO_BLUR",
    "MULTIZELTO_CLICK_BLUR",
    "CONTINUE_COACH_MARKS",
    "RETRYPHOTO",
    "NOTIFICATION_ALLOW",
    "NOTIFICATION_LATER",
    "RESCAN",
    "FLASH",
    "MULTIZELTO_NEXT",
    "FSM_BACK",
    "CHANGE_LOCALE",
    "YELLOWDOT_UI",
    "YELLOWDOT_ARROW_POSITION",
    "YELLOWDOT_UI_RESET",
    "MP_BLUE_BTN",
    "MP_SCANNING_EXPLANATION_TEXT",
    "MP_BACK_TO_START",
    "MP_RESCAN",
    "SHOWSMARTSUGGESTION",
    "PRODUCTSMARTSUGGESTION",
    "CLOSESMARTSUGGESTION",
};

}  // namespace

std::string_view NameOf(BUTTONENUM value) {
    int i = static_cast<int>(value);
    return i >= 0 && i < kButtonEnumCount ? kNames[i] : std::string_view();
}

// The bus is rebuilt when the main thread's context differs from the one it was made under, which
// drops its controllers, models and filter. Fetch it anew for each use, since a kept reference
// dangles after a rebuild.
App& App::instance() {
    static std::weak_ptr<engine::SyncContext> owner;
    static std::unique_ptr<App> bus;
    auto context = engine::MainThread::Current();
    if (!bus || owner.lock() != context) {
        bus = std::make_unique<App>();
        owner = context;
    }
    return *bus;
}

// Negation keeps component ids below the fixed ones: instance id 42 registers as -42.
int32_t App::IdOf(const engine::Object& component) {
    return -static_cast<int32_t>(component.GetInstanceID());
}

bool App::IsRegistered(int32_t id) const {
    return std::any_of(_controllers.begin(), _controllers.end(), [&](const Entry& e) { return e.id == id; });
}

// The first registration of an id wins; a null controller or a repeated id is ignored. A destroyed
// component's entry still holds its id until the next Notify sweeps it out.
void App::RegisterController(int32_t id, IController* controller) {
    if (!controller || IsRegistered(id)) return;
    auto* object = dynamic_cast<engine::Object*>(controller);
    if (!object) {
        engine::PlatformLog::Error("A bus controller that is no scene object must be registered as a shared object");
        return;
    }
    Entry e;
    e.id = id;
    e.controller = controller;
    e.cell = object->cell();
    _controllers.push_back(std::move(e));
}

void App::RegisterController(int32_t id, std::shared_ptr<IController> controller) {
    if (!controller || IsRegistered(id)) return;
    Entry e;
    e.id = id;
    e.controller = controller.get();
    e.owned = std::move(controller);
    _controllers.push_back(std::move(e));
}

void App::SetContext(std::string newfilter) {
    _currentFilter = std::move(newfilter);
}

void App::Notify(BUTTONENUM path, const NotifyData& data) {
    // A destroyed component would be a dangling controller: it leaves the bus instead.
    std::erase_if(_controllers, [](const Entry& e) { return !e.Alive(); });
    // Handlers may register controllers or change the context while running. The copies keep the
    // loop valid and the filter fixed, so such changes only count from the next notification.
    auto snapshot = _controllers;
    const std::string context = _currentFilter;
    for (auto& entry : snapshot) {
        // Checked again here because an earlier handler in this loop may have destroyed the
        // component.
        if (!entry.Alive() || entry.controller->filter() != context) continue;
        // The failing controller ends this delivery; the bus goes on with the next notification.
        if (!engine::GuardedCall("Bus controller on " + std::string(NameOf(path)), nullptr,
                                 [&] { entry.controller->OnNotify(path, data); }))
            return;
    }
}

MVCContext::MVCContext(std::string contextFilter) : _previousContext(App::instance().CurrentFilter()) {
    App::instance().SetContext(std::move(contextFilter));
}

MVCContext::~MVCContext() {
    Dispose();
}

void MVCContext::Notify(BUTTONENUM path, const NotifyData& data) {
    App::instance().Notify(path, data);
}

void MVCContext::Dispose() {
    // The destructor calls this too; without the flag, a scope disposed early would later
    // overwrite the context with the cleared string.
    if (disposed_) return;
    disposed_ = true;
    App::instance().SetContext(_previousContext);
    _previousContext.clear();
}

}  // namespace zelto
