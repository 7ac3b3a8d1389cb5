/*
 * Drives routines phase by phase: Step follows the chain of awaited children down to the innermost
 * wait and resumes it once due, then, in the same call, the parent of a child that has ended. A
 * parent's promise owns the child it waits on, and the child's exception is copied into childError
 * before its frame is destroyed.
 */
#include "engine/Routine.h"

#include "engine/Log.h"
#include "engine/Time.h"

#include <exception>
#include <string>

namespace engine::detail {

Routine RoutinePromise::get_return_object() {
    return Routine(RoutineHandle::from_promise(*this));
}

void RoutinePromise::unhandled_exception() {
    failed = true;
    error = std::current_exception();
    // A child's failure passing through was logged where it began.
    if (error == childError) return;
    try {
        throw;
    } catch (const std::exception& e) {
        PlatformLog::Error(std::string("Routine failed: ") + e.what());
    } catch (...) {
        PlatformLog::Error("Routine failed");
    }
}

// Destroying a frame also destroys its child's, and so on down, so ending the outermost routine
// ends the whole chain.
RoutinePromise::~RoutinePromise() {
    if (child) child.destroy();
}

void BeginWait(RoutinePromise& promise, WaitKind kind, double seconds, std::function<bool()> predicate) {
    promise.wait.kind = kind;
    promise.wait.predicate = std::move(predicate);
    promise.wait.sinceFrame = kind == WaitKind::FixedUpdate ? Time::fixedStepCount() : Time::frameCount();
    if (kind == WaitKind::Seconds) promise.wait.until = Time::time() + seconds;
    if (kind == WaitKind::SecondsRealtime) promise.wait.until = Time::realtimeSinceStartup() + seconds;
}

void Resume(RoutineHandle h) {
    // Cleared before resuming, because the body records its next wait while it runs; clearing
    // afterwards would lose that wait.
    h.promise().wait = Wait{};
    h.resume();
}

namespace {

// Whether a plain wait (not a child) is over in this phase.
bool Due(const Wait& w, WaitKind phase) {
    constexpr double kEpsilon = 1e-9;
    switch (w.kind) {
        case WaitKind::None:
            return true;
        case WaitKind::FixedUpdate:
            return phase == WaitKind::FixedUpdate && Time::fixedStepCount() > w.sinceFrame;
        case WaitKind::EndOfFrame:
            return phase == WaitKind::EndOfFrame;
        default:
            break;
    }
    // A wait begun in frame 10 is first looked at in frame 11, so even zero seconds takes a frame
    // and a predicate is not called in the frame that set it.
    if (phase != WaitKind::NextFrame || Time::frameCount() <= w.sinceFrame) return false;
    switch (w.kind) {
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Seconds:
            return Time::time() + kEpsilon >= w.until;
        case WaitKind::SecondsRealtime:
            return Time::realtimeSinceStartup() + kEpsilon >= w.until;
        case WaitKind::Until:
            return w.predicate();
        case WaitKind::While:
            return !w.predicate();
        default:
            return false;
    }
}

}  // namespace

bool Step(RoutineHandle h, WaitKind phase) {
    auto& p = h.promise();
    if (h.done()) return true;
    if (p.wait.kind == WaitKind::Child) {
        if (p.child && !Step(p.child, phase)) return false;
        if (p.child) {
            p.childError = p.child.promise().error;
            p.child.destroy();
            p.child = {};
        }
    } else if (!Due(p.wait, phase)) {
        return false;
    }
    Resume(h);
    return h.done();
}

}  // namespace engine::detail

namespace engine {

bool Routine::await_suspend(detail::RoutineHandle parent) {
    // Ownership leaves this object, whose destructor would otherwise destroy a frame that the
    // parent's promise also owns.
    auto child = release();
    parent_ = parent;
    auto& p = parent.promise();
    detail::Resume(child);
    if (child.done()) {
        p.childError = child.promise().error;
        child.destroy();
        return false;  // nothing to wait for: the caller goes on at once
    }
    p.wait = detail::Wait{};
    p.wait.kind = WaitKind::Child;
    p.child = child;
    return true;
}

void Routine::await_resume() {
    // No parent means the await never suspended, the routine being empty or already done, so there
    // is no child error to pass on.
    if (!parent_) return;
    // Kept in the promise until the parent has ended, so its unhandled_exception knows it.
    if (auto error = parent_.promise().childError) std::rethrow_exception(error);
}

}  // namespace engine
