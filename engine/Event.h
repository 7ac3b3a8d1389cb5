#pragma once

// The one multicast event type: static events, per-object events and UI callbacks. Handlers run in
// subscription order; subscribing or unsubscribing while the event is raised is safe (a handler added
// during a raise first runs at the next raise), and so is a handler that destroys the event itself, with
// its owner: the raise then ends without touching it again. Main thread only.
//
// A listener is either a runtime one (Subscribe, Bind: a function) or one bound by method name to a
// behaviour (AddPersistentListener), as a template is wired. Copying an event, as Instantiate copies a
// component, keeps only the by-name listeners; their targets are Refs, so a target inside the copied tree
// becomes the copy's.

#include "engine/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct SlotFlag {
    bool active = true;
};
// Calls the method of that name on a behaviour (its ResolveMethod); logs when there is none.
void CallByName(Object& target, std::string_view method);
}  // namespace detail

// Unsubscribes when reset, reassigned or destroyed.
class [[nodiscard]] Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::SlotFlag> flag) : flag_(std::move(flag)) {}
    Connection(Connection&& other) noexcept : flag_(std::exchange(other.flag_, {})) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            flag_ = std::exchange(other.flag_, {});
        }
        return *this;
    }
    // A copy of a subscriber (Instantiate) holds none of its subscriptions.
    Connection(const Connection&) {}
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect() {
        if (auto f = flag_.lock()) f->active = false;
        flag_.reset();
    }
    void reset() { Disconnect(); }
    bool connected() const {
        auto f = flag_.lock();
        return f && f->active;
    }

private:
    std::weak_ptr<detail::SlotFlag> flag_;
};

// Holds several connections for one subscriber; everything goes when it does.
class ConnectionSet {
public:
    void Add(Connection c) { list_.push_back(std::move(c)); }
    ConnectionSet& operator+=(Connection c) {
        Add(std::move(c));
        return *this;
    }
    void Clear() { list_.clear(); }
    size_t size() const { return list_.size(); }

private:
    std::vector<Connection> list_;
};

template <class Signature>
class Event;

template <class... Args>
class Event<void(Args...)> {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event& other) {
        for (auto& slot : other.slots_)
            if (slot->persistent && slot->Live()) AddPersistent(slot->target, slot->method);
    }
    Event& operator=(const Event&) = delete;
    ~Event() {
        for (auto* frame = raise_; frame; frame = frame->outer) frame->gone = true;
    }

    Connection Subscribe(Handler handler) {
        auto slot = std::make_shared<Slot>();
        slot->handler = std::move(handler);
        Add(slot);
        return Connection(std::shared_ptr<detail::SlotFlag>(slot, &slot->flag));
    }

    // Kept until `owner` is destroyed or the event is cleared: for wiring made while a scene is assembled.
    void Bind(const Object& owner, Handler handler) {
        auto slot = std::make_shared<Slot>();
        slot->handler = std::move(handler);
        slot->owner = owner.cell();
        Add(slot);
    }

    // Calls `method` of `target` on every raise (the arguments are not passed); copied with the event.
    void AddPersistentListener(Object& target, std::string_view method) { AddPersistent(&target, method); }
    void RemovePersistentListeners() {
        for (auto& slot : slots_)
            if (slot->persistent) slot->flag.active = false;
    }
    size_t PersistentCount() const {
        size_t n = 0;
        for (auto& slot : slots_) n += slot->persistent && slot->Live() ? 1 : 0;
        return n;
    }
    // The target of the i-th live by-name listener, for wiring checks.
    Object* PersistentTarget(size_t index) const {
        for (auto& slot : slots_)
            if (slot->persistent && slot->Live() && index-- == 0) return slot->target.get();
        return nullptr;
    }

    void Raise(Args... args) const {
        if (slots_.empty()) return;
        auto snapshot = slots_;
        RaiseFrame frame(*this);
        for (auto& slot : snapshot) {
            if (frame.gone) return;
            if (!slot->Live()) continue;
            if (slot->persistent)
                detail::CallByName(*slot->target, slot->method);
            else
                slot->handler(args...);
        }
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

    void Clear() {
        for (auto& slot : slots_) slot->flag.active = false;
        if (!raise_) slots_.clear();
    }

    size_t Count() const {
        size_t n = 0;
        for (auto& slot : slots_) n += slot->Live() ? 1 : 0;
        return n;
    }
    bool empty() const { return Count() == 0; }

private:
    struct Slot {
        detail::SlotFlag flag;
        Handler handler;
        std::shared_ptr<Object*> owner;
        bool persistent = false;
        Ref<Object> target;
        std::string method;
        bool Live() const { return flag.active && (!owner || *owner) && (!persistent || target); }
    };

    void AddPersistent(Ref<Object> target, std::string_view method) {
        auto slot = std::make_shared<Slot>();
        slot->persistent = true;
        slot->target = std::move(target);
        slot->method = std::string(method);
        Add(slot);
    }

    // One per raise in progress, innermost first; the event's destructor marks them all gone.
    struct RaiseFrame {
        const Event& event;
        RaiseFrame* outer;
        bool gone = false;

        explicit RaiseFrame(const Event& e) : event(e), outer(e.raise_) { e.raise_ = this; }
        ~RaiseFrame() {
            if (gone) return;
            event.raise_ = outer;
            if (!outer) event.Compact();
        }
        RaiseFrame(const RaiseFrame&) = delete;
        RaiseFrame& operator=(const RaiseFrame&) = delete;
    };

    void Add(std::shared_ptr<Slot> slot) {
        if (!raise_) Compact();
        slots_.push_back(std::move(slot));
    }
    void Compact() const {
        std::erase_if(slots_, [](const auto& s) { return !s->Live(); });
    }

    mutable std::vector<std::shared_ptr<Slot>> slots_;
    mutable RaiseFrame* raise_ = nullptr;
};

}  // namespace engine
