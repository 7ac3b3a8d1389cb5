#pragma once

// The notification bus. Every button group without a command object, and some events raised by code,
// become a notification: a path (a BUTTONENUM value) and an array of data objects. A bus controller
// serves one context, named by a view's class name; it receives a notification only while the bus's
// current context equals its filter (two empty ones are equal), so the same path means different things
// in different views. The bus also keeps shared models, one per exact type.
//
// One bus per app run, created on first use; a new engine (a new run, a new test) gets a new one.
// Main thread only.

#include "engine/Object.h"

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace zelto {

// Button groups and bus paths, with their numbers.
enum class BUTTONENUM {
    ADDBUTTON = 0,
    CLOSEBUTTON = 1,
    FAVORITE = 2,
    CAPTURE = 3,
    CHECKOBJ = 4,
    MYROOMS = 5,
    CANCELPREVIEW = 6,
    SHARE = 7,
    RELOAD = 8,
    SEARCH = 9,
    CLEARROOMBUTTON = 10,
    BLURBUTTON = 11,
    CONTINUE = 12,
    CHECKGROUP = 13,
    FILTERBUTTON = 14,
    CLEARSEARCH = 15,
    STARTVSBUTTON = 16,
    VISUALSEARCH = 17,
    LIVEVIEW = 18,
    MYFAVORITES = 19,
    LONGPRESSITEM = 20,
    CLOSEFOCUSEDITEM = 21,
    PLACEITEM = 22,
    SHOPINGBAG = 23,
    SHOPINGBAGADD = 24,
    SHOPINGBAGREMOVE = 25,
    STARTEXPLORING = 26,
    ADDPOSTCODE = 27,
    TOCHECKOUT = 28,
    POSTCODEBLUR = 29,
    EDITPOSTCODE = 30,
    CONFIRMBLUR = 31,
    WAITFORCONFIRM = 32,
    ACCEPTPP = 33,
    CONFIRMPRODUCTDETAIL = 34,
    EDITSHOPPINGITEM = 35,
    EDITPANELBLUR = 36,
    CONFIRMEDIT = 37,
    CHANGEGROUP = 38,
    SHOPPINGBAGINFO = 39,
    RECALC_DELIVERY = 40,
    SETTINGSVIEW = 41,
    SAVEROOM = 42,
    MENUVIEW = 43,
    MULTIZELTO = 44,
    CLOSE_MULTIZELTO = 45,
    ROOMVIEW = 46,
    SAVEROOM2 = 47,
    MULTIZELTO_NEED_HELP = 48,
    MULTIZELTO_SWITCH_TO_LIVEVIEW = 49,
    MULTIZELTO_WANTS_DECORATE = 50,
    MULTIZELTO_TRYAGAIN = 51,
    MULTIZELTO_BLUR = 52,
    MULTIZELTO_CLICK_BLUR = 53,
    CONTINUE_COACH_MARKS = 54,
    RETRYPHOTO = 55,
    NOTIFICATION_ALLOW = 56,
    NOTIFICATION_LATER = 57,
    RESCAN = 58,
    FLASH = 59,
    MULTIZELTO_NEXT = 60,
    FSM_BACK = 61,
    CHANGE_LOCALE = 62,
    YELLOWDOT_UI = 63,
    YELLOWDOT_ARROW_POSITION = 64,
    YELLOWDOT_UI_RESET = 65,
    MP_BLUE_BTN = 66,
    MP_SCANNING_EXPLANATION_TEXT = 67,
    MP_BACK_TO_START = 68,
    MP_RESCAN = 69,
    SHOWSMARTSUGGESTION = 70,
    PRODUCTSMARTSUGGESTION = 71,
    CLOSESMARTSUGGESTION = 72,
};

constexpr int kButtonEnumCount = 73;

// The value's name as written above; "" for a number outside the list.
std::string_view NameOf(BUTTONENUM value);

// The data of a notification: the press's extra texts, or whatever objects the sender passes.
using NotifyData = std::vector<std::any>;

// A bus controller. The filter is the class name of the view whose context it serves; empty serves the
// empty context.
class IController {
public:
    virtual ~IController() = default;
    virtual const std::string& filter() const = 0;
    virtual void SetFilter(std::string filter) = 0;
    virtual void OnNotify(BUTTONENUM path, const NotifyData& data) = 0;
};

class App {
public:
    static App& instance();

    // The context name of a view class.
    template <class T>
    static std::string TypeOf() {
        return std::string(T::StaticTypeName());
    }
    // The id a scene component registers under. Kept apart from the fixed ids of the plain controllers
    // (0 and 1), which an object's own number could otherwise take first.
    static int32_t IdOf(const engine::Object& component);

    // A scene component: the bus keeps a weak hold and drops it once its object is destroyed. Controllers
    // that are not scene objects are refused here; they go through the shared form.
    void RegisterController(int32_t id, IController* controller);
    // A plain object: the bus keeps it for the life of the app.
    void RegisterController(int32_t id, std::shared_ptr<IController> controller);
    bool IsRegistered(int32_t id) const;

    void SetContext(std::string newfilter);
    template <class T>
    void SetContext() {
        SetContext(TypeOf<T>());
    }
    const std::string& CurrentFilter() const { return _currentFilter; }

    void Notify(BUTTONENUM path, const NotifyData& data = {});

    // The model of exactly type T, made on first request.
    template <class T>
    T& GetModel() {
        for (auto& [type, model] : _models)
            if (type == std::type_index(typeid(T))) return *static_cast<T*>(model.get());
        auto model = std::make_shared<T>();
        T& ref = *model;
        _models.emplace_back(std::type_index(typeid(T)), std::move(model));
        return ref;
    }

private:
    struct Entry {
        int32_t id = 0;
        IController* controller = nullptr;
        std::shared_ptr<engine::Object*> cell;  // set for scene components
        std::shared_ptr<IController> owned;     // set for plain objects
        bool Alive() const { return owned || (cell && *cell); }
    };

    std::string _currentFilter;
    std::vector<Entry> _controllers;  // registration order
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> _models;
};

// A scoped bus context: makes a context current for one or two notifications into another view, and
// restores the one before when it ends (or is disposed).
class MVCContext {
public:
    explicit MVCContext(std::string contextFilter);
    ~MVCContext();
    MVCContext(const MVCContext&) = delete;
    MVCContext& operator=(const MVCContext&) = delete;

    void Notify(BUTTONENUM path, const NotifyData& data = {});
    void Dispose();

private:
    std::string _previousContext;
    bool disposed_ = false;
};

}  // namespace zelto
