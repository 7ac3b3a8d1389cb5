#pragma once

// Routines: C++20 coroutines that wait across frames. A routine is started on a behaviour
// (Behaviour::StartCoroutine), runs at once up to its first wait, and ends when it returns, when it is
// stopped, or when its object is deactivated or destroyed. A routine that throws is logged once and
// ends; the exception then comes out of the parent's co_await, so the parent ends too unless it
// catches it. Main thread only.
//
//     engine::Routine Blink() {
//         co_await engine::WaitForSeconds(0.5f);
//         co_await OtherRoutine();   // runs the other routine to its end first
//     }

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

enum class WaitKind { None, NextFrame, Seconds, SecondsRealtime, FixedUpdate, EndOfFrame, Until, While, Child };

class Routine;

namespace detail {
struct RoutinePromise;
using RoutineHandle = std::coroutine_handle<RoutinePromise>;

struct Wait {
    WaitKind kind = WaitKind::None;
    double until = 0;        // Seconds, SecondsRealtime
    int64_t sinceFrame = 0;  // frame (or fixed step) at which the wait began
    std::function<bool()> predicate;
};

struct RoutinePromise {
    Wait wait;
    RoutineHandle child;  // owned; destroyed with this frame
    bool failed = false;
    std::exception_ptr error;       // what ended this routine, when it failed
    std::exception_ptr childError;  // what ended the awaited child, until this routine resumes

    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    ~RoutinePromise();
};

void BeginWait(RoutinePromise& promise, WaitKind kind, double seconds, std::function<bool()> predicate);
}  // namespace detail

class [[nodiscard]] Routine {
public:
    using promise_type = detail::RoutinePromise;

    Routine() = default;
    explicit Routine(detail::RoutineHandle h) : h_(h) {}
    Routine(Routine&& other) noexcept : h_(std::exchange(other.h_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (h_) h_.destroy();
            h_ = std::exchange(other.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    detail::RoutineHandle release() { return std::exchange(h_, {}); }

    // Awaiting a routine runs it to its end before the caller goes on.
    bool await_ready() const noexcept { return done(); }
    bool await_suspend(detail::RoutineHandle parent);
    void await_resume();

private:
    detail::RoutineHandle h_;
    detail::RoutineHandle parent_;
};

// Resumes a routine's innermost wait when it is due in `phase`; returns true when the routine ended.
namespace detail {
bool Step(RoutineHandle h, WaitKind phase);
void Resume(RoutineHandle h);
}  // namespace detail

struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> predicate;

    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::RoutineHandle h) { detail::BeginWait(h.promise(), kind, seconds, std::move(predicate)); }
    void await_resume() const noexcept {}
};

inline WaitAwaiter NextFrame() {
    return {WaitKind::NextFrame, 0, nullptr};
}
inline WaitAwaiter WaitForSeconds(double seconds) {
    return {WaitKind::Seconds, seconds, nullptr};
}
inline WaitAwaiter WaitForSecondsRealtime(double seconds) {
    return {WaitKind::SecondsRealtime, seconds, nullptr};
}
inline WaitAwaiter WaitForFixedUpdate() {
    return {WaitKind::FixedUpdate, 0, nullptr};
}
inline WaitAwaiter WaitForEndOfFrame() {
    return {WaitKind::EndOfFrame, 0, nullptr};
}
inline WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {WaitKind::Until, 0, std::move(predicate)};
}
inline WaitAwaiter WaitWhile(std::function<bool()> predicate) {
    return {WaitKind::While, 0, std::move(predicate)};
}

}  // namespace engine
