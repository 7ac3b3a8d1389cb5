/*
 * Passes a behaviour's requests to whoever carries them out: a changed enabled flag goes to the
 * object's scene, routines and timed calls go to the current engine together with the behaviour.
 * Method names turn into calls through ResolveMethod. Apart from SetEnabled, what reads the object
 * needs a component that is already attached.
 */
#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

Transform& Component::transform() const {
    return gameObject_->transform();
}

const std::string& Component::name() const {
    return gameObject_->name();
}

std::string Component::ToString() const {
    return name() + " (" + std::string(TypeName()) + ")";
}

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // A copy not yet attached has no scene to tell, so only its flag changes.
    if (gameObject_) gameObject().scene().OnBehaviourEnabled(*this, value);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject().activeInHierarchy();
}

Coroutine Behaviour::StartCoroutine(Routine routine) {
    // Only the object's activity counts here: a disabled behaviour on an active object may still
    // start routines.
    if (!gameObject().activeInHierarchy()) {
        PlatformLog::Error("A routine cannot start on the inactive object '" + name() + "'");
        return {};
    }
    return Engine::Current().StartRoutine(*this, std::move(routine));
}

void Behaviour::StopCoroutine(Coroutine routine) {
    Engine::Current().StopRoutine(*this, routine);
}
void Behaviour::StopAllCoroutines() {
    Engine::Current().StopRoutines(*this);
}

// The base knows no names, so a class that does not override this has its named calls logged as
// errors.
std::function<void()> Behaviour::ResolveMethod(std::string_view) {
    return {};
}

namespace detail {
void CallByName(Object& target, std::string_view method) {
    // A target that is not a behaviour gives null and ends in the error below.
    auto* behaviour = dynamic_cast<Behaviour*>(&target);
    std::function<void()> call = behaviour ? behaviour->ResolveMethod(method) : nullptr;
    if (call)
        call();
    else
        PlatformLog::Error("No method '" + std::string(method) + "' on " + target.name(), behaviour);
}
}  // namespace detail

void Behaviour::Invoke(std::string_view method, double delay) {
    Engine::Current().AddInvoke(*this, std::string(method), delay, -1);
}
void Behaviour::InvokeRepeating(std::string_view method, double delay, double rate) {
    Engine::Current().AddInvoke(*this, std::string(method), delay, rate);
}
void Behaviour::CancelInvoke() {
    Engine::Current().CancelInvokes(*this, {});
}
void Behaviour::CancelInvoke(std::string_view method) {
    Engine::Current().CancelInvokes(*this, method);
}
bool Behaviour::IsInvoking() const {
    return Engine::Current().HasInvoke(*this, {});
}
bool Behaviour::IsInvoking(std::string_view method) const {
    return Engine::Current().HasInvoke(*this, method);
}

}  // namespace engine
